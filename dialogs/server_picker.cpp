/*
 * Fills a pair of combo boxes with server groups and names and writes the choice back into a
 * server_id. Choosing a group refills the names, which in turn settles the name, so the id matches
 * both pickers after each group change. One code path serves plain and icon combo boxes, with a
 * flag set by the constructor deciding how items are added and read.
 */
#include "dialogs/server_picker.h"

#include <set>

#include "appearance/image_lists.h"
#include "dialogs/resource_text.h"
#include "framework/combo_box.h"
#include "framework/cstring_text.h"
#include "framework/desktop_controls.h"
#include "irc/chat_target.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"

entry_start new_entry_start(client_core& core)
{
    if (const chat_target* target = core.sessions().last_activated()) {
        const session& s = target->session();
        return {s.server().id(), s.identity().nick};
    }
    const identity& fallback = core.default_identity();
    return {fallback.last_server_used, fallback.nick};
}

server_picker::server_picker(CComboBox& groups, CComboBox& names)
    : groups_(groups), names_(names), icons_(false), any_server_(resource_text(IDS_ANY_SERVER))
{
}

server_picker::server_picker(CComboBoxEx& groups, CComboBoxEx& names)
    : groups_(groups), names_(names), icons_(true), any_server_(resource_text(IDS_ANY_SERVER))
{
}

void server_picker::fill_groups(const server_list& servers, const std::string& group) const
{
    // The set removes duplicates and gives the byte order; servers of one group need not be
    // adjacent in the list.
    std::set<std::string> distinct;
    for (const server& entry : servers) distinct.insert(entry.server_group);
    groups_.ResetContent();
    int chosen = 0;
    for (const std::string& name : distinct) {
        const int index = append(groups_, to_cstring(name), icon_folder, nullptr);
        if (name == group) chosen = index;
    }
    groups_.SetCurSel(chosen);
}

void server_picker::select_group_like(const std::string& group) const
{
    // Starting at -1 searches the whole list from its first item.
    const int found = groups_.FindStringExact(-1, to_cstring(group));
    groups_.SetCurSel(found == CB_ERR ? 0 : found);
}

void server_picker::group_chosen(const server_list& servers, server_id& server) const
{
    server.server_group = to_utf8(selected_text(groups_));
    names_.ResetContent();
    int chosen = -1;
    for (const ::server& entry : servers) {
        if (entry.server_group != server.server_group) continue;
        // The item data points into the caller's list, so it holds only while the list keeps its
        // entries in place.
        const int index = append(names_, to_cstring(entry.server_name), icon_server, &entry);
        if (entry.server_name == server.server_name) chosen = index;
    }
    const int any = append(names_, any_server_, icon_server, nullptr);
    // A name the group lacks falls to the any-server item, and name_chosen then overwrites it in
    // the id. Switching from a group with "alpha" to one without it therefore loses "alpha".
    names_.SetCurSel(chosen >= 0 ? chosen : any);
    name_chosen(server);
}

void server_picker::name_chosen(server_id& server) const
{
    const CString text = selected_text(names_);
    // With nothing selected the text is empty, and so is the stored name.
    server.server_name = text.Find(L'*') >= 0 ? "*" : to_utf8(text);
}

CString server_picker::selected_text(const CComboBox& box) const
{
    const int index = box.GetCurSel();
    if (index < 0) return {};
    // The downcast is valid because icons_ is true only when the constructor was given CComboBoxEx
    // controls.
    if (icons_) return static_cast<const CComboBoxEx&>(box).GetItemText(index);
    CString text;
    box.GetLBText(index, text);
    return text;
}

int server_picker::append(CComboBox& box, const CString& text, int icon, const void* data) const
{
    const int index = icons_ ? comboboxex_insert_item(&static_cast<CComboBoxEx&>(box), -1, icon, to_utf8(text))
                             : box.AddString(text);
    // A negative index means the item was not added, so there is nothing to attach data to.
    if (index >= 0) box.SetItemData(index, reinterpret_cast<DWORD_PTR>(data));
    return index;
}
