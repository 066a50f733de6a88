#pragma once
// Where a chat view puts its controls, how its alignment shows in their
// styles, and the splitter between the output and a channel's member list.

#include <windows.h>

#include <cstdint>

#include "appearance/appearance.h"
#include "appearance/window_settings.h"

inline constexpr int default_member_list_width = 150;

struct chat_view_rects {
    RECT output{};
    RECT member_list{};  // empty in server and user views
    RECT input{};
};

// The input line is one line of the window's font plus 6 pixels high, at most
// the whole client area; the output (and a channel's member list) fill the rest.
// The list stands on the left when list_on_left (right-aligned windows).
chat_view_rects chat_view_layout(int kind, SIZE client, int line_height, int member_list_width, bool list_on_left);

// The member list's width when the splitter is dragged to x: the output keeps
// at least a third of the width and the list 50 pixels (list on the right); a
// list on the left is 50 pixels to two thirds of the width.
int dragged_member_list_width(int x, int client_width, bool list_on_left);

// The splitter zone: 10 pixels around the edge between the left and the right
// control, within the left control's height.
bool in_splitter_zone(POINT point, const RECT& left, const RECT& right);

// The style bits an alignment adds to the controls; the masks are what every
// alignment clears first.
struct alignment_styles {
    DWORD output_style = 0;
    DWORD output_ex_style = 0;
    DWORD input_style = 0;
    DWORD input_ex_style = 0;
    DWORD member_list_ex_style = 0;

    static constexpr DWORD output_style_mask = 0x0003;
    static constexpr DWORD output_ex_style_mask = WS_EX_LEFTSCROLLBAR;
    static constexpr DWORD input_style_mask = 0x0003;
    static constexpr DWORD input_ex_style_mask = WS_EX_RIGHT | WS_EX_RTLREADING;
    static constexpr DWORD member_list_ex_style_mask = WS_EX_LEFTSCROLLBAR;
};

alignment_styles alignment_style_bits(alignment_mode alignment);

inline constexpr alignment_mode alignment_right = 2;

// The appearance's normal text colour, or its inverse where it would not show
// on the background (the two are equal).
constexpr colour_ref readable_text_colour(const appearance& look)
{
    const colour_ref text = look.category_styles[category_normal].text_colour;
    return text == look.background_colour ? (~text & 0xFFFFFF) : text;
}

// The window font of a chat view: the appearance's face, height and character
// set with the normal category's bold, italic and underline. The other
// categories' styles go with the text.
LOGFONTW chat_view_font(const appearance& look);
