/*
 * Binds CWnd objects to windows, creates windows, and finds the handler for each message that
 * reaches one. WindowProc asks OnWndMsg first and hands the message to DefWindowProc when nothing
 * took it. OnWndMsg routes commands and notifications through OnCommand and OnNotify to OnCmdMsg,
 * offers control messages to the control's own object first, and looks the remaining messages up
 * in the message map. That offer goes through the child's OnChildNotify, which searches the
 * child's map for reflect entries. Everything rests on the handle map in the current thread's
 * state, which Attach fills and Detach empties. Much of the remainder passes m_hWnd on to a
 * Windows call.
 */
#include "framework/wnd.h"

#include "framework/module_state.h"
#include "framework/thread_state.h"
#include "framework/ui_hooks.h"

#include <vector>

namespace {

// Reports whether an update handler disabled a command, without touching any item.
class enabled_probe final : public CCmdUI {
public:
    // Stays TRUE when no update handler exists or when the handler never calls Enable, so a
    // command without one counts as enabled.
    BOOL enabled = TRUE;
    void Enable(BOOL on) override
    {
        enabled = on;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(const wchar_t*) override {}
};

// The WM_CTLCOLOR* messages are seven consecutive numbers, so a range test covers them, and the
// distance from the first, 0 to 6, tells which one it is.
bool is_ctlcolor(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

// The control a parent message is about, for the messages that are offered to
// the control first; null when there is none (menus, window scroll bars).
HWND control_of(HWND parent, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_COMMAND:
        return reinterpret_cast<HWND>(lparam);
    case WM_NOTIFY:
        return lparam ? reinterpret_cast<const NMHDR*>(lparam)->hwndFrom : nullptr;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
        // A wparam of 0 or the type ODT_MENU marks a menu item; hwndItem then holds a menu handle,
        // which must not be taken for a window.
        return wparam != 0 && item && item->CtlType != ODT_MENU ? item->hwndItem : nullptr;
    }
    case WM_MEASUREITEM: {
        const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(lparam);
        // MEASUREITEMSTRUCT carries no window handle, so the control is looked up by its ID among
        // the parent's children.
        return wparam != 0 && item && item->CtlType != ODT_MENU ? GetDlgItem(parent, static_cast<int>(item->CtlID))
                                                                  : nullptr;
    }
    case WM_COMPAREITEM:
        return lparam ? reinterpret_cast<const COMPAREITEMSTRUCT*>(lparam)->hwndItem : nullptr;
    case WM_DELETEITEM:
        return lparam ? reinterpret_cast<const DELETEITEMSTRUCT*>(lparam)->hwndItem : nullptr;
    case WM_HSCROLL:
    case WM_VSCROLL:
        return reinterpret_cast<HWND>(lparam);
    default:
        return is_ctlcolor(message) ? reinterpret_cast<HWND>(lparam) : nullptr;
    }
}

void send_to_descendants(HWND parent, UINT message, WPARAM wparam, LPARAM lparam, bool deep)
{
    // Collected first: a handler may create or destroy children.
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (const HWND child : children) {
        // A handler called for an earlier child may have destroyed this one.
        if (!IsWindow(child)) continue;
        SendMessageW(child, message, wparam, lparam);
        // Each child gets the message before its own children do. If its handler destroyed it,
        // GetWindow finds no children and the recursion ends at once.
        if (deep) send_to_descendants(child, message, wparam, lparam, true);
    }
}

// The style (GWL_STYLE) or extended style (GWL_EXSTYLE) of a window, changed
// only when it differs; swp_flags, when given, let the window take it in.
BOOL modify_style_bits(HWND window, int which, DWORD remove, DWORD add, UINT swp_flags)
{
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, which));
    // Bits are removed before others are added, so a bit named in both ends up set: style 5 with
    // remove 1 and add 2 gives 6, and remove 4 with add 4 leaves 5 as it is.
    const DWORD changed = (style & ~remove) | add;
    if (style == changed) return FALSE;
    SetWindowLongPtrW(window, which, static_cast<LONG_PTR>(changed));
    // Position, size, order and activation are all held fixed, so only the caller's flags have an
    // effect, such as SWP_FRAMECHANGED to have the frame worked out again.
    if (swp_flags)
        ::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swp_flags);
    return TRUE;
}

} // namespace

