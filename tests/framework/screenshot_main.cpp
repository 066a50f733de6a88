// Shows the MDI test frame with three chat windows and saves what the screen
// shows of it as a PNG file: the one argument is the file's path. Run on a real
// display driver (tests/framework/screenshot.sh); under the null driver the
// picture is blank.

#include "framework/frame_test_resources.h"
#include "framework/test_mdi_frame.h"
#include "support/screen_capture.h"

#include <windows.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: framework_screenshot OUTPUT.png\n");
        return 2;
    }
    fw_test::test_mdi_app app;
    if (!app.start(SW_SHOWNORMAL)) {
        std::fprintf(stderr, "the test frame could not be created\n");
        return 1;
    }
    fw_test::test_mdi_frame* frame = app.frame;
    frame->SetWindowPos(nullptr, 40, 30, 900, 620, SWP_NOZORDER);
    frame->SetForegroundWindow();
    app.open_chat(L"#quillmere");
    app.open_chat(L"#wine");
    app.open_chat(L"ChanServ");
    frame->MDICascade();
    app.OnIdle(0);   // the toolbar buttons and indicators take their states
    test_support::pump_for(300);
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    test_support::pump_for(500);

    const bool saved = test_support::save_window_picture(frame->GetSafeHwnd(), argv[1]);
    frame->DestroyWindow();
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
