#pragma once
// The Manage favourites dialog: the whole favourite tree, rearranged by
// dragging, with New folder, New, Delete and Properties. The tree follows
// every change of the favourite list, made here or anywhere else, while the
// dialog lives; the list writes favorites.xml itself after each change.

#include <windows.h>
#include <commctrl.h>

#include "dialogs/dialog_base.h"
#include "dialogs/drag_drop_tree_ctrl.h"
#include "services/favourite_list.h"

class CDataExchange;

class CManageFavouritesDialog : public CDialogBase, private favourite_list_observer, public tree_drop_target {
public:
    explicit CManageFavouritesDialog(CWnd* parent);
    ~CManageFavouritesDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // Moves the dragged item's node to the target's place: behind a favourite
    // or a collapsed folder with content, else to the top inside the folder.
    // The list refuses the root, a drop onto itself or into its own subtree.
    void on_drop(HTREEITEM dragged, HTREEITEM target) override;

protected:
    void OnNewFolder();
    void OnNew();
    void OnDelete();
    void OnProperties();
    void OnTreeSelChanged(NMHDR*, LRESULT* result);
    void OnTreeDblClk(NMHDR*, LRESULT* result);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    void added(favourite_node& node) override;
    void modified(favourite_node& node) override;
    void removed(favourite_node& node) override;

    void UpdateButtons();
    // The item whose data is the node among the children of `start` and,
    // depth first, their descendants; null when there is none.
    HTREEITEM FindItem(HTREEITEM start, const favourite_node& node) const;
    favourite_node* node_of(HTREEITEM item) const;
    favourite_node* selected_node() const;
    bool expanded(HTREEITEM item) const;

    CDragDropTreeCtrl tree_{*this};
    favourite_list& list_;
};
