#pragma once
// The auto-op, auto-voice and auto-ban/kick lists: one manager class showing
// the entries of one type (template 157) and the entry editor (158, or 159
// with the kick reason for type 2).

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/edited_entry_watch.h"
#include "dialogs/list_manager_dialog.h"
#include "dialogs/mask_entry_dialog.h"
#include "model/auto_mode_list.h"

class CEditAutoModeDialog final : public CMaskEntryDialog {
public:
    // type: auto_mode_type; entry: the stored entry, or null for a new one.
    CEditAutoModeDialog(auto_mode_list& list, std::int32_t type, const auto_mode_entry* entry, CWnd* parent);

    // After IDOK: every field of the working entry.
    void GetEntry(auto_mode_entry& out) const { out = record_; }

    void DoDataExchange(CDataExchange* dx) override;

private:
    server_id& record_server() override { return record_.server; }
    hostmask& record_mask() override { return record_.user; }
    UINT title_id() const override;

    std::int32_t type_;
    bool is_new_;
    auto_mode_entry record_;
    CString channel_;
    CString kick_reason_;
    edited_entry_watch<auto_mode_list, auto_mode_list_observer, auto_mode_entry> watch_;
};

class CAutoModeListDialog final : public CEntryListDialog<auto_mode_entry>, public auto_mode_list_observer {
public:
    CAutoModeListDialog(auto_mode_list& list, std::int32_t type, CWnd* parent);
    ~CAutoModeListDialog() override;

    // Entries of the other types are not this window's.
    void added(auto_mode_entry& entry) override;
    void changed(auto_mode_entry& entry) override;
    void removed(auto_mode_entry& entry) override;

private:
    void fill() override;
    void OnNew() override;
    void EditEntry(const auto_mode_entry& entry) override;
    void remove_entry(const auto_mode_entry& entry) override { list_.remove(entry); }
    std::vector<std::string> row_texts(const auto_mode_entry& entry) const override;

    auto_mode_list& list_;
    std::int32_t type_;
};
