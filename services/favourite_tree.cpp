/*
 * Builds, copies and compares the favourite tree and turns it into XML and back. Children enter a
 * folder through adopt, which sets the parent pointer in the same step, so loading and cloning
 * both yield trees whose links agree. Writing and reading recurse through the folders in child
 * order, which keeps the user's order across a save and a load.
 */
#include "services/favourite_tree.h"

#include <string>

#include "foundation/xml/xml_values.h"

favourite_entry::favourite_entry(const server_id& server, std::string nick, std::string channel_name,
                                 std::int32_t entry_type)
    : favourite_node(favourite_kind),
      server_group(server.server_group),
      server_name(server.server_name),
      nick_name(std::move(nick)),
      channel(std::move(channel_name)),
      type(entry_type)
{
}

counted_ptr<favourite_node> favourite_entry::clone() const
{
    return counted_ptr<favourite_node>(new favourite_entry(*this));
}

counted_ptr<favourite_node> favourite_folder::clone() const
{
    auto* copy = new favourite_folder(name_);
    // Owns the copy from here on, so an exception while a child is cloned frees what was built so
    // far.
    counted_ptr<favourite_node> held(copy);
    // Adopting each clone points its parent at the copy, not at the folder being copied.
    for (const auto& child : children_) copy->adopt(copy->children_.end(), child->clone());
    return held;
}

favourite_folder& favourite_folder::add_folder(const std::string& folder_name)
{
    return static_cast<favourite_folder&>(
        adopt(children_.end(), counted_ptr<favourite_node>(new favourite_folder(folder_name))));
}

favourite_entry& favourite_folder::add_favourite(const server_id& server, const std::string& nick,
                                                 const std::string& channel, std::int32_t type)
{
    return static_cast<favourite_entry&>(
        adopt(children_.end(), counted_ptr<favourite_node>(new favourite_entry(server, nick, channel, type))));
}

// Does not detach the node from an earlier folder: a caller moving a node has to take it out there
// first, or two folders would hold it while parent() names just this one.
favourite_node& favourite_folder::adopt(child_list::iterator position, counted_ptr<favourite_node> node)
{
    node->parent_ = this;
    return **children_.insert(position, std::move(node));
}

// Looks among the direct children by address, so another favourite with equal fields is no match;
// end() means not found and must not be erased.
favourite_folder::child_list::iterator favourite_folder::find(const favourite_node& child)
{
    for (auto at = children_.begin(); at != children_.end(); ++at)
        if (at->get() == &child) return at;
    return children_.end();
}

bool same_tree(const favourite_folder& a, const favourite_folder& b)
{
    if (a.name() != b.name() || a.children().size() != b.children().size()) return false;
    // The sizes are equal by now, so testing left for its end covers right too.
    for (auto left = a.children().begin(), right = b.children().begin(); left != a.children().end(); ++left, ++right) {
        // Checked before the casts below, which choose the type of both nodes from the left one.
        if ((*left)->kind() != (*right)->kind()) return false;
        if ((*left)->is_folder()) {
            if (!same_tree(static_cast<const favourite_folder&>(**left), static_cast<const favourite_folder&>(**right)))
                return false;
            continue;
        }
        const auto& x = static_cast<const favourite_entry&>(**left);
        const auto& y = static_cast<const favourite_entry&>(**right);
        if (x.server_group != y.server_group || x.server_name != y.server_name || x.nick_name != y.nick_name ||
            x.channel != y.channel || x.type != y.type)
            return false;
    }
    return true;
}

namespace {

void write_folder(xml_element& element, const favourite_folder& folder)
{
    if (!folder.name().empty()) element.add_attribute("name", folder.name());
    for (const auto& child : folder.children()) {
        if (child->is_folder()) {
            write_folder(element.add_child("folder"), static_cast<const favourite_folder&>(*child));
            continue;
        }
        const auto& favourite = static_cast<const favourite_entry&>(*child);
        xml_element& written = element.add_child("favorite");
        written.add_attribute("server_group", favourite.server_group);
        written.add_attribute("server_name", favourite.server_name);
        written.add_attribute("nick_name", favourite.nick_name);
        written.add_attribute("name", favourite.channel);
        written.add_attribute("type", std::to_string(favourite.type));
    }
}

}  // namespace

xml_document favourites_document(const favourite_folder& root)
{
    xml_document document;
    document.root.name = "favorites";
    // The root folder becomes the document's root element itself, with no folder element around
    // its children.
    write_folder(document.root, root);
    return document;
}

void read_favourites(const xml_element& element, favourite_folder& folder)
{
    for (const auto& child : element.children) {
        if (child->name == "folder") {
            // The folder joins the tree empty and the recursive call fills it: a folder a with #x
            // inside, then #y, gives a holding #x, followed by #y.
            read_favourites(*child, folder.add_folder(child->attribute("name")));
        } else if (child->name == "favorite") {
            folder.add_favourite({child->attribute("server_group"), child->attribute("server_name")},
                                 child->attribute("nick_name"), child->attribute("name"),
                                 read_decimal_int32(child->attribute("type")));
        }
    }
}
