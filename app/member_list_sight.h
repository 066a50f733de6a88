#pragma once
// member_list_sight: what a channel window's member list shows: its rows in
// sight (text, image, selection), its client area and its vertical scroll bar.
// The list takes a batch of member changes unseen; comparing its sight before
// and after tells what to repaint: nothing when every change lay out of sight,
// the rows that differ when the bar stayed, the whole list otherwise. A paint
// of the list costs milliseconds under Wine, its themed scroll bar the most,
// and in a large channel most changes lie out of sight.

#include <windows.h>

#include <string>
#include <vector>

#include "app/member_rows.h"

class CListCtrl;

struct member_list_sight {
    struct row {
        std::string text;
        int image = 0;
        bool selected = false;

        friend bool operator==(const row&, const row&) = default;
    };

    RECT client{};
    // The bar and its thumb as the system draws them; all zeros without a bar.
    RECT bar{};
    int thumb_top = 0;
    int thumb_bottom = 0;
    int top = 0;
    // The rows wholly in sight; the one cut by the bottom edge is in rows too.
    int per_page = 0;
    std::vector<row> rows;
};

// The image a member's row shows, of the application's small-icon list; a
// member with no status shows the plain one.
constexpr int plain_member_image = 3;
int member_image(const channel_member& member);

// The list's sight with top as its top row, its rows read from rows of the
// channel; selected: the row shown selected, -1 for none. per_page: the rows
// wholly in sight, as an earlier sight of the same client area found them, or
// -1 to ask the list.
member_list_sight look_at_member_list(const CListCtrl& list, const member_rows& rows, const channel& room, int top,
                                      int selected, int per_page = -1);

// Invalidates what differs between two sights of the list: nothing, some
// rows, the frame with its scroll bar, or the whole window.
void redraw_member_list_changes(const CListCtrl& list, const member_list_sight& before, const member_list_sight& after);
