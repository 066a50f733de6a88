#pragma once
// CScrolledList: a report list whose scroll bars are controls of its own,
// beside it inside one sunken frame, because the list view draws its bars
// again on every change of its item count and every scroll, and under Wine
// each drawing of a bar costs tens of milliseconds of calls to the window
// server. The list scrolls without bars (LVS_NOSCROLL); the bars follow its
// position and are drawn only when a thumb moves by a pixel.
//
// The list view keeps its position in its window's own scroll information
// even without bars: that information holds the list within its rows and
// columns (its page sets how far it may scroll) and is never shown.

#include <windows.h>

#include "framework/list_ctrl.h"
#include "framework/wnd.h"

class CScrolledList : public CListCtrl {
public:
    // The frame and the bars take the ids after `id`.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The frame, the list and its bars within `area` of the parent's client.
    void Place(const RECT& area);
    // After the rows, the columns or the position changed: the bars come or
    // go and follow the list.
    void UpdateBars();
    // WM_VSCROLL or WM_HSCROLL from one of the bars: the list scrolls.
    bool OnBarScroll(HWND bar, int code);

    // While it lives the list keeps its bounds, and the bars follow once at its end.
    class held_bars {
    public:
        explicit held_bars(CScrolledList& list) : list_(list), outer_(list.bars_held_) { list.bars_held_ = true; }
        held_bars(const held_bars&) = delete;
        held_bars& operator=(const held_bars&) = delete;
        ~held_bars()
        {
            list_.bars_held_ = outer_;
            if (!outer_) list_.UpdateBars();
        }

    private:
        CScrolledList& list_;
        bool outer_;
    };

    HWND vertical_bar() const { return vertical_.bar.m_hWnd; }
    HWND horizontal_bar() const { return horizontal_.bar.m_hWnd; }
    HWND frame() const { return frame_.m_hWnd; }
    // How many times a bar was drawn because its thumb moved.
    int thumb_draws() const { return thumb_draws_; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    struct own_bar {
        CWnd bar;
        int direction = SB_VERT;
        // What the bar was last given; total 0 before the first time.
        int total = 0;
        int page = 0;
        int position = 0;
        bool shown = false;
    };
    struct extent {
        int total;  // rows or pixels
        int page;   // what the list shows whole
    };

    // Rows and columns against what the list shows with the bars as they are.
    extent vertical_extent() const;
    extent horizontal_extent() const;
    int row_height() const;
    int columns_width() const;
    int header_height() const;
    // Which bars the rows and columns need in the area, the one's room taken
    // into account for the other.
    void bars_needed(bool& vertical, bool& horizontal) const;
    // How far the list may scroll, kept in its window's scroll information.
    void hold_within(int direction, const extent& e) const;
    void follow(own_bar& bar, const extent& e);

    CWnd frame_;
    own_bar vertical_{{}, SB_VERT};
    own_bar horizontal_{{}, SB_HORZ};
    RECT area_{};
    bool updating_ = false;
    bool bars_held_ = false;
    int thumb_draws_ = 0;
};
