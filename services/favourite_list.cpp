/*
 * Keeps a tree of favourite folders and entries in step with its file, its observers and the
 * identities its entries name. An edit changes the tree first, then saves, then announces;
 * additions and modifications do so through commit, removals through remove_node. A save that
 * fails can put the tree back to its stored copy, and observers can alter it during an
 * announcement. Code that goes on after either therefore holds its nodes by counted_ptr and asks
 * contains() again.
 */
#include "services/favourite_list.h"

#include <vector>

#include "foundation/xml/xml_file.h"

// Both objects are kept by pointer and used again in the destructor, so they must outlive the
// list.
favourite_list::favourite_list(identity_list& identities, stored_files& files)
    : identities_(&identities), files_(&files)
{
    identities_->add_observer(this);
    files_->attach(favourites_file_name, *this);
}

favourite_list::~favourite_list()
{
    files_->detach(favourites_file_name);
    identities_->remove_observer(this);
}

void favourite_list::notify_observer(favourite_list_observer* o, int event, std::uintptr_t first, std::uintptr_t)
{
    // The word is the node's address, as packed by announce.
    auto& node = *reinterpret_cast<favourite_node*>(first);
    switch (event) {
    case added_event: o->added(node); break;
    case modified_event: o->modified(node); break;
    case removed_event: o->removed(node); break;
    default: break;
    }
}

// Climbs to the topmost ancestor. A removed node has its parent cleared and so ends at itself, or
// at the removed folder above it; the root counts as contained.
bool favourite_list::contains(const favourite_node& node) const
{
    const favourite_node* top = &node;
    while (top->parent()) top = top->parent();
    return top == &root_;
}

favourite_folder& favourite_list::add_folder(favourite_folder& into, const std::string& name)
{
    favourite_folder& folder = into.add_folder(name);
    commit(added_event, folder);
    return folder;
}

favourite_entry& favourite_list::add_favourite(favourite_folder& into, const server_id& server,
                                               const std::string& nick_name, const std::string& channel,
                                               std::int32_t type)
{
    favourite_entry& favourite = into.add_favourite(server, nick_name, channel, type);
    commit(added_event, favourite);
    return favourite;
}

void favourite_list::rename_folder(favourite_folder& folder, const std::string& name)
{
    // A folder outside the tree is renamed too, but commit then neither saves nor announces it.
    folder.name_ = name;
    commit(modified_event, folder);
}

void favourite_list::modify_favourite(favourite_entry& favourite, const server_id& server,
                                      const std::string& nick_name, const std::string& channel, std::int32_t type)
{
    favourite.server_group = server.server_group;
    favourite.server_name = server.server_name;
    favourite.nick_name = nick_name;
    favourite.channel = channel;
    favourite.type = type;
    commit(modified_event, favourite);
}

// Given the root, it empties the tree but keeps the root and returns it; otherwise the result is
// null.
favourite_folder* favourite_list::remove_folder(favourite_folder& folder)
{
    if (!contains(folder)) return nullptr;
    const list_changes::change change(files_);
    remove_subtree(folder, true);
    return &folder == &root_ ? &root_ : nullptr;
}

void favourite_list::remove_favourite(favourite_entry& favourite)
{
    remove_node(favourite, true);
}

void favourite_list::move(favourite_node& node, favourite_node* target, bool after)
{
    if (!target || &node == &root_ || !contains(node) || !contains(*target)) return;
    // A node cannot go into or next to itself or anything below it: moving folder A to its own
    // child B would take the target out along with A.
    for (const favourite_node* above = target; above; above = above->parent())
        if (above == &node) return;

    // The target stays alive whatever the removal sets off.
    counted_ptr<favourite_node> target_held;
    if (favourite_folder* folder = target->parent()) target_held = *folder->find(*target);
    // Copied before the removal, which empties a folder from the inside. The tree receives the
    // copy, so references to the old node no longer point into the tree. Observers hear a removal
    // for each old node but one addition, for the top of the copy.
    counted_ptr<favourite_node> moved = node.clone();
    if (node.is_folder())
        remove_subtree(static_cast<favourite_folder&>(node), false);
    else
        remove_node(node, false);

    if (!contains(*target)) {
        // An observer took the target out meanwhile; the moved nodes must not be lost.
        root_.adopt(root_.children_.end(), moved);
    } else if (target->is_folder() && (!after || target == &root_)) {
        // The moved node becomes the first child. The root always takes it inside, having no
        // parent to place it beside.
        auto& folder = static_cast<favourite_folder&>(*target);
        folder.adopt(folder.children_.begin(), moved);
    } else {
        // An entry as target leads here whatever `after` says. With children a, b, c, moving a to
        // b leaves b, c, then inserts behind b: b, a, c.
        favourite_folder& folder = *target->parent();
        folder.adopt(std::next(folder.find(*target)), moved);
    }
    // The removals above did not save, so the whole move is written here in one save.
    commit(added_event, *moved);
}

