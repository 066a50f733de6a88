// The Favourites menu on real popup menus: command ids, where items go, the
// views of one menu bar, the icons drawn for them, and the command routing.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine_harness.h"
#include "foundation/text_conversion.h"
#include "services/favourite_opener.h"
#include "services/favourites_submenu.h"

namespace {

using lines = std::vector<std::string>;

// Command ids of the two fixed items. They lie outside the range from 10000 that the tree's nodes
// use.
constexpr UINT add_to_favourites = 1059;
constexpr UINT manage_favourites = 1060;

// A menu bar whose popup at `position` is a Favourites popup with its three fixed
// items; the other popups are empty.
class menu_bar {
public:
    // Makes position + 1 popups, so that the Favourites popup ends up at index `position`: for 2,
    // two empty popups come before it.
    explicit menu_bar(int position = 0) : bar_(CreateMenu())
    {
        for (int i = 0; i <= position; ++i) {
            HMENU popup = CreatePopupMenu();
            if (i == position) {
                AppendMenuW(popup, MF_STRING, add_to_favourites, L"&Add to Favourites");
                AppendMenuW(popup, MF_STRING, manage_favourites, L"&Manage Favourites...");
                // With the separator the fixed items fill positions 0 to 2, so the first item of
                // the tree belongs at position 3.
                AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
            }
            AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"Popup");
        }
    }
    // DestroyMenu also destroys the popups attached to the bar, so they need no clean-up of their
    // own.
    ~menu_bar() { DestroyMenu(bar_); }
    // A copy would destroy the same menu handle twice.
    menu_bar(const menu_bar&) = delete;
    menu_bar& operator=(const menu_bar&) = delete;

    HMENU get() const { return bar_; }

private:
    HMENU bar_;
};

// Reads an item by position in two calls: the first, without a buffer, yields the text length in
// cch, the second fetches the text. The returned dwTypeData points into `text`, so the caller's
// string must outlive its use.
MENUITEMINFOW item_info(HMENU menu, int position, std::wstring& text)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_SUBMENU | MIIM_BITMAP | MIIM_FTYPE;
    GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info);
    text.assign(info.cch, L'\0');
    info.dwTypeData = text.data();
    // The count passed in includes the terminating null: for "#a" it goes from 2 to 3. The null
    // lands on the string's own terminator.
    ++info.cch;
    GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info);
    return info;
}

// The popup's items as "id text", a separator as "-", the items of a nested
// popup indented by two spaces.
lines items_of(HMENU menu, const std::string& indent = "")
{
    lines items;
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        std::wstring text;
        const MENUITEMINFOW info = item_info(menu, position, text);
        // Tested first, since a separator has no text or submenu worth listing.
        if (info.fType & MFT_SEPARATOR) {
            items.push_back(indent + "-");
            continue;
        }
        // A folder's item carries an id too, so it is listed like a favourite, with its contents
        // following.
        items.push_back(indent + std::to_string(info.wID) + " " + utf16_to_utf8(text));
        if (info.hSubMenu)
            for (const std::string& inner : items_of(info.hSubMenu, indent + "  ")) items.push_back(inner);
    }
    return items;
}

// In the format of items_of, so these must match the ids and texts that menu_bar appends.
const lines fixed_items = {"1059 &Add to Favourites", "1060 &Manage Favourites...", "-"};

lines with_fixed(const lines& tree)
{
    lines all = fixed_items;
    all.insert(all.end(), tree.begin(), tree.end());
    return all;
}

// A change made through `list` reaches `model`, which gives the node an id, and then `view`, which
// alters the real popup in `bar`. The tests therefore change the list and read the menu back. The
// order of the members matters: each is built from those above it, and destruction runs the other
// way, so the view goes before its bar and model.
class favourites_menu_test : public testing::Test {
protected:
    favourite_entry& favourite(favourite_folder& into, const std::string& channel)
    {
        return list.add_favourite(into, {"Net", "*"}, "Ann", channel, 0);
    }
    favourite_entry& favourite(const std::string& channel) { return favourite(list.root(), channel); }

