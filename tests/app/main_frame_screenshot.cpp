// The program's main frame after a real start-up, and the About and
// notification templates, saved as PNG files: the argument is the frame's
// picture; the templates go beside it ("-about.png", "-notify.png"). Run on a
// real display driver (tests/framework/screenshot.sh). Nothing is saved at the
// end: the profile of the screenshot prefix stays a first run.

#include <windows.h>

#include <cstdio>
#include <string>

#include "app/quillmere_app.h"
#include "framework/wnd.h"
#include "res/app_ids.h"
#include "screenshot_start.h"
#include "support/screen_capture.h"

namespace {

INT_PTR CALLBACK plain_dialog(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

bool save_template(HWND owner, int id, const wchar_t* text, const std::string& path)
{
    const HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), owner, plain_dialog, 0);
    if (!dialog) return false;
    if (text) SetDlgItemTextW(dialog, IDC_NOTIFY_TEXT, text);
    ShowWindow(dialog, SW_SHOW);
    test_support::pump_for(400);
    const bool saved = test_support::save_window_picture(dialog, path.c_str());
    DestroyWindow(dialog);
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: main_frame_screenshot OUTPUT.png\n");
        return 2;
    }
    CQuillmereApp app;
    if (!test_support::start_as_first_run(app)) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    CWnd* frame = app.m_pMainWnd;
    frame->SetWindowPos(nullptr, 40, 30, 760, 520, SWP_NOZORDER);
    frame->SetForegroundWindow();
    app.OnIdle(0);  // the toolbar buttons and indicators take their states
    test_support::pump_for(300);
    test_support::repaint(frame->GetSafeHwnd());

    const std::string base = std::string(argv[1]).substr(0, std::string(argv[1]).rfind(".png"));
    bool saved = test_support::save_window_picture(frame->GetSafeHwnd(), argv[1]);
    saved = save_template(frame->GetSafeHwnd(), IDD_ABOUT, nullptr, base + "-about.png") && saved;
    saved = save_template(frame->GetSafeHwnd(), IDD_NOTIFY_POPUP, L"Ann has arrived", base + "-notify.png") && saved;
    frame->DestroyWindow();
    if (!saved) {
        std::fprintf(stderr, "cannot write the pictures beside %s\n", argv[1]);
        return 1;
    }
    return 0;
}
