/*
 * Filters owner-draw requests, passing on only menu items, and only once the application has its
 * image lists.
 */
#include "app/favourites_menu_drawing.h"

#include "app/quillmere_app.h"
#include "services/favourites_submenu.h"

bool measure_favourites_menu_item(WPARAM control_id, MEASUREITEMSTRUCT& measure)
{
    const ::image_lists* images = get_app()->image_lists.get();
    // False leaves the structure untouched, so the calling frame can still give the message its
    // default handling.
    if (control_id != 0 || measure.CtlType != ODT_MENU || !images) return false;
    favourites_menu_measure_item(measure, images->icon_bitmap());
    return true;
}

bool draw_favourites_menu_item(WPARAM control_id, const DRAWITEMSTRUCT& draw)
{
    const ::image_lists* images = get_app()->image_lists.get();
    if (control_id != 0 || draw.CtlType != ODT_MENU || !images) return false;
    favourites_menu_draw_item(draw, images->icon_bitmap(), images->mask_bitmap());
    return true;
}
