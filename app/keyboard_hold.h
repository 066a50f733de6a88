#pragma once
// When the network closes the chat window the user types in (a kick, a forced
// part, a session that ends), the system brings another window forward, and
// the rest of the line must not become that window's: in a server window it
// would be sent as a command. So the keyboard then rests on the form of the
// window brought forward, where keys do nothing, until the user moves it
// (a click, Tab, another window). The line the closed window held is shown,
// never sent (keep_unsent_draft).

#include <windows.h>

#include <string>

class session;

namespace keyboard_hold {

// Lives while a window the user did not close goes. With had_keyboard, every
// chat view that gets the focus meanwhile keeps it on its form, and the one
// that has it at the end holds the keyboard.
class closing_window {
public:
    explicit closing_window(bool had_keyboard);
    closing_window(const closing_window&) = delete;
    closing_window& operator=(const closing_window&) = delete;
    ~closing_window();

private:
    bool had_keyboard_;
};

// After a window the network closed while the user typed in it has gone (a
// chat window, or a prompt): when the keyboard landed in a chat view, it rests
// on that view's form.
void hold_where_it_landed();
// Whether the chat view's form keeps the focus it gets off its controls.
bool keeps_focus_on(HWND form);
// Whether the form holds the keyboard now: what is typed there goes nowhere.
bool holds(HWND form);
// The form lost the focus: the user moved the keyboard.
void focus_left(HWND form);

}  // namespace keyboard_hold

// The text of a closed window's input line: shown in its session's server
// window, else in the window that has the keyboard now, else in a warning.
struct unsent_draft {
    session* owner = nullptr;
    std::string window_name;
    std::string text;
    // The user was typing in the window when it closed, rather than having left
    // a line in it.
    bool typing = true;
};
void keep_unsent_draft(const unsent_draft& draft);
