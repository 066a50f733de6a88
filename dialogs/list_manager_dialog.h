#pragma once
// The list-view manager of a stored list: a report (or list-mode) view of the
// entries with New (14), Delete (15), Properties (16) and Close (1).
//
// - Rows change only from the list's notifications: the dialog observes its
//   list and calls add_row, remove_row and rebuild_row from added, removed
//   and changed, whoever changed the list. Each row's item data is the
//   stored entry; rows are searched from the last to the first.
// - Delete is enabled with one or more rows selected and removes each of
//   them from the list without asking, as one action of the stored files (each
//   file written once); Properties, with exactly one, edits
//   the last selected row (as does a double-click on a row); New is the
//   dialog's own.
//
// CListManagerDialog holds what does not depend on the entry's type;
// CEntryListDialog<Entry> is the base a manager derives from.

#include <windows.h>

#include <span>
#include <string>
#include <vector>

#include "dialogs/dialog_base.h"
#include "framework/list_ctrl.h"

class CListManagerDialog : public CDialogBase {
public:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    CListManagerDialog(UINT template_id, int list_id, CWnd* parent);

    // Columns, and a row for every entry of the list as it stands; from OnInitDialog.
    virtual void fill() = 0;
    virtual void OnNew() = 0;
    virtual void edit_item(const void* entry) = 0;
    virtual void delete_item(const void* entry) = 0;

    // Columns with the titles of a comma-separated string (as many as there are
    // widths; missing titles are empty, extra ones dropped).
    void insert_columns(UINT titles_id, std::span<const int> widths);
    // `count` columns, each an equal share of the list's client width.
    void insert_even_columns(UINT titles_id, int count);
    int list_width() const;

    // A row at the end of the list (a sorted view places it by its first text):
    // texts by column (UTF-8), image -1 for none.
    void add_item(const void* entry, std::span<const std::string> texts, int image);
    void remove_item(const void* entry);

    void UpdateButtons();
    CListCtrl& list() { return list_; }

private:
    void OnDelete();
    void OnProperties();
    void OnListItemChanged(UINT id, NMHDR* header, LRESULT* result);
    void OnListDblClk(UINT id, NMHDR* header, LRESULT* result);
    const void* item_entry(int index) const;

    CListCtrl list_;
    int list_id_;

protected:
    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

template <class Entry>
class CEntryListDialog : public CListManagerDialog {
protected:
    using CListManagerDialog::CListManagerDialog;

    virtual std::vector<std::string> row_texts(const Entry& entry) const = 0;
    virtual int row_image(const Entry&) const { return -1; }
    // Properties and double-click: edit the stored entry.
    virtual void EditEntry(const Entry& entry) = 0;
    // Delete: the list's remove.
    virtual void remove_entry(const Entry& entry) = 0;

    void add_row(const Entry& entry) { add_item(&entry, row_texts(entry), row_image(entry)); }
    void remove_row(const Entry& entry) { remove_item(&entry); }
    // The row built anew (and sorted anew; its selection is lost).
    void rebuild_row(const Entry& entry)
    {
        remove_row(entry);
        add_row(entry);
    }

private:
    void edit_item(const void* entry) final { EditEntry(*static_cast<const Entry*>(entry)); }
    void delete_item(const void* entry) final { remove_entry(*static_cast<const Entry*>(entry)); }
};
