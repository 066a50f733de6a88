/*
 * Handles the keys and mouse input that mean something special in a chat line and leaves the rest
 * to the edit control through Default(). Completion runs over several key presses: the first Tab
 * calls begin_completion, each Tab calls next_completion, and another key press ends it. A flag
 * shared by all input lines records that one of them has had the focus, which app_dialog_shell
 * uses to judge whether the user may be typing.
 */
#include "app/chat_input_edit.h"

#include "app/keyboard_hold.h"
#include "appearance/irc_control_codes.h"

constinit const fw::message_entry CChatInputEdit::message_entries[] = {
    fw::on_message<&CChatInputEdit::OnChar>(WM_CHAR),
    fw::on_message<&CChatInputEdit::OnKeyDown>(WM_KEYDOWN),
    fw::on_message<&CChatInputEdit::OnKeyUp>(WM_KEYUP),
    fw::on_message<&CChatInputEdit::OnSysKeyDown>(WM_SYSKEYDOWN),
    fw::on_message<&CChatInputEdit::OnGetDlgCode>(WM_GETDLGCODE),
    fw::on_message<&CChatInputEdit::OnButtonDown>(WM_LBUTTONDOWN),
    fw::on_message<&CChatInputEdit::OnButtonDown>(WM_RBUTTONDOWN),
    fw::on_message<&CChatInputEdit::OnMouseWheel>(WM_MOUSEWHEEL),
    fw::on_message<&CChatInputEdit::OnSetFocus>(WM_SETFOCUS),
};
constinit const fw::message_map CChatInputEdit::messages{&CEdit::messages, CChatInputEdit::message_entries};

char formatting_code_for(WPARAM typed)
{
    // Ctrl with a letter arrives in WM_CHAR as the letter's place in the alphabet, so Ctrl+B is
    // 0x02 and Ctrl+U is 0x15.
    switch (typed) {
    case 0x02: return irc_code_bold;
    case 0x0B: return irc_code_colour;
    case 0x0F: return irc_code_reset;
    case 0x12: return irc_code_italic;
    case 0x15: return irc_code_underline;
    default: return 0;
    }
}

namespace {

// GUI thread only.
bool had_keyboard = false;

bool is_paging_key(WPARAM key)
{
    return key == VK_PRIOR || key == VK_NEXT;
}

bool control_held()
{
    // The high bit of the SHORT is set while the key is down, which makes the value negative.
    return GetKeyState(VK_CONTROL) < 0;
}

}  // namespace

bool chat_input_had_keyboard()
{
    return had_keyboard;
}

void forget_chat_input_keyboard()
{
    had_keyboard = false;
}

LRESULT CChatInputEdit::OnChar(WPARAM wparam, LPARAM)
{
    const char code = formatting_code_for(wparam);
    if (!code) return Default();
    // Codes are ASCII, the same in either kind of window.
    if (IsWindowUnicode(m_hWnd)) {
        const wchar_t text[] = {static_cast<wchar_t>(code), 0};
        ::SendMessageW(m_hWnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
    } else {
        const char text[] = {code, 0};
        ::SendMessageA(m_hWnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
    }
    // Default() is not called, or the edit control would also handle the typed control character.
    return 0;
}

LRESULT CChatInputEdit::OnKeyDown(WPARAM key, LPARAM flags)
{
    if (key == VK_TAB && owner_.can_complete()) {
        DWORD start = 0;
        DWORD end = 0;
        ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // Completion needs a bare caret. With text selected, Tab ends a running completion and
        // goes on to Default().
        if (start == end) {
            if (!completing_) {
                owner_.begin_completion();
                completing_ = true;
            }
            owner_.next_completion();
            return 0;
        }
    }
    // Any other key press ends the completion, even Shift or Ctrl alone, so the next Tab begins
    // again with the word then before the caret.
    if (completing_) {
        owner_.end_completion();
        completing_ = false;
    }
    if (is_paging_key(key) || ((key == VK_HOME || key == VK_END) && control_held())) {
        output_.SendMessage(WM_KEYDOWN, key, flags);
        return 0;
    }
    return Default();
}

LRESULT CChatInputEdit::OnKeyUp(WPARAM key, LPARAM flags)
{
    if (!is_paging_key(key)) return Default();
    output_.SendMessage(WM_KEYUP, key, flags);
    return 0;
}

LRESULT CChatInputEdit::OnSysKeyDown(WPARAM key, LPARAM flags)
{
    // Bit 29 of the flags is set while Alt is down. WM_SYSKEYDOWN can also arrive without Alt,
    // when no window has the focus.
    constexpr LPARAM alt_held = LPARAM{1} << 29;
    if (key == VK_RETURN && (flags & alt_held)) owner_.send_literal();
    return Default();
}

LRESULT CChatInputEdit::OnGetDlgCode(WPARAM, LPARAM)
{
    const LRESULT code = Default();
    // Without DLGC_WANTTAB the dialog manager would use Tab to move the focus and OnKeyDown would
    // not see it. The owner is asked each time, so the answer can change while the control lives.
    return owner_.can_complete() ? code | DLGC_WANTTAB : code;
}

LRESULT CChatInputEdit::OnButtonDown(WPARAM, LPARAM)
{
    if (GetFocus() != m_hWnd) SetFocus();
    return Default();
}

LRESULT CChatInputEdit::OnMouseWheel(WPARAM wparam, LPARAM lparam)
{
    // The view hands it to its output.
    if (const HWND view = GetParent()) ::SendMessageW(view, WM_MOUSEWHEEL, wparam, lparam);
    // Default() is left out so that the line does not scroll as well.
    return 0;
}

LRESULT CChatInputEdit::OnSetFocus(WPARAM, LPARAM)
{
    // While the keyboard is held the chat forms keep it off their lines: one
    // that gets it was picked by the user.
    had_keyboard = true;
    const LRESULT result = Default();
    keyboard_hold::line_got_keyboard();
    return result;
}
