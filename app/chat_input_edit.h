#pragma once
// CChatInputEdit: the input line of a chat view (control 1018), a multi-line
// edit control. Besides typing it gives the keys of a chat line their meaning:
// Ctrl+B, K, O, R and U insert IRC formatting codes; Tab completes member
// nicks where the owner allows it; PageUp, PageDown, Ctrl+Home and Ctrl+End
// scroll the view's output instead of the line; Alt+Enter sends the line as
// it stands. Plain Enter is the form's default button, the view's business.
// A press of either mouse button gives it the keyboard focus, and the mouse
// wheel scrolls the view's output rather than the line. The line that gets
// the keyboard while it is held (keyboard_hold) ends the hold.
//
// Default processing reaches the edit control with the window's character set
// (the framework keeps each attachment's procedure), so the same object serves
// a wide and an ANSI line as the view re-creates the control.

#include <windows.h>

#include "framework/basic_controls.h"

// What the input line asks of the conversation it belongs to.
class input_line_owner {
public:
    virtual bool can_complete() = 0;
    // Takes the word before the caret as the prefix of the nicks to offer.
    virtual void begin_completion() = 0;
    // Puts the next matching nick in place of the text before the caret.
    virtual void next_completion() = 0;
    virtual void end_completion() = 0;
    // Sends the line without reading a leading "/" as a command.
    virtual void send_literal() = 0;

protected:
    ~input_line_owner() = default;
};

class CChatInputEdit : public CEdit {
public:
    CChatInputEdit(CWnd& output, input_line_owner& owner) : output_(output), owner_(owner) {}

    bool completing() const { return completing_; }

protected:
    LRESULT OnChar(WPARAM, LPARAM);
    LRESULT OnKeyDown(WPARAM, LPARAM);
    LRESULT OnKeyUp(WPARAM, LPARAM);
    LRESULT OnSysKeyDown(WPARAM, LPARAM);
    LRESULT OnGetDlgCode(WPARAM, LPARAM);
    LRESULT OnButtonDown(WPARAM, LPARAM);
    LRESULT OnMouseWheel(WPARAM, LPARAM);
    LRESULT OnSetFocus(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    CWnd& output_;
    input_line_owner& owner_;
    bool completing_ = false;
};

// Whether an input line has had the keyboard since the application started
// (forget_chat_input_keyboard, as it starts): the user may be typing in a
// chat, and a prompt that the network opens leaves the keyboard where it is.
bool chat_input_had_keyboard();
void forget_chat_input_keyboard();

// The IRC code a typed control character stands for (Ctrl+K types 0x0B and
// means colour, 0x03), or 0 for any other character.
char formatting_code_for(WPARAM typed);
