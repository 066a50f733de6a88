#pragma once
// The tree manager of a stored list whose entries belong to an identity's nick
// and a server group: the auto-join channels and the connection scripts. The
// tree shows nick, group (and more levels) above one item per entry, New (14),
// Delete (15), Properties (16) and Close (1).
//
// - Items change only from the list's notifications. An entry's item is the
//   last child of its parents, which are found by their exact text or
//   inserted as last children; the tree is never sorted. Removing an entry's
//   item also removes every parent it leaves empty.
// - Only entry items carry item data (the stored entry); Delete and
//   Properties are enabled on them alone. Delete removes at once without
//   asking; a double-click works as Properties.
// - After a New or a change the entry's item is selected.
// - Properties: the editor works on a copy, and the list may lose the entry
//   while it is open; entry_still_edited tells the dialog whether it may
//   still write to it.

#include <windows.h>
#include <commctrl.h>

#include <span>
#include <string>

#include "dialogs/dialog_base.h"
#include "framework/tree_ctrl.h"

class CTreeManagerDialog : public CDialogBase {
public:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    CTreeManagerDialog(UINT template_id, int tree_id, CWnd* parent);

    struct level {
        std::string text;  // UTF-8
        int icon;
    };

    // An item for every entry of the list as it stands; from OnInitDialog.
    virtual void fill() = 0;
    virtual void OnNew() = 0;
    virtual void edit_item(const void* entry) = 0;
    virtual void delete_item(const void* entry) = 0;

    // The entry's item under its parents, selected while select_new is set.
    HTREEITEM add_item(std::span<const level> parents, const std::string& text, int icon, const void* entry);
    // Deletes the entry's item and the parents it leaves empty; the parent
    // that remains, or null.
    HTREEITEM remove_item(const void* entry);
    // The entry has left the list: its item goes, and an editor open on it
    // must not write back.
    HTREEITEM entry_left(const void* entry);
    // A changed entry: its item built anew at its (new) place and selected.
    // The parent its old item left, or null.
    template <class Add>
    HTREEITEM replace_item(const void* entry, Add&& add)
    {
        select_new_ = true;
        const HTREEITEM left = remove_item(entry);
        add();
        select_new_ = false;
        return left;
    }
    // Runs New's add with the added item selected.
    template <class Add>
    void add_selected(Add&& add)
    {
        select_new_ = true;
        add();
        select_new_ = false;
    }

    bool entry_still_edited(const void* entry) const { return entry && edited_ == entry; }

    // New: the editor opened for a new entry; on OK what `get` copies out goes
    // to the list's add (a duplicate adds nothing and says nothing).
    template <class Editor, class Entry, class List>
    void add_from_editor(List& list, void (Editor::*get)(Entry&) const)
    {
        Editor editor(nullptr, this);
        if (editor.DoModal() != IDOK) return;
        Entry fresh;
        (editor.*get)(fresh);
        add_selected([&] { list.add_entry(fresh); });
    }
    // Properties: the editor opened on the stored entry; on OK the entry takes
    // what `get` copies out, if the list still holds it.
    template <class Editor, class Entry, class List>
    void modify_from_editor(List& list, const Entry& stored, void (Editor::*get)(Entry&) const)
    {
        Editor editor(&stored, this);
        if (editor.DoModal() != IDOK || !entry_still_edited(&stored)) return;
        Entry fresh;
        (editor.*get)(fresh);
        list.modify(stored, fresh);
    }

    void UpdateButtons();
    CTreeCtrl& tree() { return tree_; }
    // The item that carries the entry, or null.
    HTREEITEM find_entry_item(HTREEITEM parent, const void* entry) const;

private:
    void OnDelete();
    void OnProperties();
    void OnTreeSelChanged(UINT id, NMHDR* header, LRESULT* result);
    void OnTreeDblClk(UINT id, NMHDR* header, LRESULT* result);
    HTREEITEM find_or_insert(HTREEITEM parent, const level& item);
    const void* selected_entry() const;

    CTreeCtrl tree_;
    int tree_id_;
    bool select_new_ = false;
    const void* edited_ = nullptr;

protected:
    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};
