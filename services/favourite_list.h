#pragma once
// The user's favourites and favorites.xml. Every operation rewrites the file
// once (inside an action of the stored files, when that action ends) and tells
// the observers (the Favourites menu, the favourite dialogs), one event per
// node. Favourites follow their identity's nick when it is renamed and go when
// it is removed. An action that does not reach the file takes the tree back to
// what the file holds: every node out, then the file's nodes in, as if moved.

#include <cstdint>
#include <string>

#include "foundation/observable.h"
#include "foundation/stored_files.h"
#include "foundation/xml/list_file_loader.h"
#include "model/identity_list.h"
#include "services/favourite_tree.h"

class favourite_list_observer {
public:
    // A new node, or a moved one, announced once for its whole subtree.
    virtual void added(favourite_node&) {}
    virtual void modified(favourite_node&) {}
    // The node has left the tree; it is still readable and its parent() still
    // names the folder it left until the call returns.
    virtual void removed(favourite_node&) {}

protected:
    ~favourite_list_observer() = default;
};

class favourite_list final : public observable<favourite_list_observer>,
                             private identity_list_observer,
                             private file_content {
public:
    enum event : int { added_event = 0, modified_event = 1, removed_event = 2 };

    // files are the client core's, whose data folder the application sets after
    // building the list; while it is empty nothing is written.
    favourite_list(identity_list& identities, stored_files& files);
    favourite_list(const favourite_list&) = delete;
    favourite_list& operator=(const favourite_list&) = delete;
    ~favourite_list() override;

    void notify_observer(favourite_list_observer* o, int event, std::uintptr_t first, std::uintptr_t second) override;

    favourite_folder& root() { return root_; }
    const favourite_folder& root() const { return root_; }
    const std::string& data_folder() const { return files_->folder(); }
    // Whether the node is the root or below it.
    bool contains(const favourite_node& node) const;

    // Each appends at the end of the folder. These four change a node outside
    // the tree (one a dialog kept after it was removed) without a write or an event.
    favourite_folder& add_folder(favourite_folder& into, const std::string& name);
    favourite_entry& add_favourite(favourite_folder& into, const server_id& server, const std::string& nick_name,
                                   const std::string& channel, std::int32_t type);
    void rename_folder(favourite_folder& folder, const std::string& name);
    void modify_favourite(favourite_entry& favourite, const server_id& server, const std::string& nick_name,
                          const std::string& channel, std::int32_t type);
    // Removes the folder's subtree depth first, each node before its folder, with
    // an event per node and one write; the root itself stays and is returned, any
    // other folder goes too (null).
    favourite_folder* remove_folder(favourite_folder& folder);
    void remove_favourite(favourite_entry& favourite);
    // Moves the node with its subtree: onto a folder with after false, to the top
    // inside it; else right behind the target in the target's folder (onto the
    // root, always to the top of the root). A null target, the root as node, and
    // a target that is the node or below it change nothing. The removal is
    // announced node by node, the file is written once, then the new place is
    // announced once for the moved copy.
    void move(favourite_node& node, favourite_node* target, bool after);

    // For the loader: empties the tree without writing or telling anyone.
    void discard_all() { root_.children_.clear(); }

private:
    void changed(identity& now, const identity& before) override;
    void removed(identity& gone) override;

    void remember_stored() override;
    void restore_stored() override;

    void save();
    void announce(event e, favourite_node& node);
    // Writes the file and announces the change when the node is in the tree.
    void commit(event e, favourite_node& node);
    void remove_node(favourite_node& node, bool save_file);
    void remove_subtree(favourite_folder& folder, bool save_each);
    void remove_identity(favourite_folder& folder, const std::string& nick);

    identity_list* identities_;
    stored_files* files_;
    favourite_folder root_;
    counted_ptr<favourite_node> stored_;  // a copy of the root as its file holds it
};

// Reads data folder + favorites.xml into the emptied list; nobody is told. A
// damaged file asks the question: yes keeps the file as favorites.xml.damaged
// and leaves an empty list and file, no keeps what could be read.
list_load_result load_favourites(favourite_list& list, const question_callback& ask, unsigned question);
// Rewrites the file whole; false when it was not written (no data folder among
// the reasons), the old file then stays.
bool save_favourites(const favourite_list& list);
