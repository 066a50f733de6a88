#pragma once
// list_row_painter: draws the rows of a report list that are neither selected
// nor focused, through the list's custom drawing, as the list view itself draws
// them: the label's background, the image, the text. It draws the whole row of
// a list of one column (a channel window's member list), and the first column
// of a list of more (the connection monitor's), whose other columns hold text
// alone and are drawn by the list.
//
// The list view measures each row's text through a DC of its window and draws
// each image through a bitmap made for the window's DC, which it makes and
// frees again for every image; under Wine each of these costs the window server
// several round trips and the system a mapping of memory, so a full paint of
// the list cost tens of milliseconds. Here a paint asks the list for its row
// layout once, and the images come from a bitmap that keeps them drawn on the
// list's background. Selected and focused rows, and lists laid out from right
// to left, the list draws itself.

#include <windows.h>
#include <commctrl.h>

#include <bitset>
#include <cstdint>
#include <string>

#include "framework/gdi_objects.h"

class list_row_painter {
public:
    struct row {
        std::wstring text;
        int image = 0;
    };

    // The answer to the list's NM_CUSTOMDRAW; content gives the text and image
    // of a row.
    template <class Content>
    LRESULT custom_draw(HWND list, NMLVCUSTOMDRAW& draw, const Content& content)
    {
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return begin_paint(list);
        if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
        return paint_row(list, draw, content);
    }
    // The same for a list of more columns: only the first column's.
    template <class Content>
    LRESULT custom_draw_first_column(HWND list, NMLVCUSTOMDRAW& draw, const Content& content)
    {
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return begin_paint(list);
        if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
        if (draw.nmcd.dwDrawStage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM) || draw.iSubItem != 0) return CDRF_DODEFAULT;
        return paint_row(list, draw, content);
    }

    // The rows drawn here since the painter was made.
    std::uint64_t rows_drawn() const { return rows_drawn_; }

private:
    // Where a row's parts lie, relative to the row's top.
    struct row_layout {
        bool known = false;
        RECT icon{};
        RECT label{};
    };

    LRESULT begin_paint(HWND list);
    template <class Content>
    LRESULT paint_row(HWND list, NMLVCUSTOMDRAW& draw, const Content& content)
    {
        const int index = static_cast<int>(draw.nmcd.dwItemSpec);
        if (!drawn_here(list, draw, index)) return CDRF_DODEFAULT;
        return draw_row(list, draw, content(index)) ? CDRF_SKIPDEFAULT : CDRF_DODEFAULT;
    }
    bool drawn_here(HWND list, const NMLVCUSTOMDRAW& draw, int index);
    bool measure(HWND list, int index);
    bool draw_row(HWND list, NMLVCUSTOMDRAW& draw, const row& content);
    // The image drawn on the background in the cache; false when it cannot be.
    bool cache_image(HDC target, HIMAGELIST images, int image, COLORREF background);

    row_layout layout_;

    // The images of the list's small image list, each drawn at most once on the
    // background colour, side by side.
    static constexpr int cached_images = 64;
    // The bitmap outlives the DC it is selected into.
    fw::unique_gdi<HBITMAP> cache_bitmap_;
    fw::unique_memory_dc cache_dc_;
    HIMAGELIST cache_images_ = nullptr;
    COLORREF cache_background_ = CLR_NONE;
    SIZE image_size_{};
    std::bitset<cached_images> cached_;

    std::uint64_t rows_drawn_ = 0;
};
