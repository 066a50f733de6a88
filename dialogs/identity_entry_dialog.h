#pragma once
// The base of the editors of entries that belong to one identity's nick on a
// server or on every server of a group (auto-join channels, connection
// scripts): the identity picker (1001) and the server pickers (1065, 1066),
// combo-box-ex controls with icons.
//
// Choosing an identity moves the entry to that identity's last server (its
// group found ignoring letter case); a new entry starts on the last server of
// the identity of the session the user looked at last, else of the default
// identity. Saving without an identity (there is none) fails with the focus
// on the identity picker and no message.

#include <windows.h>

#include <optional>
#include <string>

#include "dialogs/dialog_base.h"
#include "dialogs/server_picker.h"
#include "framework/combo_box.h"
#include "irc/server_list.h"

class CIdentityEntryDialog : public CDialogBase {
public:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    // stored: the server and nick of the entry edited; none for a new entry.
    CIdentityEntryDialog(UINT template_id, CWnd* parent, const std::optional<entry_start>& stored);

    // The title of a new entry (an entry edited keeps the template's caption).
    virtual UINT new_title_id() const = 0;
    // The field that has the focus when the dialog opens.
    virtual int first_field() const = 0;

    bool is_new() const { return is_new_; }

    // The working entry's server and nick, as the pickers leave them.
    server_id server_;
    std::string nick_;

private:
    void OnServerGroupSelChange();
    void OnServerNameSelChange();
    void OnIdentitySelChange();
    void fill_identities();

    CComboBoxEx names_;
    CComboBoxEx groups_;
    CComboBoxEx identities_;
    server_picker servers_;
    bool is_new_;

protected:
    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};