    // Looks up the model's id map backwards, by node address. 0 means that the node has no id.
    std::uint32_t id_of(const favourite_node& node) const
    {
        for (const auto& [id, shown] : model.items())
            if (shown == &node) return id;
        return 0;
    }

    // Gives a folder's popup in the fixture's view. For a favourite, or a node not shown, the
    // result is null.
    HMENU popup_of(const favourite_node& node) const
    {
        return find_popup(view.popup(), &node);
    }

    // Searches depth first for the item whose data is the node's address. A nested search that
    // finds nothing returns null, and the loop then goes on with the next item.
    static HMENU find_popup(HMENU menu, const favourite_node* node)
    {
        for (int position = 0; position < GetMenuItemCount(menu); ++position) {
            std::wstring text;
            const MENUITEMINFOW info = item_info(menu, position, text);
            if (info.dwItemData == reinterpret_cast<ULONG_PTR>(node)) return info.hSubMenu;
            if (info.hSubMenu)
                if (HMENU inner = find_popup(info.hSubMenu, node)) return inner;
        }
        return nullptr;
    }

    const std::string no_data_folder;  // nothing is written
    stored_files files{no_data_folder};
    identity_list identities;
    favourite_list list{identities, files};
    favourites_menu model{list};
    menu_bar bar;
    favourites_submenu view{model, bar.get(), 0};
};

TEST_F(favourites_menu_test, AnEmptyTreeShowsOnlyTheFixedItems)
{
    EXPECT_EQ(items_of(view.popup()), fixed_items);
    favourite("#a");
    // Removing the root empties it but keeps the root itself: other tests go on adding to it
    // afterwards.
    list.remove_folder(list.root());
    EXPECT_EQ(items_of(view.popup()), fixed_items);
    EXPECT_TRUE(model.items().empty());
}

