#pragma once
// The editors of the favourites: one favourite (identity, server group, server
// or any server of the group, channel), a folder's name, and the folder a new
// favourite goes into. The callers change the favourite list with the results.

#include <windows.h>

#include <string>

#include "dialogs/bound_dialogs.h"
#include "dialogs/dialog_base.h"
#include "dialogs/server_picker.h"
#include "framework/combo_box.h"
#include "framework/cstring.h"
#include "framework/tree_ctrl.h"
#include "services/favourite_list.h"

class CDataExchange;

class CEditFavouriteDialog : public CDialogBase {
public:
    static constexpr int max_channel_length = 50;

    // Null: a new favourite, on the server group and identity of the chat
    // window activated last (else the default identity's), on any server.
    CEditFavouriteDialog(const favourite_entry* favourite, CWnd* parent);

    // The five fields of the favourite as edited.
    void GetFavourite(favourite_entry& out) const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnIdentityChanged();
    void OnGroupChanged();
    void OnServerChanged();

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    void set_server(const server_id& server);

    CComboBoxEx identities_;
    CComboBoxEx groups_;
    CComboBoxEx servers_;
    server_picker picker_{groups_, servers_};
    CString channel_;
    bool new_;
    favourite_entry favourite_;
};

class CEditFolderDialog : public CDialogBase {
public:
    // Null: a new folder.
    CEditFolderDialog(const favourite_folder* folder, CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The name as typed (never empty after IDOK).
    CString m_name;
    std::string name() const;

private:
    bool new_;
};

// The folders of the favourites (the root at the top), following the list
// while it is open. Ends with IDCANCEL when its channel goes away.
class CSelectFolderDialog : public CTargetBoundDialog, private favourite_list_observer {
public:
    CSelectFolderDialog(chat_target& target, CWnd* parent);
    ~CSelectFolderDialog() override;

    // The folder chosen: the selected one, else the root. Read after IDOK.
    favourite_folder& chosen_folder() const { return *chosen_; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnSelChanged(NMHDR*, LRESULT* result);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    void added(favourite_node& node) override;
    void modified(favourite_node& node) override;
    void removed(favourite_node& node) override;

    // The item showing the folder, searched depth first; null when none does.
    HTREEITEM find_item(const favourite_node& node) const;
    // The same among the items from `first` on, its siblings and their children.
    HTREEITEM find_from(HTREEITEM first, const favourite_node& node) const;
    void update_chosen();

    favourite_list& list_;
    favourite_folder* chosen_;
    CTreeCtrl tree_;
};
