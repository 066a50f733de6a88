#pragma once
// CEditServerDialog: one server entry's group, name, address, ports and
// password flag. Modal; it never touches the server list: after IDOK the
// caller writes the edited values into an entry with GetServer.

#include <windows.h>

#include "dialogs/dialog_base.h"
#include "framework/basic_controls.h"
#include "framework/combo_box.h"
#include "framework/cstring.h"
#include "irc/server_list.h"

class CEditServerDialog : public CDialogBase {
public:
    // edited: the entry to show, or null for a new server (port 6667).
    CEditServerDialog(const server* edited, CWnd* parent);

    // Group, name and address, the port ranges read from the ports text and
    // the password flag; other fields of the entry stay.
    void GetServer(server& entry) const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnNameChange();
    void OnGroupEditChange();
    void OnGroupSelChange();

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    void check_entry(CDataExchange* dx) const;

    const server* edited_;
    CString title_;
    // While set, the group takes whatever is typed as the name: a new server's
    // group defaults to its name until the user types or picks a group.
    bool group_follows_name_ = true;
    bool copying_name_ = false;
    CEdit name_edit_;
    CComboBox group_box_;
    CString address_;
    CString group_;
    CString name_;
    CString ports_;
    int password_ = 0;
};
