#pragma once
// The module state: which executable runs, where resources come from, the
// application object and its title, and the class library's global accessors.

#include "framework/cstring.h"

#include <windows.h>

#include <string>

class CWinApp;
class CWnd;

namespace fw {

struct module_state {
    HINSTANCE instance = nullptr;   // the executable
    HINSTANCE resources = nullptr;  // the resource module: a language library, else the executable
    CWinApp* app = nullptr;
    CString app_name;               // message box captions; empty: the string AFX_IDS_APP_TITLE
};

module_state& current_module_state();

// The application object registers itself when it is constructed and clears
// itself when it is destroyed.
void set_app(CWinApp* app);

// Registers (once) a window class whose procedure is DefWindowProcW; windows of
// it created through CWnd get the framework's procedure from the creation hook.
// The name stays valid for the life of the process.
const wchar_t* register_window_class(UINT style, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                     HICON icon = nullptr);

// The accelerator table of that name from the resource module (else the
// executable), loaded once per module and name: every frame of a resource
// shares it, and it lives as long as the process, as the system's table of a
// resource does. Null when there is none.
HACCEL load_accelerators(const wchar_t* name);

// The folder of the running executable (not of the resource module), without
// a trailing backslash; empty when the system cannot tell. Files shipped with
// the program are taken from here, never from the current directory, which a
// shortcut or a file argument can make any folder.
std::wstring program_folder();

// Registers every common control class this program uses (list and tree views,
// combo-box-ex, tabs, progress bars, bars); idempotent.
void init_common_controls();

} // namespace fw

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resources);
// The resource module when it holds the resource, else the executable.
HINSTANCE AfxFindResourceHandle(const wchar_t* name, const wchar_t* type);
const wchar_t* AfxGetAppName();
const wchar_t* AfxRegisterWndClass(UINT style, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                   HICON icon = nullptr);

// A message box owned by the main window (its last active popup), with the
// application's title as caption.
int AfxMessageBox(const wchar_t* text, UINT type = MB_OK, UINT help_id = 0);
int AfxMessageBox(UINT string_id, UINT type = MB_OK, UINT help_id = static_cast<UINT>(-1));
