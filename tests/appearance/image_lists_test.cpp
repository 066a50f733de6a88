/*
 * Tests the five icon image lists made from a bitmap strip and its mask, the backgrounds they take
 * from the current theme, and the icon chosen for a chat target. The lists are built on a
 * theme_manager and follow its changes, so the tests change the manager and then read the colours
 * back from the lists. Drawing is checked by counting pixels on a red canvas. The language library
 * tests redirect the module state through which the bitmaps are found, and their fixture puts it
 * back.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "appearance/image_lists.h"
#include "framework/module_state.h"
#include "res/appearance_ids.h"
#include "session_fixture.h"
#include "support/dib_canvas.h"

namespace {

constexpr COLORREF red = RGB(255, 0, 0);

// The order matters to the checks by index below: 0 and 1 have no background of their own, 2 to 4
// take the theme's.
std::array<HIMAGELIST, 5> all_lists(const image_lists& lists)
{
    return {lists.small_icons(), lists.tab_icons(), lists.tree_icons(), lists.tree_icons_with_list(),
            lists.list_icons()};
}

std::array<COLORREF, 5> backgrounds(const image_lists& lists)
{
    std::array<COLORREF, 5> colours{};
    const auto handles = all_lists(lists);
    for (std::size_t i = 0; i < handles.size(); ++i) colours[i] = ImageList_GetBkColor(handles[i]);
    return colours;
}

// Works on a copy, because change_theme takes the theme to replace and its new value as two
// separate arguments.
theme with_background(const theme& t, COLORREF colour)
{
    theme changed = t;
    changed.background_colour = colour;
    return changed;
}

// The theme changes before the lists exist, so they must pick up the background while being built
// and not just on a later change.
TEST(image_lists, five_lists_of_fourteen_icons_three_on_the_current_background)
{
    theme_manager manager;
    manager.change_theme(manager.current_theme(), with_background(manager.current_theme(), RGB(1, 2, 3)));
    const image_lists lists(manager);
    for (HIMAGELIST list : all_lists(lists)) {
        ASSERT_TRUE(list);
        EXPECT_EQ(ImageList_GetImageCount(list), icon_count);
        int width = 0;
        int height = 0;
        ImageList_GetIconSize(list, &width, &height);
        EXPECT_EQ(width, 16);
        EXPECT_EQ(height, 16);
    }
    EXPECT_EQ(backgrounds(lists), (std::array<COLORREF, 5>{CLR_NONE, CLR_NONE, RGB(1, 2, 3), RGB(1, 2, 3), RGB(1, 2, 3)}));
}

// Goes through the ways a background can change: an edit to a theme that is not current, a whole
// manager assigned over this one, another theme made current, and an edit to that one.
TEST(image_lists, lists_three_to_five_follow_the_current_theme_only)
{
    theme_manager manager;
    image_lists lists(manager);
    const std::array<COLORREF, 5> white{CLR_NONE, CLR_NONE, RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    ASSERT_EQ(backgrounds(lists), white);

    theme second = manager.current_theme();
    second.name = "Other";
    manager.add_theme(second, false);
    const theme& other = *manager.find_theme(second);
    manager.change_theme(other, with_background(other, RGB(9, 9, 9)));
    // Makes sure the edit took place; otherwise the unchanged lists checked next would prove
    // nothing.
    ASSERT_EQ(other.background_colour, RGB(9, 9, 9));
    EXPECT_EQ(backgrounds(lists), white) << "a theme that is not current changed";

    theme_manager page(manager);  // the options sheet's copy, committed by assignment
    page.change_theme(page.current_theme(), with_background(page.current_theme(), RGB(40, 50, 60)));
    // The lists were built on manager, not on page, and must still follow it after its themes are
    // overwritten.
    manager = page;
    EXPECT_EQ(backgrounds(lists), (std::array<COLORREF, 5>{CLR_NONE, CLR_NONE, RGB(40, 50, 60), RGB(40, 50, 60), RGB(40, 50, 60)}));

    // The copy in second still has the white background it started with, so it serves just to find
    // the theme; the expected colour comes from the manager's own one.
    manager.set_current_theme(second);
    EXPECT_EQ(backgrounds(lists)[4], RGB(9, 9, 9));
    const theme& now_current = manager.current_theme();
    manager.change_theme(now_current, with_background(now_current, RGB(7, 7, 7)));
    EXPECT_EQ(backgrounds(lists)[2], RGB(7, 7, 7));
}

TEST(image_lists, icons_draw_through_their_mask)
{
    theme_manager manager;
    const image_lists lists(manager);

    const dib_canvas blank(16, 16, red);
    ASSERT_TRUE(ImageList_Draw(lists.small_icons(), icon_blank, blank.dc(), 0, 0, ILD_NORMAL));
    EXPECT_EQ(blank.count(red), 256);

    const dib_canvas folder(16, 16, red);
    ASSERT_TRUE(ImageList_Draw(lists.small_icons(), icon_folder, folder.dc(), 0, 0, ILD_NORMAL));
    EXPECT_EQ(folder.at(0, 0), red);
    EXPECT_EQ(folder.at(15, 15), red);
    // Fewer than 156 of the 256 pixels are still red, so the icon painted more than 100 while the
    // two corners stayed transparent.
    EXPECT_LT(folder.count(red), 256 - 100);

    // A list with a background paints it where the icon is transparent.
    const dib_canvas on_theme(16, 16, red);
    ASSERT_TRUE(ImageList_Draw(lists.tree_icons(), icon_folder, on_theme.dc(), 0, 0, ILD_NORMAL));
    EXPECT_EQ(on_theme.at(0, 0), RGB(255, 255, 255));
}

// The header of a bitmap resource of the program.
BITMAPINFOHEADER resource_header(unsigned id)
{
    const HMODULE program = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(id), RT_BITMAP);
    BITMAPINFOHEADER header{};
    // A bitmap resource has no file header and starts right at its BITMAPINFOHEADER. If the
    // resource is not found the header stays zero, and the size checks fail.
    if (found) std::memcpy(&header, LockResource(LoadResource(program, found)), sizeof header);
    return header;
}

TEST(image_lists, the_strip_and_its_mask)
{
    const BITMAPINFOHEADER strip = resource_header(IDB_ICON_STRIP);
    EXPECT_EQ(strip.biWidth, 224);
    EXPECT_EQ(strip.biHeight, 16);
    EXPECT_EQ(strip.biBitCount, 24);
    const BITMAPINFOHEADER mask = resource_header(IDB_ICON_MASK);
    EXPECT_EQ(mask.biWidth, 224);
    EXPECT_EQ(mask.biHeight, 16);
    EXPECT_EQ(mask.biBitCount, 1);

    theme_manager manager;
    const image_lists lists(manager);
    BITMAP loaded{};
    ASSERT_NE(GetObjectW(lists.icon_bitmap(), sizeof loaded, &loaded), 0);
    EXPECT_EQ(loaded.bmWidth, 224);
    ASSERT_NE(GetObjectW(lists.mask_bitmap(), sizeof loaded, &loaded), 0);
    EXPECT_EQ(loaded.bmWidth, 224);
    EXPECT_EQ(loaded.bmBitsPixel, 1);

    // Opaque pixels of each icon, read from the mask.
    const dib_canvas mask_copy(224, 16, red);
    const HDC source = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(source, lists.mask_bitmap());
    // Copying from one bit to colour turns 0 bits into the target's text colour and 1 bits into
    // its background colour, black and white by default. Black therefore marks the opaque pixels.
    BitBlt(mask_copy.dc(), 0, 0, 224, 16, source, 0, 0, SRCCOPY);
    // The mask belongs to the lists, so it is taken out of the device context before that is
    // deleted.
    SelectObject(source, old);
    DeleteDC(source);
    for (int icon = 0; icon < icon_count; ++icon) {
        const int opaque = mask_copy.count(RGB(0, 0, 0), {icon * 16, 0, icon * 16 + 16, 16});
        // Black and white must make up all 256 pixels of the icon's square, which shows that the
        // copy left no red.
        ASSERT_EQ(opaque + mask_copy.count(RGB(255, 255, 255), {icon * 16, 0, icon * 16 + 16, 16}), 256);
        if (icon == icon_blank) {
            EXPECT_EQ(opaque, 0);
        } else {
            EXPECT_TRUE(opaque > 20 && opaque < 256) << "icon " << icon << ": " << opaque << " opaque pixels";
        }
    }
}

// The program's resources come from a language library when it has them.
class language_library : public testing::Test {
protected:
    void SetUp() override
    {
        library_ = LoadLibraryW(L"appearance_test_language.dll");
        ASSERT_TRUE(library_);
        saved_ = fw::current_module_state();
    }
    void TearDown() override
    {
        // Both handles go back before FreeLibrary, or the module state would keep the handle of an
        // unloaded library.
        fw::current_module_state().instance = saved_.instance;
        fw::current_module_state().resources = saved_.resources;
        if (library_) FreeLibrary(library_);
    }

    HMODULE library_ = nullptr;

private:
    fw::module_state saved_;
};

// Just the resource handle points to the library here. The instance is still the program's, and
// the strip and mask must be found there.
TEST_F(language_library, without_the_bitmaps_falls_back_to_the_program)
{
    AfxSetResourceHandle(library_);
    theme_manager manager;
    const image_lists lists(manager);
    EXPECT_TRUE(lists.icon_bitmap());
    EXPECT_TRUE(lists.mask_bitmap());
    EXPECT_EQ(ImageList_GetImageCount(lists.list_icons()), icon_count);
}

// With both handles on the library there is no second place to look. Theme changes must then pass
// over the null lists, and the inner scope destroys them while the manager still lives.
TEST_F(language_library, bitmaps_found_nowhere_leave_everything_null)
{
    fw::current_module_state().instance = library_;
    AfxSetResourceHandle(library_);
    theme_manager manager;
    {
        const image_lists lists(manager);
        EXPECT_FALSE(lists.icon_bitmap());
        EXPECT_FALSE(lists.mask_bitmap());
        for (HIMAGELIST list : all_lists(lists)) EXPECT_FALSE(list);
        manager.change_theme(manager.current_theme(), with_background(manager.current_theme(), red));
        manager.reset();
    }
}

TEST(image_lists, destroyed_lists_hear_nothing_more)
{
    theme_manager manager;
    // A buffer of its own keeps the memory in place after the destructor has run, so it can be
    // overwritten before the manager announces its next change.
    alignas(image_lists) unsigned char storage[sizeof(image_lists)];
    auto* lists = new (storage) image_lists(manager);
    lists->~image_lists();
    std::memset(storage, 0, sizeof storage);  // a call through what is left would fault
    manager.change_theme(manager.current_theme(), with_background(manager.current_theme(), red));
    manager.reset();
    SUCCEED();
}

// A conversation of a kind the icons do not know.
class other_target final : public chat_target {
public:
    // The 7 is the target's type, which the test reads back at its end.
    other_target(client_core_services& core, ::session& owner) : chat_target(core, 7, owner, "other") {}
    bool has_member(const std::string&) const override { return false; }
    hostmask& member(const std::string&) override { return no_member(); }
    const hostmask& member(const std::string&) const override { return no_member_read_only(); }
};

class target_icons : public engine_test::session_fixture {};

// With true as the second argument the online icon comes back even for an offline target; with
// false the icon follows the state. A target of an unknown type shares the server's two icons.
TEST_F(target_icons, by_kind_and_online_state)
{
    session& s = open_registered();
    chat_target& server = *s.get_server_target(false);
    chat_target& chan = joined(s, "#chan");
    chat_target& bob = *s.get_target("Bob", true, false);
    other_target other(core, s);

    const struct {
        chat_target& target;
        icon_index online;
        icon_index offline;
    } cases[] = {
        {server, icon_server, icon_server_offline},
        {chan, icon_channel, icon_channel_offline},
        {bob, icon_user, icon_user_offline},
        {other, icon_server, icon_server_offline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.bare_name());
        c.target.set_online(true);
        EXPECT_EQ(target_icon_index(c.target, false), c.online);
        EXPECT_EQ(target_icon_index(c.target, true), c.online);
        c.target.set_online(false);
        EXPECT_EQ(target_icon_index(c.target, false), c.offline);
        EXPECT_EQ(target_icon_index(c.target, true), c.online);
    }
    EXPECT_EQ(server.type(), target_type::server);
    EXPECT_EQ(other.type(), 7);
}

TEST(appearance_strings, the_loaders_questions_and_the_built_in_theme_name_load)
{
    for (const unsigned id : {IDS_THEMES_FILE_DAMAGED, IDS_APPEARANCES_FILE_DAMAGED, IDS_BUILT_IN_THEME}) {
        wchar_t text[256] = {};
        EXPECT_GT(LoadStringW(GetModuleHandleW(nullptr), id, text, 256), 0) << id;
    }
}

} // namespace
