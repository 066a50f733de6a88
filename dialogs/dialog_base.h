#pragma once
// CDialogBase: the base of every dialog of the program. One class serves both
// ways a dialog runs:
//  - modal, on its caller's stack: DoModal;
//  - modeless, on the heap: `new`, then CreateModeless. It destroys its window
//    when it ends (OK with a valid exchange, Cancel, Escape) and deletes itself
//    once the window is gone; its creator never deletes it.
// The dialog shows the substitute of the template font (dialogs/dialog_font.h).

#include <windows.h>

#include <optional>

#include "framework/dialog.h"
#include "framework/message_map.h"

class CWnd;

class CDialogBase : public CDialog {
public:
    CDialogBase(UINT template_id, CWnd* parent);

    INT_PTR DoModal() override;
    // True: the dialog runs modeless. False: it could not be made and the
    // object has deleted itself; the caller must not touch it again.
    bool CreateModeless(UINT template_id, CWnd* parent);

    BOOL OnInitDialog() override;
    // The exchange; when it passes, the dialog ends with IDOK. A modeless
    // dialog whose exchange failed stays open with the focus on the field. A
    // dialog that end_now ended meanwhile (from a box the exchange showed)
    // keeps the result end_now gave it.
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

protected:
    // Set by DoModal, never cleared: how the dialog ends and whether it deletes itself.
    bool modal() const { return modal_; }
    // Ends the dialog from outside its own buttons: a modal dialog returns
    // `result`, a modeless one is destroyed (and deleted).
    void end_now(int result);
    // The same, because the network ended what the dialog was for. When the
    // user was typing in it, the shell keeps the rest of the typing from the
    // window the keyboard falls back to (once that has happened: after
    // DoModal for a modal dialog).
    void end_for_network(int result);
    // What opens a prompt: a command of the user's (a connection the user
    // starts, or the start-up's), or the network (a refused nick, a file
    // offered) while the user may be typing in another window.
    enum class prompt_cause { users_command, network };
    // Makes the dialog a prompt; called by its constructor. A prompt is a
    // window of its own (no owner), which the taskbar and Alt+Tab offer, shown
    // and kept on top of every window (fw::keep_on_top). It takes the keyboard
    // when a command of the user's opened it or the user is typing nowhere
    // (dialog_shell::user_may_be_typing); otherwise it flashes until the user
    // goes to it and disables no window, modal or not: a window that has the
    // keyboard taken away would leave the user nowhere to type.
    void open_as_prompt(prompt_cause cause) { prompt_cause_ = cause; }
    // From the prompt's OnInitDialog, last; its result is OnInitDialog's:
    // FALSE when the prompt waits, as the dialog manager would activate the
    // dialog to focus a control.
    BOOL show_prompt();

    LRESULT OnCreate(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    // Whether the prompt, if it is one, takes the keyboard: asked once, before
    // its window is made.
    void decide_keyboard();

    bool modal_ = false;
    bool ended_now_ = false;
    bool keyboard_left_by_network_ = false;
    std::optional<prompt_cause> prompt_cause_;
    bool takes_keyboard_ = true;
};
