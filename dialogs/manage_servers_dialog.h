#pragma once
// CManageServersDialog: the server list as a tree of groups and servers, with
// New, Delete, Properties and Reset. Every change is sorted into the list and
// saved to servers.dat at once; the tree is then filled again. Modal, no result.

#include <windows.h>
#include <commctrl.h>

#include "dialogs/dialog_base.h"
#include "framework/tree_ctrl.h"
#include "irc/server_list.h"

class CManageServersDialog : public CDialogBase {
public:
    explicit CManageServersDialog(CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnNew();
    void OnDelete();
    void OnProperties();
    void OnReset();
    void OnAutoJoin();
    void OnConnectionScripts();
    void OnTreeSelChanged(NMHDR*, LRESULT*);
    void OnTreeDoubleClick(NMHDR*, LRESULT*);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    // Makes the tree control anew in the old one's place and fills it.
    void RefillTree(const server_id& select);
    void UpdateButtons();
    // After an entry was added or edited: sort, save, and show the entry.
    void sort_save_and_show(const server_id& entry);
    void save();

    CTreeCtrl tree_;
    bool refilling_ = false;
};
