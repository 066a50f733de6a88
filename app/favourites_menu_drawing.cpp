#include "app/favourites_menu_drawing.h"

#include "app/quillmere_app.h"
#include "services/favourites_submenu.h"

bool measure_favourites_menu_item(WPARAM control_id, LPARAM measure)
{
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(measure);
    if (control_id != 0 || !item) return false;
    const ::image_lists* icons = get_app()->image_lists.get();
    favourites_menu_measure_item(*item, icons ? icons->icon_bitmap() : nullptr);
    return true;
}

bool draw_favourites_menu_item(WPARAM control_id, LPARAM draw)
{
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(draw);
    if (control_id != 0 || !item) return false;
    const ::image_lists* icons = get_app()->image_lists.get();
    if (icons) favourites_menu_draw_item(*item, icons->icon_bitmap(), icons->mask_bitmap());
    return true;
}
