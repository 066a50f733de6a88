#include "app/keyboard_hold.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/quillmere_app.h"
#include "app/quillmere_view.h"
#include "dialogs/resource_text.h"
#include "foundation/lib/tokenizer.h"
#include "foundation/text_conversion.h"
#include "foundation/visible_text.h"
#include "framework/mdi.h"
#include "framework/standard_ids.h"
#include "irc/hidden_password.h"
#include "irc/irc_message.h"
#include "irc/server_target.h"
#include "irc/session.h"
#include "res/app_ids.h"

namespace {

// Everything runs on the GUI thread.
int closing_windows = 0;
bool held_now = false;
// The user picked: the keyboard goes where the pick puts it, once the input
// that picked has had its effect.
bool pick_settling = false;
// The window that closed under the user's typing (empty for a prompt), and
// what has been typed since, not yet shown.
std::string closed_window;
std::wstring typed_since;

// The chat view whose form is the window or holds it.
CQuillmereView* chat_view_around(HWND window)
{
    for (; window; window = ::GetParent(window))
        if (auto* view = dynamic_cast<CQuillmereView*>(CWnd::FromHandlePermanent(window))) return view;
    return nullptr;
}

// The main window, when the keyboard landed in it outside every chat window
// and it is the window in front.
HWND main_window_with_keyboard(HWND focus)
{
    const auto* main = dynamic_cast<const CMDIFrameWnd*>(get_app()->m_pMainWnd);
    const HWND window = main ? main->GetSafeHwnd() : nullptr;
    if (!window || ::GetActiveWindow() != window) return nullptr;
    return !focus || focus == window || focus == main->m_hWndMDIClient ? window : nullptr;
}

// The window that shows the draft: what the user sees now of that session,
// else whatever has the keyboard, else the window in front.
chat_target* draft_window(const unsent_draft& draft)
{
    if (draft.owner && !draft.owner->retired()) {
        chat_target* server_window = draft.owner->get_server_target(false);
        if (server_window && !server_window->closing()) return server_window;
    }
    const CQuillmereView* view = chat_view_around(::GetFocus());
    if (!view) view = CQuillmereView::GetActiveView();
    chat_target* target = view ? view->GetTarget() : nullptr;
    if (!target || target->closing() || target->session().retired()) return nullptr;
    return target;
}

// What was typed since the hold began or since the last Enter, shown in the
// window the user sees.
void show_typed()
{
    const std::wstring text = std::exchange(typed_since, {});
    if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c == L' '; })) return;
    // Typed for the window that closed, the line may give a password to it.
    const std::string line = utf16_to_utf8(text);
    keep_unsent_draft({nullptr, closed_window,
                       line.starts_with('/') ? hide_password(line) : hide_password_to(closed_window, line), true});
}

bool modifier_key(WPARAM key)
{
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LSHIFT || key == VK_RSHIFT ||
           key == VK_LCONTROL || key == VK_RCONTROL || key == VK_LMENU || key == VK_RMENU || key == VK_CAPITAL;
}

// The keys that, with Ctrl, edit the line typed: none of them picks a window.
bool editing_key(WPARAM key)
{
    switch (key) {
    case 'A': case 'C': case 'V': case 'X': case 'Y': case 'Z':
    case VK_INSERT: case VK_DELETE: case VK_BACK:
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END:
        return true;
    default:
        return false;
    }
}

// The input picks a window or a command.
bool picks_a_window(const MSG& message)
{
    switch (message.message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK:
    case WM_NCXBUTTONDOWN: case WM_NCXBUTTONDBLCLK:
        return true;
    case WM_SYSKEYDOWN:
        return !modifier_key(message.wParam);
    case WM_KEYDOWN: {
        // Ctrl with Alt is AltGr, which types.
        const bool control = ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_MENU) >= 0;
        return control && !modifier_key(message.wParam) && !editing_key(message.wParam);
    }
    case WM_COMMAND:
        // A menu's choice, made from the keyboard.
        return message.lParam == 0;
    default:
        return false;
    }
}

