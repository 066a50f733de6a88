#pragma once
// WM_MEASUREITEM and WM_DRAWITEM of a frame whose menu holds a Favourites
// popup: the popup's items (control id 0) get the program's favourite icons.

#include <windows.h>

// False when the message is about a control: the caller passes it on.
bool measure_favourites_menu_item(WPARAM control_id, LPARAM measure);
bool draw_favourites_menu_item(WPARAM control_id, LPARAM draw);
