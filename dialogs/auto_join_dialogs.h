#pragma once
// The auto-join list: its manager (template 138: a tree of nick, server group,
// server name and channel, and the start-up connection option) and the entry
// editor (139).

#include <string>

#include "dialogs/identity_entry_dialog.h"
#include "dialogs/tree_manager_dialog.h"
#include "model/auto_join_list.h"

class CEditAutoJoinDialog final : public CIdentityEntryDialog {
public:
    // entry: the stored entry, or null for a new one.
    CEditAutoJoinDialog(const auto_join_entry* entry, CWnd* parent);

    // After IDOK: the four fields of the working entry.
    void GetEntry(auto_join_entry& out) const;

    // The channel is taken as typed (at most 50 characters); an empty one
    // keeps the dialog open with the focus on it.
    void DoDataExchange(CDataExchange* dx) override;

private:
    UINT new_title_id() const override;
    int first_field() const override;

    CString channel_text_;
    std::string channel_;
};

class CManageAutoJoinDialog final : public CTreeManagerDialog, public auto_join_list_observer {
public:
    explicit CManageAutoJoinDialog(CWnd* parent);
    ~CManageAutoJoinDialog() override;

    // Close stores the start-up option and saves the settings; Escape leaves it.
    void DoDataExchange(CDataExchange* dx) override;

    void added(auto_join_entry& entry) override;
    void changed(auto_join_entry& entry) override;
    void removed(auto_join_entry& entry) override { entry_left(&entry); }

private:
    void fill() override;
    void OnNew() override;
    void edit_item(const void* entry) override;
    void delete_item(const void* entry) override;
    void add_entry_item(const auto_join_entry& entry);

    ::auto_join_list& list_;
    int startup_connect_;
};
