#pragma once
// WM_MEASUREITEM and WM_DRAWITEM of a frame whose menu bar has a Favourites
// popup: the popup's items are owner-drawn menu items (control id 0), drawn
// with the application's icon strip. Every frame kind answers them the same way.

#include <windows.h>

// True when the message was a menu item's and has been answered.
bool measure_favourites_menu_item(WPARAM control_id, MEASUREITEMSTRUCT& measure);
bool draw_favourites_menu_item(WPARAM control_id, const DRAWITEMSTRUCT& draw);