// The map has no entries of its own and only links to the one of CCmdTarget. Being constinit, it
// is ready before any dynamic initialiser runs.
constinit const fw::message_map CWnd::messages{&CCmdTarget::messages, {}};

namespace fw {

int get_window_text(HWND window, CString& text)
{
    const int length = ::GetWindowTextLengthW(window);
    // The extra character is for the terminating null.
    wchar_t* buffer = text.GetBuffer(length + 1);
    const int copied = ::GetWindowTextW(window, buffer, length + 1);
    // The length announced may be larger than the text delivered, so the string is cut to the
    // count really copied.
    text.ReleaseBuffer(copied);
    return copied;
}

} // namespace fw

CWnd* CWnd::FromHandlePermanent(HWND window)
{
    if (!window) return nullptr;
    const auto& map = fw::current_thread_state().handle_map;
    const auto found = map.find(window);
    return found == map.end() ? nullptr : found->second;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTW& cs)
{
    // An override may fill in a class before calling this, and it is then kept. A system colour
    // used as a class brush is given as its index plus 1, so that index 0 differs from a null
    // brush.
    if (!cs.lpszClass)
        cs.lpszClass = fw::register_window_class(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW),
                                                 reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return cs.lpszClass != nullptr;
}

BOOL CWnd::CreateEx(DWORD ex_style, const wchar_t* class_name, const wchar_t* window_name, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menu_or_id, void* param)
{
    // Refused before anything is changed. PostNcDestroy is not called here, because the window the
    // object already has will bring that call when it ends.
    if (m_hWnd) return FALSE;

    CREATESTRUCTW cs{};
    cs.dwExStyle = ex_style;
    cs.lpszClass = class_name;
    cs.lpszName = window_name;
    cs.style = style;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = menu_or_id;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = param;
    // Whatever happens, a failed creation ends in PostNcDestroy exactly once, so
    // that self-deleting objects are deleted.
    if (!PreCreateWindow(cs)) {
        // An override may delete the object here, so no member may be touched afterwards.
        PostNcDestroy();
        return FALSE;
    }
    // The window is made from cs and not from the parameters, so whatever PreCreateWindow changed
    // takes effect.
    return fw::create_attached(*this, [&] {
        return CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                               cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    }) != nullptr;
}

