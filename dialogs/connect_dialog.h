#pragma once
// CConnectDialog: the user picks an identity and a server to connect with.
// Modal; IDOK only with both chosen. The choices point into the live lists
// and stay valid until those lists change.

#include <windows.h>
#include <commctrl.h>

#include "dialogs/dialog_base.h"
#include "framework/combo_box.h"
#include "framework/tree_ctrl.h"
#include "irc/server_list.h"

struct identity;

class CConnectDialog : public CDialogBase {
public:
    // preselect: a server to select when the default identity has no last
    // server (the caller's just-added server), or an empty id.
    CConnectDialog(const server_id& preselect, CWnd* parent);

    // After IDOK: the first identity with the chosen nick, and the first
    // server that the chosen one names; null before.
    const identity* chosen_identity() const { return chosen_identity_; }
    server* chosen_server() const { return chosen_server_; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnTreeSelChanged(NMHDR*, LRESULT*);
    void OnTreeDoubleClick(NMHDR*, LRESULT*);
    void OnIdentityChange();

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    void fill_identities();
    // The identity whose nick the box shows, or null.
    const identity* shown_identity() const;
    void select_last_server(const identity& chosen);
    void UpdateOK();

    CTreeCtrl tree_;
    CComboBoxEx identity_box_;
    server_id preselect_;
    const identity* chosen_identity_ = nullptr;
    server* chosen_server_ = nullptr;
};
