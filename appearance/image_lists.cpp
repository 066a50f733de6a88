/*
 * Cuts one icon strip into five identical image lists and keeps the background of the last three
 * in step with the current theme. The object registers itself with the theme manager, whose
 * notifications then drive the recolouring. A separate function maps a chat target's type and
 * online state to an index in those lists.
 */
#include "appearance/image_lists.h"

#include "framework/module_state.h"
#include "irc/chat_target.h"
#include "res/appearance_ids.h"

namespace {

HBITMAP load_bitmap(unsigned id)
{
    const wchar_t* name = MAKEINTRESOURCEW(id);
    return LoadBitmapW(AfxFindResourceHandle(name, RT_BITMAP), name);
}

} // namespace

image_lists::image_lists(theme_manager& manager)
    : manager_(manager), strip_(load_bitmap(IDB_ICON_STRIP)), mask_(load_bitmap(IDB_ICON_MASK))
{
    BITMAP strip{};
    if (strip_ && GetObjectW(strip_.get(), sizeof strip, &strip) != 0) {
        for (CImageList& list : lists_) {
            // The strip's width sets the icon size: 224 pixels over 14 icons would make each 16
            // wide.
            list.Create(strip.bmWidth / icon_count, strip.bmHeight, ILC_COLOR24 | ILC_MASK, 2, 2);
            list.Add(strip_.get(), mask_.get());
        }
    }
    // Registered last, so that a notification finds the lists already built.
    manager_.add_observer(this);
}

image_lists::~image_lists() { manager_.remove_observer(this); }

void image_lists::theme_changed(const theme& t)
{
    // Themes are told apart by address; a change to one not in use recolours nothing.
    if (&t == &manager_.current_theme()) current_theme_changed(t);
}

void image_lists::current_theme_changed(const theme& t)
{
    for (std::size_t list = 2; list < lists_.size(); ++list) {
        if (lists_[list]) lists_[list].SetBkColor(t.background_colour);
    }
}

icon_index target_icon_index(const chat_target& target, bool force_online)
{
    const bool online = force_online || target.online();
    switch (target.type()) {
    case target_type::channel:
        return online ? icon_channel : icon_channel_offline;
    case target_type::query:
        return online ? icon_user : icon_user_offline;
    default:
        return online ? icon_server : icon_server_offline;
    }
}
