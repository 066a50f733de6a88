/*
 * Shows one message box saying that the chat client is not ready, then returns 0.
 */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    MessageBoxW(nullptr,
                L"Quillmere is being built. The chat client is not ready yet; "
                L"its libraries and tests are.",
                L"Quillmere", MB_OK | MB_ICONINFORMATION);
    return 0;
}
