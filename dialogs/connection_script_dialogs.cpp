/*
 * Edits single connection scripts and manages the whole list of them in a tree. The editor works
 * on a copy of the script, which the caller fetches with GetScript; the identity and server fields
 * belong to its base class. The manager observes the core's script list: its commands change the
 * list, and the tree follows in added, changed and removed. Each of these relabels the group
 * concerned, because a script's label depends on its neighbours there.
 */
#include "dialogs/connection_script_dialogs.h"

#include <array>
#include <optional>
#include <string_view>

#include "appearance/image_lists.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/resource_text.h"
#include "foundation/text_conversion.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "irc/hidden_password.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"

namespace {

// Without a script there is no start either, which the base class receives as an empty optional.
std::optional<entry_start> start_of(const connection_script* script)
{
    if (!script) return std::nullopt;
    return entry_start{script->server, script->nick_name};
}

// The first line of the script that holds more than blanks, with a password
// it gives away hidden as everywhere, cut to a length an item can show.
std::string first_line(const std::string& script)
{
    constexpr std::size_t shown = 40;
    std::size_t start = 0;
    while (start < script.size()) {
        std::size_t end = script.find_first_of("\r\n", start);
        if (end == std::string::npos) end = script.size();
        // On a line of blanks this stops at the line break, or finds nothing, so text < end is
        // false and the search moves on. The LF of a CR LF pair passes as an empty line in the
        // same way.
        const std::size_t text = script.find_first_not_of(" \t", start);
        if (text < end) {
            const std::string line = hide_password(std::string_view(script).substr(text, end - text));
            std::size_t characters = 0;
            for (std::size_t at = 0; at < line.size(); at += read_utf8_sequence(line, at).length) {
                // Counts whole UTF-8 characters, so the cut never splits one. A line of exactly 40
                // comes back unchanged; with 41, the count passes the limit at the last character,
                // and the first 40 return with "..." added.
                if (++characters > shown) return line.substr(0, at) + "...";
            }
            return line;
        }
        start = end + 1;
    }
    return {};
}

}  // namespace

CEditConnectionScriptDialog::CEditConnectionScriptDialog(const connection_script* script, CWnd* parent)
    : CIdentityEntryDialog(IDD_EDIT_CONNECTION_SCRIPT, parent, start_of(script))
{
    // Must precede the next two lines, which read script_. For a new script they show its default
    // values.
    if (script) script_ = *script;
    script_text_ = to_cstring(script_.script);
    use_ = script_.enabled ? 1 : 0;
}

UINT CEditConnectionScriptDialog::new_title_id() const
{
    return IDS_NEW_CONNECTION_SCRIPT;
}

int CEditConnectionScriptDialog::first_field() const
{
    return IDC_SCRIPT;
}

void CEditConnectionScriptDialog::DoDataExchange(CDataExchange* dx)
{
    CIdentityEntryDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_USE_SCRIPT, use_);
    DDX_Text(dx, IDC_SCRIPT, script_text_);
    if (!dx->m_bSaveAndValidate) return;
    script_.script = to_utf8(script_text_);
    if (script_.script.empty()) {
        // An empty script fails the exchange; PrepareEditCtrl names the field that is at fault.
        dx->PrepareEditCtrl(IDC_SCRIPT);
        dx->Fail();
    }
    script_.enabled = use_ == 1;
}

void CEditConnectionScriptDialog::GetScript(connection_script& out) const
{
    out = script_;
    // The server and nick inside script_ are still those it was opened with; the edited ones are
    // in the base class's members.
    out.server = server_;
    out.nick_name = nick_;
}

CManageConnectionScriptsDialog::CManageConnectionScriptsDialog(CWnd* parent)
    : CTreeManagerDialog(IDD_MANAGE_CONNECTION_SCRIPTS, IDC_SCRIPT_TREE, parent),
      list_(get_dialog_shell().core().connection_scripts()),
      disabled_suffix_(" " + resource_utf8(IDS_DISABLED))
{
    // Paired with the removal in the destructor: the list belongs to the core, and must not keep a
    // pointer to a dialog that is gone.
    list_.add_observer(this);
}

CManageConnectionScriptsDialog::~CManageConnectionScriptsDialog()
{
    list_.remove_observer(this);
}

void CManageConnectionScriptsDialog::fill()
{
    for (const connection_script& script : list_.entries()) add_script_item(script);
}

// Two scripts for a server "Alpha", one starting with "/join #a", give the label "Alpha: /join
// #a"; a script alone on its server is just "Alpha". A disabled one ends in the suffix.
std::string CManageConnectionScriptsDialog::label(const connection_script& script, bool shares_server) const
{
    std::string text = script.server.server_name;
    if (shares_server) text += ": " + first_line(script.script);
    if (!script.enabled) text += disabled_suffix_;
    return text;
}

// Goes over the whole group, since one script coming or going can change the label of another. A
// null group is accepted. Scripts are told apart by address, the pointer each item carries, so
// equal contents still count as two.
void CManageConnectionScriptsDialog::label_scripts(HTREEITEM group)
{
    if (!group) return;
    CTreeCtrl& items = tree();
    for (HTREEITEM item = items.GetChildItem(group); item; item = items.GetNextSiblingItem(item)) {
        const auto* script = reinterpret_cast<const connection_script*>(items.GetItemData(item));
        if (!script) continue;
        bool shares_server = false;
        for (HTREEITEM other = items.GetChildItem(group); other && !shares_server;
             other = items.GetNextSiblingItem(other)) {
            const auto* next = reinterpret_cast<const connection_script*>(items.GetItemData(other));
            shares_server = next && next != script && next->server.server_name == script->server.server_name;
        }
        items.SetItemText(item, to_cstring(label(*script, shares_server)));
    }
}

void CManageConnectionScriptsDialog::add_script_item(const connection_script& script)
{
    const std::array<level, 2> parents{{{script.nick_name, icon_user}, {script.server.server_group, icon_folder}}};
    // Added with the short label; label_scripts then sets the right one for it and its neighbours.
    if (const HTREEITEM item = add_item(parents, label(script, false), icon_server, &script))
        label_scripts(tree().GetParentItem(item));
}

void CManageConnectionScriptsDialog::added(connection_script& script)
{
    add_script_item(script);
}

void CManageConnectionScriptsDialog::changed(connection_script& script)
{
    // An edit can move the script to another group. add_script_item labels the group it lands in,
    // and the outer call labels the one replace_item returns.
    label_scripts(replace_item(&script, [&] { add_script_item(script); }));
}

void CManageConnectionScriptsDialog::removed(connection_script& script)
{
    label_scripts(entry_left(&script));
}

void CManageConnectionScriptsDialog::OnNew()
{
    add_from_editor<CEditConnectionScriptDialog>(list_, &CEditConnectionScriptDialog::GetScript);
}

void CManageConnectionScriptsDialog::edit_item(const void* script)
{
    modify_from_editor(list_, *static_cast<const connection_script*>(script), &CEditConnectionScriptDialog::GetScript);
}

void CManageConnectionScriptsDialog::delete_item(const void* item)
{
    // The tree is not touched here: its item goes when the list reports the removal to removed().
    list_.remove(*static_cast<const connection_script*>(item));
}
