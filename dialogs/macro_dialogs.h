#pragma once
// The macros: their manager (template 177: a report view of name and
// description) and the macro editor (176), which refuses a name that typing it
// would not reach: a protocol command word or numeric, one of the client's own
// input commands, or another macro's name.

#include <string>
#include <vector>

#include "dialogs/list_manager_dialog.h"
#include "framework/cstring.h"
#include "services/macro_list.h"

class CDataExchange;

class CEditMacroDialog final : public CDialogBase {
public:
    // edited: the stored macro, or null for a new one (empty and enabled).
    CEditMacroDialog(const macro_list& list, const macro_entry* edited, CWnd* parent);

    // After IDOK: the name (with its leading "/"), description, script and flag.
    void GetMacro(macro_entry& out) const { out = record_; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    // Whether typing the word (the name without its "/") would reach a command
    // of the protocol or of the client rather than a macro.
    static bool names_a_command(const std::string& word);

    CString commands_;
    int enabled_;
    CString name_;
    CString description_;
    const macro_list& list_;
    bool is_new_;
    macro_entry record_;
    std::string former_name_;
};

// Each row shows a macro's name, with " (disabled)" after the name of a
// disabled one, and its description.
class CManageMacrosDialog final : public CEntryListDialog<macro_entry>, public macro_list_observer {
public:
    CManageMacrosDialog(macro_list& list, CWnd* parent);
    ~CManageMacrosDialog() override;

    void added(const macro_entry& macro) override { add_row(macro); }
    void modified(const macro_entry& macro) override { rebuild_row(macro); }
    void removed(const macro_entry& macro) override { remove_row(macro); }

private:
    void fill() override;
    void OnNew() override;
    void EditEntry(const macro_entry& macro) override;
    void remove_entry(const macro_entry& macro) override { list_.remove(macro.name); }
    std::vector<std::string> row_texts(const macro_entry& macro) const override;
    int row_image(const macro_entry&) const override;

    macro_list& list_;
    std::string disabled_suffix_;
};
