#pragma once
// CDialogBase: the base of every dialog of the program. One class serves both
// ways a dialog runs:
//  - modal, on its caller's stack: DoModal;
//  - modeless, on the heap: `new`, then CreateModeless. It destroys its window
//    when it ends (OK with a valid exchange, Cancel, Escape) and deletes itself
//    once the window is gone; its creator never deletes it.
// The dialog shows the substitute of the template font (dialogs/dialog_font.h).

#include <windows.h>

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
    // For a prompt that the network opens while the user may be typing in
    // another window: a window of its own (no owner), shown on top of every
    // window (the one the user goes on typing in would cover it), flashing
    // until the user goes to it, and without taking the keyboard, which it
    // gets when the user activates it.
    // OnInitDialog then returns FALSE: the dialog manager would activate the
    // dialog to focus a control.
    void show_without_focus();

    LRESULT OnCreate(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    bool modal_ = false;
    bool ended_now_ = false;
    bool keyboard_left_by_network_ = false;
};