void favourite_list::changed(identity& now, const identity& before)
{
    // Going back to its file, the tree does not follow the identities'.
    if (identities_->restoring() || now.nick == before.nick) return;
    const list_changes::change change(files_);
    // What could not be read of the file may name the identity.
    files_->involve(favourites_file_name);
    // Matches are gathered before any is changed, because each commit may save and notify, which
    // could alter the folders being walked.
    std::vector<counted_ptr<favourite_node>> named;
    const auto collect = [&](const auto& self, const favourite_folder& folder) -> void {
        for (const auto& child : folder.children()) {
            if (child->is_folder())
                self(self, static_cast<const favourite_folder&>(*child));
            else if (static_cast<const favourite_entry&>(*child).nick_name == before.nick)
                named.push_back(child);
        }
    };
    collect(collect, root_);
    for (const auto& node : named) {
        auto& favourite = static_cast<favourite_entry&>(*node);
        // An earlier commit in this loop may have taken this entry out or given it another nick.
        if (!contains(favourite) || favourite.nick_name != before.nick) continue;
        favourite.nick_name = now.nick;
        commit(modified_event, favourite);
    }
}

void favourite_list::removed(identity& gone)
{
    if (identities_->restoring()) return;
    const list_changes::change change(files_);
    files_->involve(favourites_file_name);
    remove_identity(root_, gone.nick);
}

void favourite_list::remember_stored()
{
    // A separate copy, so later edits to the tree do not reach it.
    stored_ = root_.clone();
}

void favourite_list::restore_stored()
{
    const auto& stored = static_cast<const favourite_folder&>(*stored_);
    // An unchanged tree causes no notifications.
    if (same_tree(root_, stored)) return;
    // Removed without saving, as the aim is to return to what is stored.
    remove_subtree(root_, false);
    // The children are cloned so that stored_ keeps its own nodes. Just the top-level ones are
    // announced; an observer has to walk down a folder itself.
    for (const auto& child : stored.children()) announce(added_event, root_.adopt(root_.children_.end(), child->clone()));
}

void favourite_list::remove_identity(favourite_folder& folder, const std::string& nick)
{
    // A snapshot, since the removals below change the folder's own list and the pointers keep the
    // children alive.
    const std::vector<counted_ptr<favourite_node>> children(folder.children().begin(), folder.children().end());
    for (const auto& child : children) {
        if (child->parent() != &folder) continue;  // taken out meanwhile
        if (child->is_folder()) {
            auto& inner = static_cast<favourite_folder&>(*child);
            remove_identity(inner, nick);
            // A folder with nothing left goes as well, including one that was empty beforehand. If
            // "Work" holds just an entry for this nick, the entry goes first, then "Work". The
            // root is never tested here.
            if (inner.children().empty() && inner.parent() == &folder) remove_subtree(inner, true);
        } else if (static_cast<favourite_entry&>(*child).nick_name == nick) {
            remove_node(*child, true);
        }
    }
}

void favourite_list::save()
{
    files_->save(favourites_file_name, [this](const std::string&) { return save_favourites(*this); });
}

void favourite_list::announce(event e, favourite_node& node)
{
    notify_observers(e, observer_word(&node));
}

void favourite_list::commit(event e, favourite_node& node)
{
    if (!contains(node)) return;
    // A save that does not reach the file takes the tree back to it, without the
    // node, which must outlive the look that tells.
    counted_ptr<favourite_node> held;
    if (favourite_folder* folder = node.parent()) held = *folder->find(node);
    save();
    // A node that the save took back out is not announced as added or modified.
    if (contains(node)) announce(e, node);
}

void favourite_list::remove_node(favourite_node& node, bool save_file)
{
    favourite_folder* folder = node.parent();
    if (!folder) return;
    const auto at = folder->find(node);
    // While a removal is being announced the node still has its parent but is no longer among the
    // children, so a second removal from an observer stops here.
    if (at == folder->children_.end()) return;
    // Keeps the node alive through the erase, the save and the announcement.
    const counted_ptr<favourite_node> held = *at;
    folder->children_.erase(at);
    if (save_file) save();
    announce(removed_event, node);
    // Cleared last, so observers can still ask the node where it was.
    node.parent_ = nullptr;
}

void favourite_list::remove_subtree(favourite_folder& folder, bool save_each)
{
    // Held, so the folder outlives its last child even when an observer lets go of it.
    counted_ptr<favourite_node> held;
    if (favourite_folder* parent = folder.parent()) held = *parent->find(folder);
    // Starts again from the front each time, as observers may change the children in between.
    // Contents go before their folder: F holding a and G, with b in G, is announced as a, b, G, F.
    while (!folder.children_.empty()) {
        const counted_ptr<favourite_node> first = folder.children_.front();
        if (first->is_folder())
            remove_subtree(static_cast<favourite_folder&>(*first), save_each);
        else
            remove_node(*first, save_each);
    }
    if (&folder != &root_) remove_node(folder, save_each);
}

list_load_result load_favourites(favourite_list& list, const question_callback& ask, unsigned question)
{
    // Emptied before the data folder is checked, so without one the list ends up empty rather than
    // keeping earlier nodes.
    list.discard_all();
    if (list.data_folder().empty()) return list_load_result::missing;
    return load_list_file(
        list.data_folder() + favourites_file_name, ask, question,
        [&](const xml_document& document) { read_favourites(document.root, list.root()); },
        [&] { list.discard_all(); }, [&] { return save_favourites(list); });
}

bool save_favourites(const favourite_list& list)
{
    // With no data folder nothing is written, and the caller is told the save failed.
    if (list.data_folder().empty()) return false;
    xml_document document = favourites_document(list.root());
    return save_xml_file(list.data_folder() + favourites_file_name, document);
}
