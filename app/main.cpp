// The program: its application object and entry point.

#include <windows.h>

#include "app/quillmere_app.h"

CQuillmereApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command_line, int show_command)
{
    // Libraries load by name from the program's folder and the system's, never
    // from the current directory, which a shortcut or a file argument chooses.
    SetDllDirectoryW(L"");
    // Everything the end writes is written by then; the libraries' detaching
    // would only take the windows down one by one.
    theApp.end_process = [](UINT exit_code) { TerminateProcess(GetCurrentProcess(), exit_code); };
    return fw::run_app(instance, previous, command_line, show_command);
}
