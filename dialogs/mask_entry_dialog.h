#pragma once
// The base of the editors of entries that name users by a mask (ignore,
// notify, auto-mode): the user-name field (1003, at most 32 characters), the
// mask field (1067) and the server pickers (1065, 1066, plain lists).
//
// Saving builds the record's mask by the user-mask rule (dialogs/user_mask.h).
// An editor given a question asks it (Yes/No, No the default) before it
// stores a mask that matches everyone, and stays open on No with the focus on
// the mask. The editor never changes a list; its caller acts on IDOK.

#include <windows.h>

#include "dialogs/dialog_base.h"
#include "dialogs/server_picker.h"
#include "framework/combo_box.h"
#include "framework/cstring.h"
#include "irc/hostmask.h"
#include "irc/server_list.h"

class CMaskEntryDialog : public CDialogBase {
public:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    // everyone_question: the string asked before a mask that matches everyone
    // is stored; 0 stores it without asking.
    CMaskEntryDialog(UINT template_id, CWnd* parent, UINT everyone_question);

    // The record being built, held by the editor.
    virtual server_id& record_server() = 0;
    virtual hostmask& record_mask() = 0;
    // The window title; 0 keeps the template's caption.
    virtual UINT title_id() const = 0;

    // The stored entry being edited changed or left its list: the editor ends
    // as cancelled, whatever the user does afterwards.
    void entry_gone() { end_now(IDCANCEL); }

    void OnServerGroupSelChange();
    void OnServerNameSelChange();

    CString user_name_;
    CString mask_text_;

private:
    CComboBox names_;
    CComboBox groups_;
    server_picker servers_;
    UINT everyone_question_;

protected:
    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};
