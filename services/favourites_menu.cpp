/*
 * Gives the nodes below the root command ids and keeps the menu views in step with the favourite
 * list. List events arrive in added, modified and removed, which update items_ and pass items on
 * to the views; a chosen command comes in through route_favourite_command, which looks up the node
 * and hands a favourite to the opener. items_ holds plain pointers, so an entry has to go before
 * its node does.
 */
#include "services/favourites_menu.h"

#include <set>
#include <vector>

#include "services/favourite_opener.h"
#include "services/favourites_submenu.h"

namespace {

void collect_subtree(const favourite_node& node, std::set<const favourite_node*>& nodes)
{
    nodes.insert(&node);
    if (!node.is_folder()) return;
    for (const auto& child : static_cast<const favourite_folder&>(node).children()) collect_subtree(*child, nodes);
}

}  // namespace

favourites_menu::favourites_menu(favourite_list& list) : list_(&list)
{
    list_->add_observer(this);
    rebuild();
}

favourites_menu::~favourites_menu()
{
    // Done first, so no list event reaches a menu that is being emptied.
    list_->remove_observer(this);
    // Attached views leave their items in place, as frames expect of views that end.
    attached_.clear();
    const auto items = items_;
    for (const auto& item : items) notify_observers(remove_item_event, observer_word(&item));
    items_.clear();
}

void favourites_menu::add_observer(favourites_menu_observer* view)
{
    observable::add_observer(view);
    replay(*view, list_->root());
}

// Walks the tree rather than items_, because ids can stop following the tree order once nodes are
// added or gaps reused. Each node's item is found by a linear search for its pointer.
void favourites_menu::replay(favourites_menu_observer& view, const favourite_folder& folder)
{
    for (const auto& child : folder.children()) {
        for (const auto& item : items_) {
            if (item.second != child.get()) continue;
            view.insert_item(item);
            break;
        }
        if (child->is_folder()) replay(view, static_cast<const favourite_folder&>(*child));
    }
}

void favourites_menu::notify_observer(favourites_menu_observer* o, int event, std::uintptr_t first, std::uintptr_t)
{
    const auto& item = *reinterpret_cast<const favourites_menu_item*>(first);
    switch (event) {
    case insert_item_event: o->insert_item(item); break;
    case remove_item_event: o->remove_item(item); break;
    default: break;
    }
}

void favourites_menu::rebuild()
{
    // The tree may have been reloaded under the views: what they show goes first,
    // so no item is left with a node that is gone.
    const auto items = std::exchange(items_, {});
    for (const auto& item : items) notify_observers(remove_item_event, observer_word(&item));
    // With items_ emptied, ids run from 10000 depth first: a first folder gets 10000, its two
    // favourites 10001 and 10002.
    added(list_->root());
}

favourite_node* favourites_menu::find(std::uint32_t id) const
{
    const auto found = items_.find(id);
    return found == items_.end() ? nullptr : found->second;
}

favourites_submenu& favourites_menu::attach_favourites_submenu(HMENU menu_bar, int position)
{
    auto& view = attached_[menu_bar];
    if (!view) view = counted_ptr<favourites_submenu>(new favourites_submenu(*this, menu_bar, position));
    return *view;
}

void favourites_menu::added(favourite_node& node)
{
    if (&node != &list_->root()) {
        const auto placed = items_.emplace(next_id(), &node).first;
        notify_observers(insert_item_event, observer_word(&*placed));
    }
    if (!node.is_folder()) return;
    // Holding copies of the pointers keeps the children alive and the walk valid should a view
    // change the folder meanwhile.
    const std::vector<counted_ptr<favourite_node>> children(static_cast<favourite_folder&>(node).children().begin(),
                                                            static_cast<favourite_folder&>(node).children().end());
    for (const auto& child : children) added(*child);
}

// The whole subtree is renumbered, so an id may differ afterwards: with 10000 to 10002 in use, a
// favourite modified at 10000 comes back as 10003.
void favourites_menu::modified(favourite_node& node)
{
    removed(node);
    added(node);
}

void favourites_menu::removed(favourite_node& node)
{
    auto found = items_.begin();
    while (found != items_.end() && found->second != &node) ++found;
    if (found == items_.end()) return;
    const favourites_menu_item item = *found;
    notify_observers(remove_item_event, observer_word(&item));

    // A modified folder still has its children, so their items go with it, although the views were
    // told of the folder alone.
    std::set<const favourite_node*> below;
    collect_subtree(node, below);
    std::erase_if(items_, [&](const auto& entry) { return below.contains(entry.second); });
}

std::uint32_t favourites_menu::next_id() const
{
    if (items_.empty()) return first_command_id;
    std::uint32_t expected = items_.begin()->first;
    for (const auto& item : items_) {
        // The first mismatch is a gap: 10000, 10001, 10003 gives 10002. Counting starts at the
        // smallest id in use, so a gap below it is not seen.
        if (item.first != expected) return expected;
        ++expected;
    }
    return expected;
}

std::optional<bool> route_favourite_command(const favourites_menu& menu, favourite_opener& opener, std::uint32_t id,
                                            favourite_command_query query)
{
    if (id < favourites_menu::first_command_id || id > favourites_menu::last_command_id) return std::nullopt;
    if (query != favourite_command_query::command) return true;
    const favourite_node* node = menu.find(id);
    // A folder's id, or one not in use, is left unhandled. True below means the favourite was
    // passed on, not that it could be opened.
    if (!node || node->is_folder()) return false;
    opener.open(static_cast<const favourite_entry&>(*node));
    return true;
}
