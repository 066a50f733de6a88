/*
 * Mirrors a tree of favourites in a Win32 popup menu and paints the icons of its items.
 * Registering as an observer is what feeds the popup; from then on, insertions and removals look
 * up the item they need afresh, by the node address stored as item data, so no table of positions
 * has to be kept in step. A new item is placed relative to its previous sibling or its folder, so
 * those need their items first. Drawing turns the same address back into a node, which must
 * therefore outlive its item.
 */
#include "services/favourites_submenu.h"

#include <cstdlib>
#include <string>

#include "foundation/text_conversion.h"

namespace {

// Where a node's item is: the menu holding it, its position there, and the
// popup it opens.
struct item_place {
    HMENU menu = nullptr;
    UINT position = 0;
    HMENU popup = nullptr;
};

// Searched depth first through every popup below menu, by item data.
std::optional<item_place> find_item(HMENU menu, const favourite_node* node)
{
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA | MIIM_SUBMENU;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) continue;
        // Tested before descending, so the place names the menu that contains the item, not the
        // popup it opens.
        if (info.dwItemData == reinterpret_cast<ULONG_PTR>(node))
            return item_place{menu, static_cast<UINT>(position), info.hSubMenu};
        if (info.hSubMenu)
            if (auto inner = find_item(info.hSubMenu, node)) return inner;
    }
    return std::nullopt;
}

// Null for a folder's first child. The node must have a parent, since its siblings are reached
// through it.
const favourite_node* previous_sibling(const favourite_node& node)
{
    const favourite_node* previous = nullptr;
    for (const auto& child : node.parent()->children()) {
        if (child.get() == &node) return previous;
        previous = child.get();
    }
    return nullptr;
}

// Every "&" doubled, so a channel such as "#a&b" shows as itself, without a mnemonic.
std::wstring menu_text(const std::string& name)
{
    std::wstring text;
    for (const wchar_t c : utf8_to_utf16(name)) {
        // "a&b" becomes "a&&b", which the menu draws with a single ampersand.
        if (c == L'&') text += L'&';
        text += c;
    }
    return text;
}

// A memory device context with a bitmap selected into it, both given back at the end.
class selected_bitmap {
public:
    selected_bitmap(HDC compatible_with, HBITMAP bitmap)
        : dc_(CreateCompatibleDC(compatible_with)), previous_(dc_ ? SelectObject(dc_, bitmap) : nullptr)
    {
    }
    ~selected_bitmap()
    {
        if (!dc_) return;
        // The bitmap has to leave the context before that is deleted: a bitmap can be selected
        // into only one context at a time, and the next draw selects it again.
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    selected_bitmap(const selected_bitmap&) = delete;
    selected_bitmap& operator=(const selected_bitmap&) = delete;

    HDC dc() const { return dc_; }

private:
    // Must stay declared before previous_, whose initialiser uses it; members are initialised in
    // declaration order.
    HDC dc_;
    HGDIOBJ previous_;
};

std::optional<BITMAP> bitmap_size(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || GetObjectW(bitmap, sizeof info, &info) != sizeof info) return std::nullopt;
    // Callers use the height as an extent, so its sign is dropped.
    info.bmHeight = std::abs(info.bmHeight);
    return info;
}

}  // namespace

favourites_submenu::favourites_submenu(favourites_menu& menu, HMENU menu_bar, int position)
    : menu_(&menu), popup_(GetSubMenu(menu_bar, position))
{
    // popup_ is set by now, so the items handed over during registration have somewhere to go.
    menu_->add_observer(this);
}

favourites_submenu::~favourites_submenu()
{
    menu_->remove_observer(this);
}

void favourites_submenu::insert_item(const favourites_menu_item& item)
{
    const favourite_node& node = *item.second;
    if (!popup_ || find_item(popup_, &node)) return;

    HMENU into = popup_;
    UINT position = first_tree_position;
    // Behind a sibling at position 4 the item goes to 5, in the sibling's menu; a first child goes
    // to 0 of its folder's popup. When neither has an item, the default stands: position 3 of the
    // top popup.
    if (const favourite_folder* folder = node.parent()) {
        const favourite_node* previous = previous_sibling(node);
        if (const auto behind = previous ? find_item(popup_, previous) : std::nullopt) {
            into = behind->menu;
            position = behind->position + 1;
        } else if (const auto holder = find_item(popup_, folder); holder && holder->popup) {
            into = holder->popup;
            position = 0;
        }
    }

    // Kept in a variable because dwTypeData points into it until the item is inserted.
    std::wstring text = menu_text(node.name());
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_BITMAP;
    info.wID = item.first;
    info.dwTypeData = text.data();
    info.dwItemData = reinterpret_cast<ULONG_PTR>(&node);
    // Makes Windows ask the menu's owner window to measure and draw the bitmap, while it draws the
    // text itself.
    info.hbmpItem = HBMMENU_CALLBACK;
    if (node.is_folder()) {
        info.fMask |= MIIM_SUBMENU;
        // Starts empty; the children come through insert_item calls of their own.
        info.hSubMenu = CreatePopupMenu();
        if (!info.hSubMenu) return;
    }
    // The new popup belongs to the parent menu only once the insertion succeeds; before that it
    // has to be destroyed here.
    if (!InsertMenuItemW(into, position, TRUE, &info) && info.hSubMenu) DestroyMenu(info.hSubMenu);
}

void favourites_submenu::remove_item(const favourites_menu_item& item)
{
    if (!popup_) return;
    // DeleteMenu destroys the popup the item opens, with everything in it.
    if (const auto place = find_item(popup_, item.second)) DeleteMenu(place->menu, place->position, MF_BYPOSITION);
}

void favourites_menu_measure_item(MEASUREITEMSTRUCT& measure, HBITMAP icon_strip)
{
    const auto strip = bitmap_size(icon_strip);
    measure.itemWidth = 2;
    measure.itemHeight = strip ? static_cast<UINT>(strip->bmHeight) : 0;
}

void favourites_menu_draw_item(const DRAWITEMSTRUCT& draw, HBITMAP icon_strip, HBITMAP icon_mask)
{
    const auto* node = reinterpret_cast<const favourite_node*>(draw.itemData);
    const auto strip = bitmap_size(icon_strip);
    if (!node || !strip || !icon_mask) return;
    // A strip 224 pixels wide gives icons of 16, and kind 1 then starts at x 16.
    const int width = strip->bmWidth / favourite_icon_strip_count;
    const int left = node->kind() * width;

    const selected_bitmap icons(draw.hDC, icon_strip);
    const selected_bitmap mask(draw.hDC, icon_mask);
    if (!icons.dc() || !mask.dc()) return;
    // The mask goes first: AND keeps the background where it is white and blackens it where it is
    // black. OR then adds the icon, which shows unmixed only on the blackened pixels.
    BitBlt(draw.hDC, 1, draw.rcItem.top, width, strip->bmHeight, mask.dc(), left, 0, SRCAND);
    BitBlt(draw.hDC, 1, draw.rcItem.top, width, strip->bmHeight, icons.dc(), left, 0, SRCPAINT);
}
