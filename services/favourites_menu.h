#pragma once
// The Favourites menu: every node of the favourite tree gets a menu command id,
// and every frame's Favourites popup (a favourites_submenu) shows the tree as
// the model announces it. Ids start at 10000; a new node takes the first gap
// above the smallest id in use, else the largest plus one.

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "foundation/counted_ptr.h"
#include "foundation/observable.h"
#include "services/favourite_list.h"

class favourite_opener;
class favourites_submenu;

// A node's menu item: its command id and the node.
using favourites_menu_item = std::pair<const std::uint32_t, favourite_node*>;

class favourites_menu_observer {
public:
    virtual void insert_item(const favourites_menu_item&) {}
    virtual void remove_item(const favourites_menu_item&) {}

protected:
    ~favourites_menu_observer() = default;
};

class favourites_menu final : public observable<favourites_menu_observer>, private favourite_list_observer {
public:
    enum event : int { insert_item_event = 0, remove_item_event = 1 };

    // The command ids the application routes here.
    static constexpr std::uint32_t first_command_id = 10000;
    static constexpr std::uint32_t last_command_id = 20000;

    explicit favourites_menu(favourite_list& list);
    favourites_menu(const favourites_menu&) = delete;
    favourites_menu& operator=(const favourites_menu&) = delete;
    // Ends the attached views, then has every other view remove every item.
    ~favourites_menu();

    // Subscribes the view and shows it the whole tree, each folder before its
    // children.
    void add_observer(favourites_menu_observer* view) override;
    void notify_observer(favourites_menu_observer* o, int event, std::uintptr_t first, std::uintptr_t second) override;

    // Numbers the whole tree afresh; the application calls it after loading,
    // which tells nobody. The views drop what they showed and show the tree again.
    void rebuild();
    // The node of a command id; null when the id is not in use.
    favourite_node* find(std::uint32_t id) const;
    const std::map<std::uint32_t, favourite_node*>& items() const { return items_; }

    // The view of that menu bar's Favourites popup (the submenu at `position`),
    // made on the first call for the handle and kept while the model lives; for
    // the frames that share one menu bar.
    favourites_submenu& attach_favourites_submenu(HMENU menu_bar, int position);

private:
    void added(favourite_node& node) override;
    void modified(favourite_node& node) override;
    void removed(favourite_node& node) override;

    std::uint32_t next_id() const;
    void replay(favourites_menu_observer& view, const favourite_folder& folder);

    favourite_list* list_;
    std::map<std::uint32_t, favourite_node*> items_;
    std::map<HMENU, counted_ptr<favourites_submenu>> attached_;
};

// The application's command routing asks in one of three ways.
enum class favourite_command_query { command, update, handler };

// The answer for a command id: none when it is no favourites id (route it on);
// else whether it is handled. Updates and handler queries of the whole range are
// handled, so the items stay enabled; a command of a favourite's id opens it,
// and any other id of the range is not handled.
std::optional<bool> route_favourite_command(const favourites_menu& menu, favourite_opener& opener, std::uint32_t id,
                                            favourite_command_query query);
