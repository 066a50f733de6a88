/*
 * Declares the window that shows the ignore entries as rows and the editor for a single entry. The
 * manager opens the editor with a stored entry or null, copies the result out with GetEntry and
 * passes it to the list.
 */
#pragma once
// The ignore list: its manager (template 152) and the entry editor (153).

#include <string>
#include <vector>

#include "dialogs/edited_entry_watch.h"
#include "dialogs/list_manager_dialog.h"
#include "dialogs/mask_entry_dialog.h"
#include "model/ignore_list.h"

class CEditIgnoreDialog final : public CMaskEntryDialog {
public:
    // edited: the stored entry, or null for a new one.
    CEditIgnoreDialog(ignore_list& list, const ignore_entry* edited, CWnd* parent);

    // After IDOK: the server and the mask built.
    void GetEntry(ignore_entry& out) const { out = record_; }

private:
    // The reference gives the base class access to record_ itself, the same object GetEntry copies
    // out.
    server_id& record_server() override { return record_.server; }
    hostmask& record_mask() override { return record_.user; }
    UINT title_id() const override;

    bool is_new_;
    ignore_entry record_;
    // Declared last, so it is destroyed first and its callback into the dialog goes before the
    // record does.
    edited_entry_watch<ignore_list, ignore_list_observer, ignore_entry> watch_;
};

class CIgnoreListDialog final : public CEntryListDialog<ignore_entry>, public ignore_list_observer {
public:
    CIgnoreListDialog(ignore_list& list, CWnd* parent);
    ~CIgnoreListDialog() override;

    void added(ignore_entry& entry) override { add_row(entry); }
    void changed(ignore_entry& entry) override { rebuild_row(entry); }
    // The row is found by the entry's address alone.
    void removed(ignore_entry& entry) override { remove_row(entry); }

private:
    void fill() override;
    void OnNew() override;
    void EditEntry(const ignore_entry& entry) override;
    void remove_entry(const ignore_entry& entry) override { list_.remove(entry); }
    std::vector<std::string> row_texts(const ignore_entry& entry) const override;

    // Must outlive the dialog, whose destructor still uses it.
    ignore_list& list_;
};
