#pragma once
// The connection scripts: their manager (template 175: a tree of nick, server
// group and one item per script named by its server) and the script editor
// (174).

#include <string>

#include "dialogs/identity_entry_dialog.h"
#include "dialogs/tree_manager_dialog.h"
#include "model/connection_script_list.h"

class CEditConnectionScriptDialog final : public CIdentityEntryDialog {
public:
    // script: the stored script, or null for a new one (used, empty).
    CEditConnectionScriptDialog(const connection_script* script, CWnd* parent);

    // After IDOK: the five fields of the working script.
    void GetScript(connection_script& out) const;

    // The script is taken as typed, its lines separated by CR LF; an empty one
    // keeps the dialog open with the focus on it.
    void DoDataExchange(CDataExchange* dx) override;

private:
    UINT new_title_id() const override;
    int first_field() const override;

    CString script_text_;
    int use_;
    connection_script script_;
};

// Two scripts of one nick for one server are two items under their group; the
// items of such scripts add the script's first line to the server's name.
class CManageConnectionScriptsDialog final : public CTreeManagerDialog, public connection_script_list_observer {
public:
    explicit CManageConnectionScriptsDialog(CWnd* parent);
    ~CManageConnectionScriptsDialog() override;

    void added(connection_script& script) override;
    void changed(connection_script& script) override;
    void removed(connection_script& script) override;

private:
    void fill() override;
    void OnNew() override;
    void edit_item(const void* script) override;
    void delete_item(const void* script) override;
    void add_script_item(const connection_script& script);
    // The texts of the group's script items, from the scripts they carry.
    void label_scripts(HTREEITEM group);
    std::string label(const connection_script& script, bool shares_server) const;

    connection_script_list& list_;
    std::string disabled_suffix_;
};
