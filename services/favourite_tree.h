#pragma once
// The favourites: a tree of folders and channel shortcuts in the user's order.
// A folder owns its children through counted pointers, so a node taken out of
// the tree lives on while someone still holds it. Only the favourite list
// changes the tree once it is loaded; every child's parent() names the folder
// that holds it, and a node taken out has none once its removal was announced.

#include <cstdint>
#include <list>
#include <string>
#include <utility>

#include "foundation/counted_ptr.h"
#include "foundation/xml/xml_document.h"
#include "irc/server_list.h"

class favourite_folder;
class favourite_list;

class favourite_node {
public:
    // The kinds; a kind is also the node's icon in the Favourites menu.
    static constexpr std::int32_t folder_kind = 0;
    static constexpr std::int32_t favourite_kind = 1;

    virtual ~favourite_node() = default;
    favourite_node& operator=(const favourite_node&) = delete;

    // The folder's name, or the favourite's channel.
    virtual const std::string& name() const = 0;
    // A copy of the node (of a folder with its whole subtree) outside any tree.
    virtual counted_ptr<favourite_node> clone() const = 0;

    std::int32_t kind() const { return kind_; }
    bool is_folder() const { return kind_ == folder_kind; }
    favourite_folder* parent() const { return parent_; }

protected:
    explicit favourite_node(std::int32_t kind) : kind_(kind) {}
    // A copy belongs to no folder.
    favourite_node(const favourite_node& other) : kind_(other.kind_) {}

private:
    friend class favourite_folder;
    friend class favourite_list;

    favourite_folder* parent_ = nullptr;
    std::int32_t kind_;
};

// A channel shortcut: the channel to join, with which identity and where.
class favourite_entry final : public favourite_node {
public:
    favourite_entry() : favourite_node(favourite_kind) {}
    favourite_entry(const server_id& server, std::string nick, std::string channel_name, std::int32_t entry_type);
    favourite_entry(const favourite_entry& other) = default;

    const std::string& name() const override { return channel; }
    counted_ptr<favourite_node> clone() const override;
    server_id server() const { return {server_group, server_name}; }

    std::string server_group;
    std::string server_name;  // "*": any server of the group
    std::string nick_name;    // the identity's nick, compared exactly
    std::string channel;
    // Kept as read; new favourites get 0. Orders waiting requests last.
    std::int32_t type = 0;
};

class favourite_folder final : public favourite_node {
public:
    using child_list = std::list<counted_ptr<favourite_node>>;

    explicit favourite_folder(std::string folder_name = {}) : favourite_node(folder_kind), name_(std::move(folder_name)) {}
    favourite_folder(const favourite_folder&) = delete;

    const std::string& name() const override { return name_; }
    counted_ptr<favourite_node> clone() const override;
    const child_list& children() const { return children_; }

    // For loaders: append a new node at the end, without saving or telling anyone.
    favourite_folder& add_folder(const std::string& folder_name);
    favourite_entry& add_favourite(const server_id& server, const std::string& nick, const std::string& channel,
                                   std::int32_t type);

private:
    friend class favourite_list;

    // Takes the node in at `position` as one of this folder's children.
    favourite_node& adopt(child_list::iterator position, counted_ptr<favourite_node> node);
    child_list::iterator find(const favourite_node& child);

    std::string name_;
    child_list children_;
};

// Whether the two trees hold the same folders and favourites, field for field,
// in the same order.
bool same_tree(const favourite_folder& a, const favourite_folder& b);

inline constexpr const char* favourites_file_name = "favorites.xml";

// The file form: root "favorites"; "folder" with an optional "name"; "favorite"
// with "server_group", "server_name", "nick_name", "name" (the channel) and "type".
xml_document favourites_document(const favourite_folder& root);
// Appends what the element holds to the folder, skipping unknown elements; the
// element's own name and attributes do not matter.
void read_favourites(const xml_element& element, favourite_folder& folder);