// With 10000 to 10002 in use, removing 10001 leaves a gap that the next node fills. Removing 10000
// makes 10001 the smallest, and the search goes up from there: 10002 is taken, so the new node
// gets 10003.
TEST_F(favourites_menu_test, ANewNodeTakesTheFirstGapAboveTheSmallestId)
{
    const struct {
        const char* what;
        int removed;  // of the three first favourites; -1 none
        std::uint32_t next;
    } cases[] = {
        {"none removed", -1, 10003},
        {"the first: no gap below the smallest is taken", 0, 10003},
        {"the middle", 1, 10001},
        {"the last", 2, 10002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an empty tree, so that numbering begins at 10000 again.
        list.remove_folder(list.root());
        ASSERT_TRUE(model.items().empty());
        std::vector<favourite_entry*> first = {&favourite("#0"), &favourite("#1"), &favourite("#2")};
        EXPECT_EQ(id_of(*first[0]), 10000u);
        EXPECT_EQ(id_of(*first[2]), 10002u);
        if (c.removed >= 0) list.remove_favourite(*first[static_cast<std::size_t>(c.removed)]);
        EXPECT_EQ(id_of(favourite("#new")), c.next);
        EXPECT_EQ(model.find(c.next)->name(), "#new");
    }
    EXPECT_EQ(model.find(9999), nullptr);
}

TEST_F(favourites_menu_test, ItemsGoWhereTheirNodesAre)
{
    favourite_entry& a = favourite("#a");
    EXPECT_EQ(items_of(view.popup()), with_fixed({"10000 #a"})) << "the first root item at position 3";
    favourite_folder& folder = list.add_folder(list.root(), "Folder");
    favourite(folder, "#b");
    favourite(folder, "#c");
    // Menus take a single "&" as the mark of an access key, so the name must reach the menu with
    // it doubled.
    favourite("#d&e");
    EXPECT_EQ(items_of(view.popup()),
              with_fixed({"10000 #a", "10001 Folder", "  10002 #b", "  10003 #c", "10004 #d&&e"}));

    // A moved node gives up its id and is numbered like a new one. With 10001 to 10004 still in
    // use, #a comes back as 10005.
    list.move(a, &folder, false);
    EXPECT_EQ(items_of(view.popup()),
              with_fixed({"10001 Folder", "  10005 #a", "  10002 #b", "  10003 #c", "10004 #d&&e"}))
        << "first in a folder: position 0 of its popup; 10000 below the smallest id is not taken again";

    std::wstring text;
    const MENUITEMINFOW item = item_info(popup_of(folder), 0, text);
    // The item data holds the node's address, which is how drawing and find_popup get from an item
    // to its node.
    EXPECT_EQ(item.dwItemData, reinterpret_cast<ULONG_PTR>(folder.children().front().get()));
    // With this value Windows asks the menu's owner to measure and draw the bitmap, while the text
    // stays an ordinary menu string.
    EXPECT_EQ(item.hbmpItem, HBMMENU_CALLBACK);
    EXPECT_EQ(item.hSubMenu, nullptr);
}

TEST_F(favourites_menu_test, RenamingAFolderMakesItsPopupAfresh)
{
    favourite("#a");
    favourite_folder& folder = list.add_folder(list.root(), "Old");
    favourite_folder& inner = list.add_folder(folder, "Inner");
    favourite(inner, "#b");
    favourite(folder, "#c");
    favourite("#d");
    // Kept from before the renaming, because popup_of would afterwards find the new popup.
    const HMENU old_popup = popup_of(folder);
    ASSERT_TRUE(IsMenu(old_popup));

    list.rename_folder(folder, "New");
    // The replaced popup must be destroyed too, not merely detached from its item. The folder's
    // contents reappear in the new popup under their old ids.
    EXPECT_FALSE(IsMenu(old_popup));
    EXPECT_EQ(items_of(view.popup()),
              with_fixed({"10000 #a", "10001 New", "  10002 Inner", "    10003 #b", "  10004 #c", "10005 #d"}));
    EXPECT_EQ(model.items().size(), 6u) << "each node keeps exactly one id";
}

TEST_F(favourites_menu_test, RemovingAFolderDestroysItsPopup)
{
    favourite_folder& folder = list.add_folder(list.root(), "Folder");
    favourite(list.add_folder(folder, "Inner"), "#a");
    favourite("#b");
    // Both handles are read while the folder is still shown, since popup_of searches the live
    // menu.
    const HMENU popup = popup_of(folder);
    const HMENU inner_popup = popup_of(*folder.children().front());
    list.remove_folder(folder);
    EXPECT_FALSE(IsMenu(popup));
    EXPECT_FALSE(IsMenu(inner_popup));
    // Folder, Inner and #a had 10000 to 10002. #b keeps 10003, as removing others never renumbers
    // a node.
    EXPECT_EQ(items_of(view.popup()), with_fixed({"10003 #b"}));
    EXPECT_EQ(model.items().size(), 1u);
}

TEST_F(favourites_menu_test, ALateViewShowsTheWholeTree)
{
    favourite("#a");
    favourite(list.add_folder(list.root(), "Folder"), "#b");
    favourite("#c");
    menu_bar other(2);
    // This view is built after the nodes, so no notice of their adding can reach it: it must read
    // the tree when constructed. It shows the model's ids, so a command means the same node in
    // either menu.
    favourites_submenu late(model, other.get(), 2);
    EXPECT_EQ(items_of(late.popup()), with_fixed({"10000 #a", "10001 Folder", "  10002 #b", "10003 #c"}));
    EXPECT_EQ(items_of(late.popup()), items_of(view.popup()));
}

TEST_F(favourites_menu_test, FramesSharingAMenuBarShareOneView)
{
    favourite("#a");
    menu_bar shared(1);
    favourites_submenu& first = model.attach_favourites_submenu(shared.get(), 1);
    // The second call for the same bar must return the existing view. Two views on one popup would
    // each insert #b, and it would appear twice.
    favourites_submenu& second = model.attach_favourites_submenu(shared.get(), 1);
    EXPECT_EQ(&first, &second);
    favourite("#b");
    EXPECT_EQ(items_of(GetSubMenu(shared.get(), 1)), with_fixed({"10000 #a", "10001 #b"}));
}

TEST_F(favourites_menu_test, RebuildingShowsTheTreeAsItIsNow)
{
    favourite("#a");
    favourite(list.add_folder(list.root(), "Folder"), "#b");
    // As loading does: the tree is replaced without a word.
    list.discard_all();
    // Added to the folder directly and not through the list, so nothing tells the model. Until
    // rebuild() runs, the menu still shows the old tree.
    list.root().add_favourite({"Net", "*"}, "Ann", "#loaded", 0);
    model.rebuild();
    // Rebuilding hands out the ids afresh, so the loaded favourite starts at 10000.
    EXPECT_EQ(items_of(view.popup()), with_fixed({"10000 #loaded"}));
    ASSERT_EQ(model.items().size(), 1u);
    EXPECT_EQ(model.find(10000), list.root().children().front().get());
}

// A strip of 14 icons of 4 x 3 pixels: icon 0 red, icon 1 blue, the rest green,
// each with its first column transparent; and its mask, white where transparent.
class icon_strip {
public:
    static constexpr int icon_width = 4;
    static constexpr int height = 3;
    static constexpr int width = icon_width * favourite_icon_strip_count;

    // Fills both bitmaps in one pass. A transparent pixel is black in the strip and 1 in the mask;
    // an opaque one has its colour and a 0. At x 9, for instance, icon 2 shows its column 1, which
    // is opaque green.
    icon_strip()
    {
        std::uint32_t* pixels = nullptr;
        strip_ = dib(width, height, pixels);
        // CreateBitmap expects rows padded to 16 bits, so the 7 bytes of 56 pixels take up 8.
        std::vector<BYTE> mask_bits(8 * height, 0);  // rows of 56 bits, padded to 64
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int icon = x / icon_width;
                const bool transparent = x % icon_width == 0;
                const std::uint32_t colour = icon == 0 ? 0xFF0000 : icon == 1 ? 0x0000FF : 0x00FF00;
                pixels[y * width + x] = transparent ? 0 : colour;
                // The leftmost pixel is the highest bit of its byte: x 12 sets 0x08 in byte 1 of
                // its row.
                if (transparent) mask_bits[static_cast<std::size_t>(y * 8 + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
            }
        }
        // The bits are copied into the bitmap, so the vector may go at the end of the constructor.
        mask_ = CreateBitmap(width, height, 1, 1, mask_bits.data());
    }
    ~icon_strip()
    {
        DeleteObject(strip_);
        DeleteObject(mask_);
    }
    // Two copies would delete the same bitmaps twice.
    icon_strip(const icon_strip&) = delete;
    icon_strip& operator=(const icon_strip&) = delete;

    // A top-down 32-bit DIB section; pixels 0x00RRGGBB.
    static HBITMAP dib(int w, int h, std::uint32_t*& pixels)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        // A negative height puts the top row first in memory, which lets pixels[y * w + x] address
        // the picture directly. Rows of 32-bit pixels need no padding.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        // The pixel memory belongs to the bitmap and is valid only until DeleteObject.
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<std::uint32_t*>(bits);
        return bitmap;
    }

    HBITMAP strip() const { return strip_; }
    HBITMAP mask() const { return mask_; }

private:
    HBITMAP strip_;
    HBITMAP mask_;
};

