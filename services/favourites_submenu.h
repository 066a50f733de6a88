#pragma once
// One menu bar's Favourites popup as a view of the favourites menu: below its
// three fixed items (Add to favourites, Manage favourites, a separator) it holds
// an item per node, a folder's item opening a popup of its children. An item
// carries its node's address as item data and draws its icon itself.

#include <windows.h>

#include <optional>

#include "services/favourites_menu.h"

class favourites_submenu final : public favourites_menu_observer {
public:
    // Items of the tree go below the fixed three.
    static constexpr UINT first_tree_position = 3;

    // The popup is the submenu at `position` of the menu bar; it gets the whole
    // tree at once.
    favourites_submenu(favourites_menu& menu, HMENU menu_bar, int position);
    favourites_submenu(const favourites_submenu&) = delete;
    favourites_submenu& operator=(const favourites_submenu&) = delete;
    // Leaves the items in place.
    ~favourites_submenu();

    HMENU popup() const { return popup_; }

    // Nothing when the node has an item already; else right behind its previous
    // sibling's item, or at the top of its folder's popup, or (in the root) below
    // the fixed items.
    void insert_item(const favourites_menu_item& item) override;
    // Deletes the node's item, with the popup it opens; nothing when there is none.
    void remove_item(const favourites_menu_item& item) override;

private:
    favourites_menu* menu_;
    HMENU popup_;
};

// The icon strip holds this many icons side by side: 0 a folder, 1 a favourite.
inline constexpr int favourite_icon_strip_count = 14;

// WM_MEASUREITEM and WM_DRAWITEM of a Favourites item (control id 0), with the
// application's icon strip and its mask: the item is 2 pixels wide and as high
// as the strip; the node's icon is drawn at x 1 on the item's top, transparent
// where the mask is white.
void favourites_menu_measure_item(MEASUREITEMSTRUCT& measure, HBITMAP icon_strip);
void favourites_menu_draw_item(const DRAWITEMSTRUCT& draw, HBITMAP icon_strip, HBITMAP icon_mask);
