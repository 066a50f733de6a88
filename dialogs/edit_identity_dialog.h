#pragma once
// CEditIdentityDialog: one identity's nickname, full name, e-mail address,
// invisible flag, default flag and alternative nicknames. Modal; it works on
// copies and never touches the identity list: after IDOK the caller takes the
// values with GetIdentity.

#include <windows.h>

#include <string>
#include <vector>

#include "dialogs/dialog_base.h"
#include "framework/basic_controls.h"
#include "framework/combo_box.h"
#include "framework/cstring.h"

struct identity;

class CEditIdentityDialog : public CDialogBase {
public:
    // edited: a stored identity, or null for a new one.
    CEditIdentityDialog(const identity* edited, CWnd* parent);

    // Every field but last_server_used, which stays as it was in out;
    // make_default tells whether the default box was ticked.
    void GetIdentity(identity& out, bool& make_default) const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnAddAltNick();
    void OnDeleteAltNick();
    void OnAltNickEditChange();
    void OnAltNickSelChange();
    // Add for a text that is neither listed nor the nickname, Delete for a listed one.
    void UpdateAltNickButtons(const CString& text);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    void check_entries(CDataExchange* dx) const;

    CButton delete_button_;
    CButton add_button_;
    // Its items are alt_nicks_, in the same order.
    CComboBox alt_nick_box_;
    int default_ = 0;
    CString email_;
    CString name_;
    int invisible_ = 0;
    CString nick_;
    const identity* edited_;
    std::vector<std::string> alt_nicks_;
};
