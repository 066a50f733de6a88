/*
 * Holds the geometry and style rules of a chat view as functions that touch no window: the caller
 * passes in sizes, an alignment or an appearance and applies the result itself. Layout and
 * splitter dragging both measure the member list as a width, so a dragged width can go straight
 * back into chat_view_layout.
 */
#include "app/chat_view_layout.h"

#include <algorithm>

#include "appearance/font_face.h"
#include "irc/chat_target.h"
#include "vellix/vellix.h"

chat_view_rects chat_view_layout(int kind, SIZE client, int line_height, int member_list_width, bool list_on_left)
{
    // A negative size counts as 0, which also keeps the upper bounds of the clamps from falling
    // below their lower bound.
    const int width = std::max<int>(client.cx, 0);
    const int height = std::max<int>(client.cy, 0);
    // In 64 bits: a hostile font may report any height.
    const int input_height = static_cast<int>(std::clamp<long long>(static_cast<long long>(line_height) + 6, 0, height));
    // A 16-pixel line in a client 300 high gives an input line of 22 and leaves 278 above it. In a
    // client only 10 high the input line takes everything.
    const int top_height = height - input_height;

    chat_view_rects rects;
    if (kind == target_type::channel) {
        const int list = std::clamp(member_list_width, 0, width);
        if (list_on_left) {
            rects.member_list = RECT{0, 0, list, top_height};
            rects.output = RECT{list, 0, width, top_height};
        } else {
            rects.output = RECT{0, 0, width - list, top_height};
            rects.member_list = RECT{width - list, 0, width, top_height};
        }
    } else {
        rects.output = RECT{0, 0, width, top_height};
    }
    rects.input = RECT{0, top_height, width, height};
    return rects;
}

int dragged_member_list_width(int x, int client_width, bool list_on_left)
{
    // In a client 900 wide the list may be 50 to 600 wide. The minimum is applied last, so it wins
    // where the client is too narrow for both limits.
    if (list_on_left) {
        x = std::min(x, client_width * 2 / 3);
        x = std::max(x, 50);
        return x;
    }
    // Here x is the list's left edge: at 900 wide it stays between 300 and 850, so the list is
    // again 50 to 600 wide.
    x = std::max(x, client_width / 3);
    x = std::min(x, client_width - 50);
    return client_width - x;
}

bool in_splitter_zone(POINT point, const RECT& left, const RECT& right)
{
    return point.y >= left.top && point.y <= left.bottom && point.x >= left.right - 5 && point.x <= right.left + 5;
}

alignment_styles alignment_style_bits(alignment_mode alignment)
{
    alignment_styles bits;
    switch (alignment) {
    case 1:
        bits.output_style = ES_CENTER;
        bits.input_style = ES_CENTER;
        break;
    case alignment_right:
        bits.output_style = ES_RIGHT;
        bits.output_ex_style = WS_EX_LEFTSCROLLBAR;
        bits.input_style = ES_RIGHT;
        bits.input_ex_style = WS_EX_RIGHT | WS_EX_RTLREADING;
        bits.member_list_ex_style = WS_EX_LEFTSCROLLBAR;
        break;
    case 3: bits.output_style = VXS_JUSTIFY; break;
    // Any other value adds no bits, which means left alignment, as ES_LEFT is 0.
    default: break;
    }
    return bits;
}

LOGFONTW chat_view_font(const appearance& look)
{
    // Zeroed first, so that the fields not set below keep GDI's defaults.
    LOGFONTW font{};
    font.lfHeight = look.font_height;
    copy_font_face(look.font_face, font.lfFaceName);
    font.lfCharSet = look.font_charset;
    const std::int32_t style = look.category_styles[category_normal].font_style;
    font.lfWeight = (style & font_style_bold) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = (style & font_style_italic) ? TRUE : FALSE;
    font.lfUnderline = (style & font_style_underline) ? TRUE : FALSE;
    return font;
}
