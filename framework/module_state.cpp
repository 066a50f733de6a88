/*
 * Holds the process-wide module state in one object and builds the global accessors on it.
 * Resource lookups try the resource module first and fall back to the executable. Window classes
 * and accelerator tables are made on first request and remembered in function statics, so repeated
 * requests get the same name or handle. Both message box overloads end in one path that picks the
 * owner window and the caption.
 */
#include "framework/module_state.h"

#include "framework/standard_ids.h"
#include "framework/thread_state.h"
#include "framework/ui_hooks.h"
#include "framework/wnd.h"

#include <commctrl.h>

#include <array>
#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace fw {

module_state& current_module_state()
{
    // Built on the first call, with the executable serving as resource module until
    // AfxSetResourceHandle names another.
    static module_state state = [] {
        module_state initial;
        initial.instance = GetModuleHandleW(nullptr);
        initial.resources = initial.instance;
        return initial;
    }();
    return state;
}

void set_app(CWinApp* app) { current_module_state().app = app; }

const wchar_t* register_window_class(UINT style, HCURSOR cursor, HBRUSH background, HICON icon)
{
    // Set nodes do not move when others are inserted, so the name pointers handed out stay valid.
    static std::set<std::wstring> registered;
    const HINSTANCE instance = current_module_state().instance;

    wchar_t name[96];
    // The name spells out every parameter, so equal requests meet in one class and different ones
    // never share it.
    std::swprintf(name, std::size(name), L"FwWnd:%p:%x:%p:%p:%p", static_cast<void*>(instance), style,
                  static_cast<void*>(cursor), static_cast<void*>(background), static_cast<void*>(icon));
    const auto [it, inserted] = registered.insert(name);
    if (inserted) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = style;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = instance;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = it->c_str();
        if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            // Forgetting the name lets a later call try the registration again instead of
            // returning a class that does not exist.
            registered.erase(it);
            return nullptr;
        }
    }
    return it->c_str();
}

HACCEL load_accelerators(const wchar_t* name)
{
    // Wine makes a new table at every load, which nothing would destroy.
    static std::map<std::pair<HINSTANCE, std::wstring>, HACCEL> loaded;
    const HINSTANCE module = AfxFindResourceHandle(name, RT_ACCELERATOR);
    // An integer id cannot be read as a string, so it becomes text: id 128 is stored under "#128".
    std::wstring key = IS_INTRESOURCE(name)
                           ? L"#" + std::to_wstring(static_cast<unsigned>(reinterpret_cast<UINT_PTR>(name)))
                           : std::wstring(name);
    const auto [it, inserted] = loaded.try_emplace({module, std::move(key)}, nullptr);
    // A null result is remembered too, so a missing table is not looked up again for the same
    // module and name.
    if (inserted) it->second = LoadAcceleratorsW(module, name);
    return it->second;
}

void init_common_controls()
{
    static const bool done = [] {
        INITCOMMONCONTROLSEX request{};
        request.dwSize = sizeof request;
        request.dwICC = ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES |
                        ICC_PROGRESS_CLASS | ICC_USEREX_CLASSES | ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
        return InitCommonControlsEx(&request) != FALSE;
    }();
    (void)done;
}

} // namespace fw

CWinApp* AfxGetApp() { return fw::current_module_state().app; }

CWnd* AfxGetMainWnd()
{
    const fw::thread_state& state = fw::current_thread_state();
    // The active window takes precedence; the main window answers only while no active one is
    // recorded.
    return state.active_window ? state.active_window : state.main_window;
}

HINSTANCE AfxGetInstanceHandle() { return fw::current_module_state().instance; }

HINSTANCE AfxGetResourceHandle() { return fw::current_module_state().resources; }

void AfxSetResourceHandle(HINSTANCE resources)
{
    fw::module_state& state = fw::current_module_state();
    // Null switches back to the executable's own resources.
    state.resources = resources ? resources : state.instance;
}

std::wstring fw::program_folder()
{
    std::array<wchar_t, 32768> path{};
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A length equal to the buffer size means the path was cut off, so it counts as failure like
    // 0.
    if (length == 0 || length >= path.size()) return {};
    const std::wstring file(path.data(), length);
    const std::size_t separator = file.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : file.substr(0, separator);
}

HINSTANCE AfxFindResourceHandle(const wchar_t* name, const wchar_t* type)
{
    const fw::module_state& state = fw::current_module_state();
    // The lookup only tests for presence. The executable is returned as the fallback without a
    // test, so the caller's own load can still fail.
    if (state.resources != state.instance && FindResourceW(state.resources, name, type)) return state.resources;
    return state.instance;
}

const wchar_t* AfxGetAppName()
{
    fw::module_state& state = fw::current_module_state();
    // The title is settled once and kept in the state; the executable's file name stands in when
    // the string cannot be loaded.
    if (state.app_name.IsEmpty() && !state.app_name.LoadString(AFX_IDS_APP_TITLE)) {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(state.instance, path, MAX_PATH);
        const wchar_t* slash = std::wcsrchr(path, L'\\');
        CString file(slash ? slash + 1 : path);
        const int dot = file.ReverseFind(L'.');
        // With "tool.exe" the dot is at 4 and "tool" remains; a name without a dot, or with its
        // only dot in front, is kept whole.
        state.app_name = dot > 0 ? file.Left(dot) : file;
    }
    return state.app_name;
}

const wchar_t* AfxRegisterWndClass(UINT style, HCURSOR cursor, HBRUSH background, HICON icon)
{
    return fw::register_window_class(style, cursor, background, icon);
}

int AfxMessageBox(const wchar_t* text, UINT type, UINT /*help_id*/)
{
    HWND owner = nullptr;
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd()) {
        // Owning the box by the last active popup puts it above an open dialog rather than behind
        // it. If that window is disabled, the box gets no owner.
        owner = GetLastActivePopup(main->GetSafeHwnd());
        if (!IsWindowEnabled(owner)) owner = nullptr;
    }
    return fw::message_box(owner, text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT string_id, UINT type, UINT help_id)
{
    CString text;
    text.LoadString(string_id);
    // A help id of -1 stands for "same as the string id".
    return AfxMessageBox(text, type, help_id == static_cast<UINT>(-1) ? string_id : help_id);
}
