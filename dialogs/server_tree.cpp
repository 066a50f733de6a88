/*
 * Shows the server list as a two-level tree, groups above their servers, and finds the server
 * behind a tree item. Each server item stores the address of its entry in the caller's list, so
 * the tree must be refilled once entries move or go away. Group items store zero, which the
 * lookups return as null.
 */
#include "dialogs/server_tree.h"

#include <map>
#include <string>

#include "appearance/image_lists.h"
#include "framework/cstring_text.h"
#include "framework/tree_ctrl.h"

namespace {

// The wait cursor while it lives; the previous cursor afterwards.
class wait_cursor {
public:
    wait_cursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~wait_cursor() { SetCursor(previous_); }
    wait_cursor(const wait_cursor&) = delete;
    wait_cursor& operator=(const wait_cursor&) = delete;

private:
    HCURSOR previous_;
};

void select_at_top(const CTreeCtrl& tree, HTREEITEM item)
{
    tree.SelectItem(item);
    tree.SelectSetFirstVisible(item);
}

}  // namespace

void fill_server_tree(CTreeCtrl& tree, server_list& servers, const server_id& select)
{
    const wait_cursor waiting;
    // Hidden while it is emptied and refilled, so the intermediate states are not drawn.
    tree.ShowWindow(SW_HIDE);
    tree.DeleteAllItems();

    // Groups compare byte for byte: "Net" and "net" are two groups.
    std::map<std::string, HTREEITEM> groups;
    HTREEITEM chosen = nullptr;
    for (server& entry : servers) {
        // The map only finds a group's item again; on screen, groups stand in order of first
        // appearance, since each is appended last.
        auto [group, added] = groups.try_emplace(entry.server_group, nullptr);
        if (added) {
            group->second = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                                            to_cstring(entry.server_group), icon_folder, icon_folder, 0, 0, 0,
                                            TVI_ROOT, TVI_LAST);
            // The first group is selected provisionally and stays so if no server matches.
            if (groups.size() == 1) select_at_top(tree, group->second);
        }
        const HTREEITEM item = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                                               to_cstring(entry.server_name), icon_server, icon_server, 0, 0,
                                               reinterpret_cast<LPARAM>(&entry), group->second, TVI_LAST);
        // If several entries match, the last one wins; an empty group in select matches nothing.
        if (!select.server_group.empty() && entry.server_group == select.server_group &&
            entry.server_name == select.server_name)
            chosen = item;
    }

    tree.Expand(TVI_ROOT, TVE_COLLAPSE);
    // Done after the collapse, since selecting a child of a collapsed group expands that group
    // again.
    if (chosen) select_at_top(tree, chosen);
    tree.ShowWindow(SW_SHOW);
}

server* server_of(const CTreeCtrl& tree, HTREEITEM item)
{
    // Null comes back both for no item and for a group.
    return item ? reinterpret_cast<server*>(tree.GetItemData(item)) : nullptr;
}

server* selected_server(const CTreeCtrl& tree)
{
    return server_of(tree, tree.GetSelectedItem());
}
