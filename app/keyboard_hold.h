#pragma once
// When the network closes the chat window the user types in (a kick, a forced
// part, a session that ends) or a prompt the user types in, the system brings
// another window forward, and the rest of the line must not become that
// window's: in a server window it would be sent as a command. So the keyboard
// is then held: the chat windows keep it on their forms, where keys go to no
// conversation, until the user picks a window (a click, Ctrl+F6 and the other
// keys that go to a window or run a command). Windows the network opens,
// shows, activates or closes meanwhile do not end the hold. What is typed
// meanwhile is kept and shown as not sent when Enter ends its line, or in the
// window the user picks. The line the closed window held is shown, never
// sent (keep_unsent_draft).

#include <windows.h>

#include <string>

class session;

namespace keyboard_hold {

// Lives while a window the user did not close goes. With had_keyboard, every
// chat view that gets the focus meanwhile keeps it on its form, and at the end
// the hold begins where the keyboard landed; what is typed from then on is
// told as typed for window_name.
class closing_window {
public:
    closing_window(bool had_keyboard, std::string window_name);
    closing_window(const closing_window&) = delete;
    closing_window& operator=(const closing_window&) = delete;
    ~closing_window();

private:
    bool had_keyboard_;
    std::string window_name_;
};

// After a window the network closed while the user typed in it has gone (a
// chat window named window_name, or a prompt): the hold begins, the keyboard
// resting on the form of the chat window it landed in, or on the main window
// when it landed in none. A hold already under way goes on.
void hold_where_it_landed(const std::string& window_name = {});
// The keyboard is held: the network closed the window the user was typing in,
// and what the user types goes to no conversation until the user picks a window.
bool held();
// Whether the chat view's form keeps the focus it gets off its controls.
bool keeps_focus_on(HWND form);
// Whether the chat view's form has the keyboard while it is held: what is
// typed there is the hold's.
bool holds(HWND form);
// A character typed where the keyboard is held: kept; Enter ('\r') ends its
// line, which is shown as not sent.
void typed(wchar_t character);
// The user's input, before it goes where it goes. Input that picks a window
// or a command (a mouse button pressed, or a key that the window keys, the
// menus or the shortcuts take: Ctrl+F6, Ctrl+N, Alt and the like; not one
// that types or edits) ends the hold. A character for the main window while
// it keeps the keyboard is typed; true when the input was taken so. Once a
// pick has had its effect (settle), a chat form that has the keyboard hands
// it to its input line, and what was typed meanwhile and not yet shown is
// shown in the window with the keyboard.
bool user_input(const MSG& message);
// A chat window's input line got the keyboard: only the user gives it one
// while the keyboard is held, which ends the hold; what was typed meanwhile
// is shown in that window.
void line_got_keyboard();
// After the input that picked: called by the idle pass.
void settle();

}  // namespace keyboard_hold

// The text of a closed window's input line, or what was typed while the
// keyboard was held (no owner): shown in its session's server window, else in
// the window that has the keyboard now, else in a warning.
struct unsent_draft {
    session* owner = nullptr;
    std::string window_name;
    std::string text;
    // The user was typing in the window when it closed, rather than having left
    // a line in it.
    bool typing = true;
};
void keep_unsent_draft(const unsent_draft& draft);
