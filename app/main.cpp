// The program: its application object and entry point.

#include <windows.h>

#include "app/quillmere_app.h"

CQuillmereApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command_line, int show_command)
{
    // Libraries load by name from the program's folder and the system's, never
    // from the current directory, which a shortcut or a file argument chooses.
    SetDllDirectoryW(L"");
    theApp.end_process = [](UINT exit_code) { ExitProcess(exit_code); };
    return fw::run_app(instance, previous, command_line, show_command);
}
