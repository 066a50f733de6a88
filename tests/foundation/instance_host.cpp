// Helper of the single-instance test. "host" shows a main frame titled like the
// program's, with an MDI client, until it is closed; "probe" exits with 1 when
// find_running_instance finds a copy of itself and 0 when not.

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

int host()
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
    if (argc > 1 && std::strcmp(argv[1], "host") == 0) return host();
    if (argc > 1 && std::strcmp(argv[1], "probe") == 0) return find_running_instance() ? 1 : 0;
    return 2;
}