// The user picked: the hold ends, and settles once the pick has had its effect.
void user_picked()
{
    if (!held_now) return;
    held_now = false;
    pick_settling = true;
}

}  // namespace

namespace keyboard_hold {

closing_window::closing_window(bool had_keyboard, std::string window_name)
    : had_keyboard_(had_keyboard), window_name_(std::move(window_name))
{
    if (had_keyboard_) ++closing_windows;
}

closing_window::~closing_window()
{
    if (!had_keyboard_ || --closing_windows > 0) return;
    hold_where_it_landed(window_name_);
}

void hold_where_it_landed(const std::string& window_name)
{
    const HWND focus = ::GetFocus();
    CQuillmereView* view = chat_view_around(focus);
    // Landed in no chat window, the main window keeps the keys; landed in a
    // dialog, they are the dialog's.
    const HWND keeper = view ? view->GetSafeHwnd() : main_window_with_keyboard(focus);
    if (!keeper) return;
    // A hold under way goes on, for the window that began it.
    if (!held_now) {
        // What the last hold kept and a pick has not yet shown is not lost.
        show_typed();
        held_now = true;
        pick_settling = false;
        closed_window = window_name;
    }
    if (::GetFocus() != keeper) ::SetFocus(keeper);
}

bool held()
{
    return held_now;
}

bool keeps_focus_on(HWND form)
{
    return form && (closing_windows > 0 || held_now);
}

bool holds(HWND form)
{
    return held_now && form && ::GetFocus() == form;
}

void typed(wchar_t character)
{
    if (!held_now) return;
    if (character == L'\r' || character == L'\n') {
        ::MessageBeep(MB_OK);
        show_typed();
        return;
    }
    if (character == L'\b') {
        if (!typed_since.empty() && typed_since.back() >= 0xDC00 && typed_since.back() <= 0xDFFF)
            typed_since.pop_back();
        if (!typed_since.empty()) typed_since.pop_back();
        return;
    }
    if (character < L' ' || character == 0x7F) return;
    // The first key of a line tells that it goes nowhere.
    if (typed_since.empty()) ::MessageBeep(MB_OK);
    typed_since += character;
}

bool user_input(const MSG& message)
{
    if (!held_now) return false;
    if (picks_a_window(message)) {
        user_picked();
        return false;
    }
    // With no chat window left the main window has the keys, which its area
    // of chat windows takes from it.
    if (message.message != WM_CHAR || !message.hwnd || !main_window_with_keyboard(message.hwnd)) return false;
    typed(static_cast<wchar_t>(message.wParam));
    return true;
}

void line_got_keyboard()
{
    held_now = false;
    pick_settling = false;
    show_typed();
}

void settle()
{
    if (!pick_settling) return;
    pick_settling = false;
    const HWND focus = ::GetFocus();
    CQuillmereView* view = chat_view_around(focus);
    // The line shows what was typed meanwhile as it gets the keyboard.
    if (view && focus == view->GetSafeHwnd() && view->input.m_hWnd) {
        view->input.SetFocus();
        return;
    }
    show_typed();
}

}  // namespace keyboard_hold

void keep_unsent_draft(const unsent_draft& draft)
{
    std::vector<std::string> lines;
    tokenize(draft.text, "\r\n", lines, 0, true, false);
    if (lines.empty()) return;

    const UINT text_id = draft.window_name.empty() ? IDS_UNSENT_HELD
                         : draft.typing            ? IDS_UNSENT_DRAFT
                                                   : IDS_UNSENT_LEFT_DRAFT;
    std::string shown_template = resource_utf8(text_id);
    replace_all(shown_template, "%C%", visible_text(draft.window_name));
    chat_target* window = draft_window(draft);
    for (const std::string& line : lines) {
        std::string shown = shown_template;
        replace_all(shown, "%M%", line);
        if (!window) {
            get_app()->QueueWarningLine(shown, AFX_IDS_APP_TITLE);
            continue;
        }
        irc_message notice(static_cast<std::uint32_t>(window->next_message_id()), message_origin::received);
        notice.text = shown;
        window->deliver(notice);
        if (window->closing()) window = nullptr;
    }
}
