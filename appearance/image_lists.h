#pragma once
// The program's small icons: one strip of fourteen, in five image lists, one
// for each kind of control, so that each can have its own background. Lists 3
// to 5 are drawn on the current theme's background colour and follow it.

#include <windows.h>
#include <commctrl.h>

#include <array>

#include "appearance/png_bitmap.h"
#include "appearance/theme_manager.h"
#include "framework/gdi_objects.h"

class chat_target;

// The icons, by their index in every list.
enum icon_index : int {
    icon_folder = 0,           // a server group, a favourites folder
    icon_channel = 1,          // a channel online; a favourite
    icon_server = 2,           // a server online
    icon_user = 3,             // a private chat online, an identity, a member without status
    icon_blank = 4,            // fully transparent: the dark phase of a blinking item
    icon_macro = 5,
    icon_channel_offline = 6,
    icon_server_offline = 7,
    icon_user_offline = 8,
    icon_search = 9,           // the root of the connection tree
    icon_globe = 10,
    icon_keyword = 11,
    icon_operator = 12,
    icon_voiced = 13,
};
inline constexpr int icon_count = 14;

class image_lists final : public theme_observer {
public:
    // Loads the strip and its mask from the resource module (else the program),
    // builds the lists and follows the manager's current theme from now on.
    // Without the bitmaps the lists and bitmaps are null.
    explicit image_lists(theme_manager& manager);
    ~image_lists() override;
    image_lists(const image_lists&) = delete;
    image_lists& operator=(const image_lists&) = delete;

    // Member lists, the list-management dialogs and icon combo boxes; no background.
    HIMAGELIST small_icons() const { return lists_[0]; }
    // The tab bar; no background.
    HIMAGELIST tab_icons() const { return lists_[1]; }
    // The connection explorer's tree alone, its tree beside a list view, and that list view.
    HIMAGELIST tree_icons() const { return lists_[2]; }
    HIMAGELIST tree_icons_with_list() const { return lists_[3]; }
    HIMAGELIST list_icons() const { return lists_[4]; }
    // The strip itself and its mask (black where an icon is opaque), still owned here.
    HBITMAP icon_bitmap() const { return strip_.get(); }
    HBITMAP mask_bitmap() const { return mask_.get(); }

    void theme_added(const theme&) override {}
    void theme_changed(const theme& t) override;
    void theme_removed(const theme&) override {}
    void current_theme_changed(const theme& t) override;

private:
    theme_manager& manager_;
    unique_bitmap strip_;
    unique_bitmap mask_;
    std::array<CImageList, 5> lists_;  // destroyed from the last
};

// The icon of a chat window: its kind's, online when it is or when force_online
// asks for it anyway.
icon_index target_icon_index(const chat_target& target, bool force_online);
