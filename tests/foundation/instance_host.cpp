// Helper of the single-instance test. "host" shows a main frame titled like the
// program's, with an MDI client, until it is closed; "ending" does the same as
// a copy on its way out: its frame hidden and marked, and a marked window that
// says it is finishing; "probe" exits with what find_running_instance found.

#include <windows.h>

#include <cstring>

#include "foundation/desktop.h"

namespace {

LRESULT CALLBACK frame_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

int host(bool ending)
{
    WNDCLASSW frame_class = {};
    frame_class.lpfnWndProc = frame_proc;
    frame_class.hInstance = GetModuleHandleW(nullptr);
    frame_class.lpszClassName = L"instance_host_frame";
    RegisterClassW(&frame_class);

    const HWND frame = CreateWindowW(L"instance_host_frame", L"Quillmere - instance host", WS_OVERLAPPEDWINDOW, 0, 0,
                                     400, 300, nullptr, nullptr, frame_class.hInstance, nullptr);
    CLIENTCREATESTRUCT client = {};
    CreateWindowW(L"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, frame, nullptr, frame_class.hInstance,
                  &client);
    ShowWindow(frame, SW_SHOWMINIMIZED);
    if (ending) {
        ShowWindow(frame, SW_HIDE);
        mark_instance_ending(frame);
        const HWND finishing = CreateWindowW(L"STATIC", L"Quillmere is finishing", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                             0, 0, 300, 80, nullptr, nullptr, frame_class.hInstance, nullptr);
        mark_instance_ending(finishing);
    }
    SetTimer(frame, 1, 60000, nullptr);  // never outlive a test that lost track of us

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER) DestroyWindow(frame);
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "host") == 0) return host(false);
    if (argc > 1 && std::strcmp(argv[1], "ending") == 0) return host(true);
    if (argc > 1 && std::strcmp(argv[1], "probe") == 0) return static_cast<int>(find_running_instance());
    return 99;
}