TEST_F(favourites_menu_test, ItemsAreAsHighAsTheStripAndDrawTheirNodesIcon)
{
    const icon_strip icons;
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    favourites_menu_measure_item(measure, icons.strip());
    EXPECT_EQ(measure.itemWidth, 2u);
    EXPECT_EQ(measure.itemHeight, 3u);

    constexpr int target_width = 12;
    constexpr int target_height = 10;
    // Marks the pixels that drawing must leave alone; it is none of the icons' colours.
    constexpr std::uint32_t grey = 0x808080;
    std::uint32_t* pixels = nullptr;
    HBITMAP target = icon_strip::dib(target_width, target_height, pixels);
    HDC dc = CreateCompatibleDC(nullptr);
    // The old bitmap is kept because the target has to be selected out of the device context
    // before it can be deleted.
    HGDIOBJ previous = SelectObject(dc, target);

    favourite_folder& folder = list.add_folder(list.root(), "Folder");
    favourite_entry& entry = favourite("#a");
    const struct {
        const char* what;
        // Typed as the base class, so that the address put into itemData is that of a
        // favourite_node for folders and favourites alike.
        const favourite_node* node;
        std::uint32_t colour;
    } cases[] = {{"a folder: icon 0", &folder, 0xFF0000}, {"a favourite: icon 1", &entry, 0x0000FF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(pixels, pixels + target_width * target_height, grey);
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_MENU;
        draw.hDC = dc;
        // Rows 5 to 7, as high as an icon. The rectangle is wider than the target, which clips it.
        draw.rcItem = {0, 5, 30, 8};
        draw.itemData = reinterpret_cast<ULONG_PTR>(c.node);
        favourites_menu_draw_item(draw, icons.strip(), icons.mask());
        // GDI may batch its calls. Without the flush, the pixels could be read before the drawing
        // has reached them.
        GdiFlush();
        for (int y = 0; y < target_height; ++y) {
            for (int x = 0; x < target_width; ++x) {
                // The icon's columns 1 to 3 land at x 2 to 4 on the item's three rows.
                const bool opaque = y >= 5 && y < 8 && x >= 2 && x <= 4;
                // The highest byte of a 32-bit BI_RGB pixel has no meaning, so it is masked off.
                EXPECT_EQ(pixels[y * target_width + x] & 0xFFFFFF, opaque ? c.colour : grey) << x << "," << y;
            }
        }
    }
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(target);
}

// No value means the command is not a favourite's and belongs to someone else. Otherwise the
// answer is given here, for ids from 10000 to 20000 inclusive.
TEST_F(favourites_menu_test, CommandsOfTheRangeAreAnsweredHere)
{
    using engine_test::make_identity;
    using engine_test::make_server;
    engine_test::test_core core;
    core.identities.add(make_identity("Ann", "Ann", "ann@example.org", false));
    core.server_entries = {make_server("Net", "Main", "irc.test", 6667)};
    favourite_opener opener(core.random, core.manager, core.identities, core.server_entries);
    favourite("#a");
    list.add_folder(list.root(), "Folder");

    // Update and handler queries go by the range alone, so 20000 gets true although no node has
    // it. A command needs a favourite behind the id: here 10000 is #a and 10001 the folder.
    const struct {
        std::uint32_t id;
        favourite_command_query query;
        std::optional<bool> answer;
    } cases[] = {
        {9999, favourite_command_query::update, std::nullopt},
        {10000, favourite_command_query::update, true},
        {20000, favourite_command_query::update, true},
        {20001, favourite_command_query::update, std::nullopt},
        {20000, favourite_command_query::handler, true},
        {20001, favourite_command_query::handler, std::nullopt},
        {10002, favourite_command_query::command, false},  // in the range, not in use
        {10001, favourite_command_query::command, false},  // a folder opens nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(route_favourite_command(model, opener, c.id, c.query), c.answer);
    }
    EXPECT_TRUE(core.fake.attempts.empty()) << "nothing was opened yet";

    // Kept out of the table because it really opens #a: Ann is known to the core, and "*" in Net
    // can only mean Main.
    EXPECT_EQ(route_favourite_command(model, opener, 10000, favourite_command_query::command), true);
    EXPECT_EQ(core.fake.attempts, (std::vector<std::string>{"irc.test:6667"}));
    EXPECT_EQ(opener.pending().size(), 1u);
}

}  // namespace