BOOL CWnd::CreateEx(DWORD ex_style, const wchar_t* class_name, const wchar_t* window_name, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, void* param)
{
    // Edges become sizes: left 10, top 20, right 110, bottom 70 give a window at 10,20 that is 100
    // wide and 50 high. The ID travels in the menu parameter, which Windows reads as the control
    // ID when the window is a child.
    return CreateEx(ex_style, class_name, window_name, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::Create(const wchar_t* class_name, const wchar_t* window_name, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, void* param)
{
    // WS_CHILD is added whatever the caller passes, so a parent is needed for the creation to
    // succeed.
    return CreateEx(0, class_name, window_name, style | WS_CHILD, rect, parent, id, param);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    // WM_NCDESTROY arrives during this call; on_nc_destroy then detaches the object and calls
    // PostNcDestroy, which may delete it. No member may be used after it.
    return ::DestroyWindow(m_hWnd);
}

// Ties one object to one window: it fails when the object already has a window, or when the window
// already has an object in the map. It neither takes ownership nor installs the window procedure;
// attach_created and SubclassWindow see to that.
BOOL CWnd::Attach(HWND window)
{
    if (!window || m_hWnd || !IsWindow(window)) return FALSE;
    auto& map = fw::current_thread_state().handle_map;
    if (!map.emplace(window, this).second) return FALSE;
    m_hWnd = window;
    return TRUE;
}

HWND CWnd::Detach()
{
    const HWND window = m_hWnd;
    if (window) {
        auto& map = fw::current_thread_state().handle_map;
        // The entry is erased only if it names this object, so another object's entry for the same
        // handle survives.
        if (const auto found = map.find(window); found != map.end() && found->second == this) map.erase(found);
    }
    m_hWnd = nullptr;
    previous_proc_ = nullptr;
    owns_window_ = false;
    return window;
}

// Takes over an existing window. PreSubclassWindow runs with m_hWnd set but before the procedure
// is installed, so an override can use the window while no message reaches the object yet.
// owns_window_ stays false, so the destructor gives the window back instead of destroying it.
BOOL CWnd::SubclassWindow(HWND window)
{
    if (!Attach(window)) return FALSE;
    PreSubclassWindow();
    if (!install_procedure(!IsWindowUnicode(window))) {
        Detach();
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent) return FALSE;
    const HWND control = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    if (!control) return FALSE;
    // A repeated call for the same control succeeds; Attach would refuse it because m_hWnd is
    // already set.
    if (m_hWnd == control) return TRUE;
    return SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow()
{
    // Must come before Detach, which clears both m_hWnd and previous_proc_ that it needs.
    restore_procedure();
    return Detach();
}

// A slot shared by every object whose class does not override this. DefWindowProc reads it only
// when the object has no previous procedure, and a null slot leads to the system's default.
WNDPROC* CWnd::GetSuperWndProcAddr()
{
    static WNDPROC super_proc = nullptr;
    return &super_proc;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wparam, LPARAM lparam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wparam, lparam, &result)) result = DefWindowProc(message, wparam, lparam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam)
{
    // A handler may have detached the object in the middle of a message; there is no window left
    // to process it for.
    if (!m_hWnd) return 0;
    WNDPROC previous = previous_proc_;
    if (!previous) {
        const WNDPROC* slot = GetSuperWndProcAddr();
        previous = slot ? *slot : nullptr;
    }
    const bool unicode = IsWindowUnicode(m_hWnd);
    // Calling window_procedure from here would lead straight back to this method without end.
    // CallWindowProc is needed because the stored value may be a handle that only it understands,
    // and the W or A form must match the window's character set.
    if (previous && previous != &fw::window_procedure) {
        return unicode ? CallWindowProcW(previous, m_hWnd, message, wparam, lparam)
                       : CallWindowProcA(previous, m_hWnd, message, wparam, lparam);
    }
    return unicode ? ::DefWindowProcW(m_hWnd, message, wparam, lparam) : ::DefWindowProcA(m_hWnd, message, wparam, lparam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        // FALSE from the command route lets WindowProc go on to the default processing.
        if (!OnCommand(wparam, lparam)) return FALSE;
        *result = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        if (!lparam) return FALSE;
        return OnNotify(wparam, lparam, result);
    }

    // A message about the window itself is not reflected. WM_HSCROLL from the window's own scroll
    // bar has a null lparam, so it skips this step and goes to the map.
    if (const HWND control = control_of(m_hWnd, message, wparam, lparam); control && control != m_hWnd) {
        if (CWnd* child = FromHandlePermanent(control); child && child->OnChildNotify(message, wparam, lparam, result))
            return TRUE;
    }

    if (is_ctlcolor(message)) return dispatch_ctlcolor(message, wparam, lparam, result);

    if (const fw::message_entry* entry = fw::find_entry(GetMessageMap(), fw::entry_kind::message, message, 0)) {
        fw::entry_call call;
        call.wparam = wparam;
        call.lparam = lparam;
        // The thunk's return value is not looked at: once an entry is found the message counts as
        // handled, unlike in ReflectChildNotify.
        entry->thunk(*this, call);
        *result = call.result;
        return TRUE;
    }
    return FALSE;
}

bool CWnd::dispatch_ctlcolor(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result)
{
    // A map may name one WM_CTLCOLOR* message itself; otherwise one entry takes them all.
    const fw::message_map* map = GetMessageMap();
    fw::entry_call call;
    call.wparam = wparam;
    call.lparam = lparam;
    if (const fw::message_entry* entry = fw::find_entry(map, fw::entry_kind::message, message, 0)) {
        entry->thunk(*this, call);
    } else if (const fw::message_entry* any = fw::find_entry(map, fw::entry_kind::ctlcolor, 0, 0)) {
        // The shared handler learns from this number which message came: WM_CTLCOLORMSGBOX gives
        // 0, WM_CTLCOLOREDIT 1 and WM_CTLCOLORSTATIC 6.
        call.id = message - WM_CTLCOLORMSGBOX;
        any->thunk(*this, call);
    } else {
        return false;
    }
    *result = call.result;
    return true;
}

BOOL CWnd::OnCommand(WPARAM wparam, LPARAM lparam)
{
    // The low word is the ID and the high word the notification code: wparam 0x030003E9 is ID 1001
    // with code 0x0300, EN_CHANGE.
    const UINT id = LOWORD(wparam);
    const HWND control = reinterpret_cast<HWND>(lparam);
    int code = HIWORD(wparam);

    // Control notifications raised while UpdateData fills the controls are not
    // the user's doing.
    if (control && fw::current_thread_state().lockout_notify_window == m_hWnd) return TRUE;

    if (!control) {
        code = CN_COMMAND;  // a menu item or an accelerator
        // A command that has become disabled since its menu was shown, or whose
        // accelerator was pressed while it is disabled, does not run.
        enabled_probe probe;
        probe.m_nID = id;
        // The question takes the same OnCmdMsg route as the command itself, so it is answered by
        // the update handler of whichever object is reached that way.
        OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        // TRUE reports the command as handled, so it does not reach the default processing either.
        if (!probe.enabled) return TRUE;
    } else if (control != m_hWnd) {
        if (CWnd* child = FromHandlePermanent(control)) {
            LRESULT ignored = 0;
            if (child->OnChildNotify(WM_COMMAND, wparam, lparam, &ignored)) return TRUE;
        }
        // ID 0 cannot tell one control from another, so after the control's own object has
        // declined, nothing is routed.
        if (id == 0) return FALSE;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

// The caller must have checked that lparam is not null, as OnWndMsg does, since the header is read
// without a test.
BOOL CWnd::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lparam);
    // Swallowed like the commands in OnCommand; the result keeps the 0 that WindowProc gave it.
    if (fw::current_thread_state().lockout_notify_window == m_hWnd) return TRUE;
    if (header->hwndFrom && header->hwndFrom != m_hWnd) {
        if (CWnd* child = FromHandlePermanent(header->hwndFrom);
            child && child->OnChildNotify(WM_NOTIFY, wparam, lparam, result))
            return TRUE;
    }
    // OnCmdMsg has no parameter for a result, so the pointer to it travels with the header.
    fw::notify_info info{header, result};
    return OnCmdMsg(static_cast<UINT>(header->idFrom), fw::notify_code(header->code), &info, nullptr);
}

// Called by the parent's object on the child's object. TRUE means the child dealt with the message
// and the parent's own handlers are passed over.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result)
{
    return ReflectChildNotify(message, wparam, lparam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result)
{
    // The message chooses both the kind of entry and the code it is found by: the notification
    // code for WM_COMMAND and WM_NOTIFY, 0 for the colour messages, and the message number for the
    // others.
    fw::entry_kind kind = fw::entry_kind::message_reflect;
    UINT code = message;
    fw::entry_call call;
    call.wparam = wparam;
    call.lparam = lparam;
    if (message == WM_COMMAND) {
        kind = fw::entry_kind::control_reflect;
        code = HIWORD(wparam);
    } else if (message == WM_NOTIFY) {
        kind = fw::entry_kind::notify_reflect;
        code = reinterpret_cast<const NMHDR*>(lparam)->code;
    } else if (is_ctlcolor(message)) {
        kind = fw::entry_kind::ctlcolor_reflect;
        code = 0;
        call.id = message - WM_CTLCOLORMSGBOX;
    }

    const fw::message_map* map = GetMessageMap();
    // An entry whose thunk returns false has declined, and the search resumes behind it. When all
    // decline, FALSE leaves the message to the parent.
    for (const fw::message_entry* entry = fw::find_entry(map, kind, code, 0); entry;
         entry = fw::find_entry(map, kind, code, 0, entry)) {
        if (entry->thunk(*this, call)) {
            if (result) *result = call.result;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* message)
{
    // Goes from the message's window upwards and offers the message to `stop` before ending there.
    // It also ends at the first window without WS_CHILD, because GetParent would return the owner
    // of a popup, which is outside the tree. A message without a window is offered to nobody.
    for (HWND window = message->hwnd; window; window = ::GetParent(window)) {
        if (CWnd* wnd = FromHandlePermanent(window); wnd && wnd->PreTranslateMessage(message)) return TRUE;
        if (window == stop || !(GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) break;
    }
    return FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wparam, LPARAM lparam) const
{
    return ::SendMessageW(m_hWnd, message, wparam, lparam);
}

// Needs a window: with a null handle the system queues the message for the thread itself,
// addressed to no window.
BOOL CWnd::PostMessage(UINT message, WPARAM wparam, LPARAM lparam) const
{
    return ::PostMessageW(m_hWnd, message, wparam, lparam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wparam, LPARAM lparam) const
{
    return ::SendDlgItemMessageW(m_hWnd, id, message, wparam, lparam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wparam, LPARAM lparam, BOOL deep) const
{
    // The window itself does not get the message, only its children and, with `deep`, everything
    // below them.
    send_to_descendants(m_hWnd, message, wparam, lparam, deep != FALSE);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) const
{
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(const RECT& rect, BOOL repaint) const
{
    ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

BOOL CWnd::SetWindowPos(HWND insert_after, int x, int y, int cx, int cy, UINT flags) const
{
    return ::SetWindowPos(m_hWnd, insert_after, x, y, cx, cy, flags);
}

// A RECT is laid out as two POINTs. Mapping both in one call lets the system keep left and right
// in order for a mirrored window; the null handle stands for the screen.
void CWnd::ScreenToClient(RECT* rect) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2); }

void CWnd::ClientToScreen(RECT* rect) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rect), 2); }

BOOL CWnd::RedrawWindow(const RECT* rect, HRGN region, UINT flags) const
{
    return ::RedrawWindow(m_hWnd, rect, region, flags);
}

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }

DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swp_flags) const
{
    return modify_style_bits(m_hWnd, GWL_STYLE, remove, add, swp_flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swp_flags) const
{
    return modify_style_bits(m_hWnd, GWL_EXSTYLE, remove, add, swp_flags);
}

int CWnd::SetDlgCtrlID(int id) const
{
    // Returns the previous ID.
    return static_cast<int>(SetWindowLongPtrW(m_hWnd, GWLP_ID, id));
}

// Climbs only while the window is a child, so a popup or dialog is its own top level and its owner
// is not reached. Null when the object has no window.
HWND CWnd::GetTopLevelParent() const
{
    HWND window = m_hWnd;
    while (window && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) window = ::GetParent(window);
    return window;
}

int CWnd::GetWindowText(CString& text) const { return fw::get_window_text(m_hWnd, text); }

void CWnd::SetFont(HFONT font, BOOL redraw) const
{
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

HFONT CWnd::GetFont() const { return reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)); }

int CWnd::GetDlgItemText(int id, CString& text) const
{
    const HWND item = ::GetDlgItem(m_hWnd, id);
    if (!item) {
        // The caller's string is emptied, so old text is not mistaken for the content of a missing
        // control.
        text.Empty();
        return 0;
    }
    return fw::get_window_text(item, text);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL is_signed) const
{
    // A negative number comes back in unsigned form, -5 as 4294967291, and must be cast to int. A
    // 0 may also mean that the text was no number, which only `translated` tells apart.
    return ::GetDlgItemInt(m_hWnd, id, translated, is_signed);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC function) const
{
    return ::SetTimer(m_hWnd, id, elapse, function);
}

HICON CWnd::SetIcon(HICON icon, BOOL big) const
{
    // The result is the icon the window had before, so the caller can put it back.
    return reinterpret_cast<HICON>(
        ::SendMessageW(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL big) const
{
    return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0));
}

BOOL CWnd::FlashWindowEx(DWORD flags, UINT count, DWORD timeout) const
{
    FLASHWINFO request{};
    // The system uses this size to recognise the structure, so it must be set. A timeout of 0
    // means the default blink rate of the caret.
    request.cbSize = sizeof request;
    request.hwnd = m_hWnd;
    request.dwFlags = flags;
    request.uCount = count;
    request.dwTimeout = timeout;
    return fw::flash_window_ex(request);
}

int CWnd::MessageBox(const wchar_t* text, const wchar_t* caption, UINT type) const
{
    // With a null caption the system would title the box as an error, so the application's name
    // takes its place.
    return fw::message_box(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}
