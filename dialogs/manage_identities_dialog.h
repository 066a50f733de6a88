#pragma once
// CManageIdentitiesDialog: every identity, the default identity, and New,
// Delete and Properties. Each change goes to the identity list at once (whose
// model rewrites identities.xml) and the dialog refills its controls. Modal,
// no result.

#include <windows.h>
#include <commctrl.h>

#include <optional>

#include "dialogs/dialog_base.h"
#include "framework/combo_box.h"
#include "framework/list_ctrl.h"
#include "model/identity_list.h"

class CManageIdentitiesDialog : public CDialogBase {
public:
    explicit CManageIdentitiesDialog(CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnNew();
    void OnDelete();
    void OnProperties();
    void OnListDoubleClick(NMHDR* header, LRESULT*);
    void OnListItemChanged(NMHDR*, LRESULT*);
    void OnDefaultIdentityChange();

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    void FillLists();
    void UpdateButtons();
    void EditIdentity(const identity* stored);
    // The editor's values after OK, the default identity already set from
    // them; nothing after Cancel.
    std::optional<identity> edited_values(const identity* stored);

    CComboBox default_box_;
    // Item data: the stored identity.
    CListCtrl list_;
};
