/*
 * Paints list rows during the list's custom drawing, or declines so that the list draws them
 * itself. Each paint first forgets the row layout; the first row accepted after that measures it,
 * and later rows reuse it shifted to their own top. Images are drawn once into a strip bitmap and
 * copied from there, until the image list or background colour changes.
 */
#include "app/list_row_painter.h"

namespace {

// The list draws a label's text this far inside the label.
constexpr int label_text_padding = 2;
constexpr UINT label_text_format =
    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS;

// A part of a row as LVM_GETITEMRECT gives it; false when the list has no such row.
bool item_rect(HWND list, int index, int part, RECT& rect)
{
    rect = RECT{};
    // LVM_GETITEMRECT reads the wanted part from rect.left before it overwrites the rectangle, so
    // this must precede the send.
    rect.left = part;
    return SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)) != 0;
}

RECT moved_down(RECT rect, int by)
{
    OffsetRect(&rect, 0, by);
    return rect;
}

}  // namespace

LRESULT list_row_painter::begin_paint(HWND list)
{
    // Columns may have been resized or scrolled since the last paint, so the layout holds for one
    // paint only.
    layout_.known = false;
    // The list lays out and draws its rows itself when its text runs from the right.
    if (GetWindowLongPtrW(list, GWL_EXSTYLE) & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING | WS_EX_RIGHT))
        return CDRF_DODEFAULT;
    return CDRF_NOTIFYITEMDRAW;
}

bool list_row_painter::drawn_here(HWND list, const NMLVCUSTOMDRAW& draw, int index)
{
    // The lists it paints use no other states.
    constexpr UINT own_states = LVIS_SELECTED | LVIS_FOCUSED;
    if (draw.nmcd.uItemState & (CDIS_SELECTED | CDIS_FOCUS | CDIS_HOT | CDIS_MARKED)) return false;
    if (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(index), own_states) & own_states) return false;
    // Both the fill and the cached images need a real colour, which these two values are not.
    if (draw.clrTextBk == CLR_NONE || draw.clrTextBk == CLR_DEFAULT) return false;
    return layout_.known || measure(list, index);
}

bool list_row_painter::measure(HWND list, int index)
{
    RECT bounds{};
    RECT icon{};
    RECT label{};
    if (!item_rect(list, index, LVIR_BOUNDS, bounds) || !item_rect(list, index, LVIR_ICON, icon) ||
        !item_rect(list, index, LVIR_LABEL, label))
        return false;
    layout_.known = true;
    // Stored relative to the row's top: an icon at 36 in a row at 34 is kept as 2, and lands at 70
    // in a row at 68.
    layout_.icon = moved_down(icon, -bounds.top);
    layout_.label = moved_down(label, -bounds.top);
    return true;
}

bool list_row_painter::draw_row(HWND list, NMLVCUSTOMDRAW& draw, const row& content)
{
    // The list hands over the row's bounds.
    const RECT& bounds = draw.nmcd.rc;
    const HDC dc = draw.nmcd.hdc;
    const auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    const RECT icon = moved_down(layout_.icon, bounds.top);
    // This comes before any drawing on the row's DC, so a refusal leaves the list a clean start.
    if (images && content.image >= 0 && !cache_image(dc, images, content.image, draw.clrTextBk)) return false;

    const RECT label = moved_down(layout_.label, bounds.top);
    const COLORREF old_background = SetBkColor(dc, draw.clrTextBk);
    const COLORREF old_text = SetTextColor(dc, draw.clrText);
    // With no text, ETO_OPAQUE just fills the label with the background colour.
    ExtTextOutW(dc, label.left, label.top, ETO_OPAQUE, &label, nullptr, 0, nullptr);
    if (images && content.image >= 0) {
        // Centres the image: an icon area from 40 to 60 and a height of 16 give 42.
        const int y = icon.top + (icon.bottom - icon.top - image_size_.cy) / 2;
        BitBlt(dc, icon.left, y, image_size_.cx, image_size_.cy, cache_dc_.get(), content.image * image_size_.cx, 0,
               SRCCOPY);
    }
    RECT text = label;
    text.left += label_text_padding;
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, content.text.c_str(), static_cast<int>(content.text.size()), &text, label_text_format);
    SetBkMode(dc, old_mode);
    SetTextColor(dc, old_text);
    SetBkColor(dc, old_background);
    ++rows_drawn_;
    return true;
}

bool list_row_painter::cache_image(HDC target, HIMAGELIST images, int image, COLORREF background)
{
    if (image >= cached_images || image >= ImageList_GetImageCount(images)) return false;
    if (images != cache_images_ || background != cache_background_ || !cache_dc_) {
        int width = 0;
        int height = 0;
        if (!ImageList_GetIconSize(images, &width, &height) || width <= 0 || height <= 0) return false;
        cache_dc_.reset(CreateCompatibleDC(target));
        // Made from the target, because a new memory DC holds a monochrome bitmap and would yield
        // another.
        cache_bitmap_.reset(cache_dc_ ? CreateCompatibleBitmap(target, width * cached_images, height) : nullptr);
        if (!cache_bitmap_) {
            // Without a DC the next call tries to build the cache again.
            cache_dc_.reset();
            return false;
        }
        SelectObject(cache_dc_.get(), cache_bitmap_.get());
        cache_images_ = images;
        cache_background_ = background;
        image_size_ = SIZE{width, height};
        cached_.reset();
    }
    if (cached_.test(static_cast<std::size_t>(image))) return true;
    // Image 3 at a width of 16 takes the cell from 48 to 64.
    const RECT cell{image * image_size_.cx, 0, (image + 1) * image_size_.cx, image_size_.cy};
    SetBkColor(cache_dc_.get(), background);
    ExtTextOutW(cache_dc_.get(), cell.left, 0, ETO_OPAQUE, &cell, nullptr, 0, nullptr);
    if (!ImageList_Draw(images, image, cache_dc_.get(), cell.left, 0, ILD_NORMAL)) return false;
    // Set only after a successful draw, so a failed image is tried again.
    cached_.set(static_cast<std::size_t>(image));
    return true;
}
