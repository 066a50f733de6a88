// Painting read back as pixels: the parent's brush and the background image
// placements, line placement by alignment and effects, run backgrounds,
// selection colours, outline and shadow, and partial repaints.
#include "harness.h"

#include "vellix/font_cache.h"
#include "vellix/gdi_handles.h"
#include "vellix/offscreen_buffer.h"
#include "vellix/window_proc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace vellix_test {
namespace {

using view_type = vellix::text_view<wchar_t>;

// None of the other colours here equals the parent's brush colour, so a pixel that still has it
// was left to the brush. Its inverse, RGB(255, 127, 255), differs from it in each channel, which
// the effect tests below rely on when a vanishing shadow is inverted.
constexpr COLORREF brush_colour = RGB(0, 128, 0);
constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF blue = RGB(0, 0, 255);
constexpr COLORREF yellow = RGB(255, 255, 0);
constexpr COLORREF black = RGB(0, 0, 0);
constexpr COLORREF white = RGB(255, 255, 255);

// Half-open on both axes, so right - left is the width. A default box is empty, and so is the
// inside-out one that bounds_of returns when nothing matches.
struct box {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom outside
    bool empty() const { return right <= left || bottom <= top; }
};

// The bounding box of the pixels in `within` (client coordinates) for which
// pick(colour) holds.
template <typename Pick>
box bounds_of(const pixel_capture& pixels, const box& within, Pick pick)
{
    // Starts inside out, so that the first match sets all four sides through min and max. With no
    // match in {0, 0, 200, 60} the result stays {200, 60, 0, 0}, for which empty() is true; a test
    // that compares one of its sides with a position gets the far edge of the search area instead.
    box found{within.right, within.bottom, within.left, within.top};
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
            if (pick(pixels.client_at(x, y))) {
                found.left = std::min(found.left, x);
                found.top = std::min(found.top, y);
                // The + 1 keeps the right side outside: a single match at (3, 2) gives {3, 2, 4,
                // 3}.
                found.right = std::max(found.right, x + 1);
                found.bottom = std::max(found.bottom, y + 1);
            }
    return found;
}

// Counts each pixel that differs from the background, so the blended edge pixels of smoothed
// glyphs belong to the ink.
box ink_of(const pixel_capture& pixels, const box& within, COLORREF background)
{
    return bounds_of(pixels, within, [&](COLORREF c) { return c != background; });
}

// Exact match: pixels blended from this colour and another one do not count. Use it for solid
// fills, or to ask whether a colour occurs at all.
box colour_of(const pixel_capture& pixels, const box& within, COLORREF colour)
{
    return bounds_of(pixels, within, [&](COLORREF c) { return c == colour; });
}

// Two colours side by side: the left half red, the right half blue.
vellix::unique_gdi_object<HBITMAP> two_coloured_bitmap(int width, int height)
{
    // The bitmap is made compatible with the screen, not with the new memory context, which starts
    // out holding a monochrome bitmap and would give a bitmap without colours.
    const HDC screen = GetDC(nullptr);
    vellix::unique_gdi_object<HBITMAP> bitmap{CreateCompatibleBitmap(screen, width, height)};
    const HDC dc = CreateCompatibleDC(screen);
    const HGDIOBJ previous = SelectObject(dc, bitmap.get());
    // Both halves share the edge width / 2: at width 100 red fills columns 0 to 49 and blue 50 to
    // 99. The pixel checks compute the middle by the same division.
    const RECT left{0, 0, width / 2, height};
    const RECT right{width / 2, 0, width, height};
    const vellix::unique_gdi_object<HBRUSH> red_brush{CreateSolidBrush(red)};
    const vellix::unique_gdi_object<HBRUSH> blue_brush{CreateSolidBrush(blue)};
    FillRect(dc, &left, red_brush.get());
    FillRect(dc, &right, blue_brush.get());
    // The bitmap must leave this context before it is handed out, since GDI allows a bitmap to be
    // selected into one device context at a time.
    SelectObject(dc, previous);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// Gives each test its own parent window and font. The windows that a test creates are locals of
// its body, so they go out of scope before the font and the parent do. Expected positions are
// computed from metrics measured with the same font, not written as fixed numbers, so they follow
// whatever face the system supplies.
class vellix_paint : public ::testing::Test {
protected:
    vellix_paint() { parent.set_background(brush_colour); }

    // Creates a visible wide-character child at the parent's origin. No border is asked for, and
    // the tests count on the client area having the requested size until a scroll bar takes room.
    // WM_SETFONT leaves the font with the caller, so one font serves each window of a test.
    unique_window create(int width, int height, DWORD style = 0)
    {
        control_options options;
        options.style = WS_CHILD | WS_VISIBLE | style;
        options.bounds = {0, 0, width, height};
        unique_window window = create_vellix(parent.hwnd(), L"", options);
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(mono.get()), FALSE);
        return window;
    }

    // The result of the lookup is dereferenced unchecked, so the window must be a live one of the
    // wide class. The reference is good for as long as that window's view exists.
    static view_type& view_of(HWND window) { return *vellix::registry_for<wchar_t>().find(window); }

    static RECT client_rect(HWND window)
    {
        RECT client{};
        GetClientRect(window, &client);
        return client;
    }

    // Sends both messages each time, so a false flag also switches off an effect set before. The
    // structures are locals; that is enough because SendMessageW returns after the window
    // procedure has handled the message.
    static void set_effects(HWND window, bool outline, bool shadow, COLORREF outline_colour = white,
                            COLORREF shadow_colour = blue)
    {
        const vx_effect o{static_cast<std::uint8_t>(outline), outline_colour};
        const vx_effect s{static_cast<std::uint8_t>(shadow), shadow_colour};
        SendMessageW(window, VXM_SETOUTLINE, 0, reinterpret_cast<LPARAM>(&o));
        SendMessageW(window, VXM_SETSHADOW, 0, reinterpret_cast<LPARAM>(&s));
    }

    // Metrics of the monospaced test font, measured here.
    ABC abc_of(wchar_t c) const
    {
        const HDC dc = GetDC(nullptr);
        const HGDIOBJ previous = SelectObject(dc, mono.get());
        ABC abc{};
        GetCharABCWidthsW(dc, c, c, &abc);
        // The font has to be out of the screen context before the context is released, because a
        // font that is still selected somewhere cannot be deleted.
        SelectObject(dc, previous);
        ReleaseDC(nullptr, dc);
        return abc;
    }
    int advance() const
    {
        // In a monospaced font one character's A + B + C is the advance of each, so x stands for
        // the rest. The B width is unsigned and is cast to keep the sum signed, as A and C can be
        // negative.
        const ABC abc = abc_of(L'x');
        return abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
    }
    // The extent's height is that of the font's cell and does not depend on the character, so a
    // space will do.
    int text_height() const
    {
        const HDC dc = GetDC(nullptr);
        const HGDIOBJ previous = SelectObject(dc, mono.get());
        SIZE size{};
        GetTextExtentPoint32W(dc, L" ", 1, &size);
        SelectObject(dc, previous);
        ReleaseDC(nullptr, dc);
        return size.cy;
    }
    // The width the layout gives a line of n characters from `first` to `last`:
    // the advances plus the overhangs at both ends.
    int line_width(int n, wchar_t first, wchar_t last) const
    {
        // With an advance of 8, an A of 1 and a C of -1, three characters take 1 + 24 + 1 = 26
        // pixels. The overhangs count by size whatever their sign.
        return std::abs(abc_of(first).abcA) + n * advance() + std::abs(abc_of(last).abcC);
    }

    recording_parent parent{640, 480};
    // The negative height asks for a character height of 13 pixels without the internal leading,
    // so the line height is larger and is measured by text_height().
    vellix::unique_gdi_object<HFONT> mono{CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0,
                                                      0, 0, 0, L"DejaVu Sans Mono")};
};

// Each row is checked pixel by pixel: a client position is mapped back into the placed image, and
// the half it falls in tells whether red or blue is due. Outside the image the parent's brush must
// show.
TEST_F(vellix_paint, background_placements_put_the_image_where_the_table_says)
{
    struct row {
        int placement;
        int client_width, client_height;
        int image_size; // 0: the 100 x 50 image, else a square of this size
        int x, y, width, height; // where the whole image goes
        bool brush_beneath;
    };
    // Placement 3 puts the 100 x 50 image at 300 - 100 = 200 and 200 - 50 = 150. Placement 4 in 60
    // x 30 gives (60 - 100) / 2 = -20 and (30 - 50) / 2 = -10. Placement 6 in 300 x 200 scales the
    // image to the full height, 400 x 200, and centres it at (300 - 400) / 2 = -50.
    const std::vector<row> rows{
        {0, 300, 200, 0, 0, 0, 100, 50, true},
        {1, 300, 200, 0, 200, 0, 100, 50, true},
        {2, 300, 200, 0, 0, 150, 100, 50, true},
        {3, 300, 200, 0, 200, 150, 100, 50, true},
        {4, 300, 200, 0, 100, 75, 100, 50, true},
        {4, 60, 30, 0, -20, -10, 100, 50, true}, // larger than the client: its middle shows
        {5, 300, 200, 0, 0, 0, 100, 50, false},
        {5, 100, 100, 64, 0, 0, 64, 64, false},
        {6, 300, 200, 0, -50, 0, 400, 200, true}, // wider than high: full height, sides cut off
        {6, 200, 300, 0, 0, 100, 200, 100, true}, // higher than wide: full width, centred
        {6, 300, 200, 64, 50, 0, 200, 200, true},
        {7, 300, 200, 0, 0, 0, 300, 200, false},
        {8, 300, 200, 0, 0, 0, 0, 0, true}, // no such placement: the brush alone
        {-1, 300, 200, 0, 0, 0, 0, 0, true},
    };
    // Both bitmaps outlive the windows of the loop and stay owned here; the same handles are given
    // to one window after another.
    const auto wide = two_coloured_bitmap(100, 50);
    const auto square = two_coloured_bitmap(64, 64);
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "placement " << r.placement << " in " << r.client_width << " x "
                                          << r.client_height);
        const unique_window window = create(r.client_width, r.client_height);
        const vx_background image{r.image_size ? square.get() : wide.get(), r.placement};
        SendMessageW(window, VXM_SETBACKGROUNDIMAGE, 0, reinterpret_cast<LPARAM>(&image));
        const pixel_capture pixels = capture(window);
        const int image_width = r.image_size ? r.image_size : 100;
        const bool tiled = r.placement == 5;
        // Scaled images blend at their edges and at the middle, over about one
        // source pixel; beyond that each colour is exact.
        const int blend = r.width == image_width ? 0 : (r.width + image_width - 1) / image_width + 1;
        int wrong = 0;
        for (int y = 0; y < r.client_height; ++y) {
            for (int x = 0; x < r.client_width; ++x) {
                int ix = x - r.x;
                int iy = y - r.y;
                // The tiled rows start at 0, 0, so neither index is negative and the remainder is
                // the position inside a tile. In a 100-pixel tile x = 250 becomes 50, the first
                // blue column.
                if (tiled) {
                    ix %= r.width;
                    iy %= r.height;
                }
                // Rows with a width of 0 have no inside, so for them the brush is expected over
                // the whole client area.
                const bool inside = r.width > 0 && ix >= 0 && iy >= 0 && ix < r.width && iy < r.height;
                COLORREF expected = brush_colour;
                if (inside) {
                    const int middle = r.width / 2;
                    // Stretched from 100 to 300 pixels, a source pixel covers 3, and one is added,
                    // so blend is 4. Columns 146 to 154 around the middle are skipped, as are the
                    // outer 4 pixels on each side. At the original size blend is 0 and no pixel is
                    // skipped.
                    if (blend && (std::abs(ix - middle) <= blend || ix < blend || iy < blend ||
                                  ix >= r.width - blend || iy >= r.height - blend))
                        continue;
                    expected = ix < middle ? red : blue;
                } else if (!r.brush_beneath) {
                    // Reaching this means that the row itself leaves part of the client area
                    // without image or brush, so the expectation is inconsistent, and the whole
                    // test ends here.
                    ADD_FAILURE() << "(" << x << ", " << y << ") is not covered";
                    return;
                }
                // Counts each wrong pixel but describes just the first three, so that a shifted
                // image does not flood the log. The total is checked after the loops.
                if (pixels.client_at(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << "(" << x << ", " << y << ") is " << std::hex << pixels.client_at(x, y)
                                  << ", not " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    // An image held by another device context cannot be drawn: the brush
    // shows, also for the placements that draw no brush beneath.
    const HDC holder = CreateCompatibleDC(nullptr);
    // Selecting the image into this context uses up the one selection a bitmap may have, for as
    // long as the windows below are painted.
    const HGDIOBJ previous = SelectObject(holder, wide.get());
    for (const int placement : {5, 7}) {
        {
            // The shared buffer first holds another control's image.
            const unique_window before = create(300, 200);
            // Tiled over the whole client area, this leaves red and blue in the buffer. If the
            // next window painted nothing beneath its missing image, those colours would show up
            // in the checks on red and blue.
            const vx_background shown{square.get(), 5};
            SendMessageW(before, VXM_SETBACKGROUNDIMAGE, 0, reinterpret_cast<LPARAM>(&shown));
            capture(before);
        }
        const unique_window window = create(300, 200);
        const vx_background image{wide.get(), placement};
        SendMessageW(window, VXM_SETBACKGROUNDIMAGE, 0, reinterpret_cast<LPARAM>(&image));
        const pixel_capture pixels = capture(window);
        EXPECT_EQ(colour_of(pixels, {0, 0, 300, 200}, brush_colour).right, 300) << placement;
        EXPECT_TRUE(colour_of(pixels, {0, 0, 300, 200}, red).empty()) << placement;
        EXPECT_TRUE(colour_of(pixels, {0, 0, 300, 200}, blue).empty()) << placement;
    }
    // The bitmap has to leave the holder before it is deleted at the end of the test, since a
    // bitmap that is selected in a context cannot be deleted.
    SelectObject(holder, previous);
    DeleteDC(holder);
}

TEST_F(vellix_paint, text_stays_out_of_the_margin_in_the_parent_text_colour_and_leaves_no_font_selected)
{
    // The lines below are appended without style runs, so their colour comes from the parent and
    // red pixels prove that it was asked for.
    parent.set_text_colour(red);
    for (const DWORD placement : {DWORD{0}, DWORD{VXS_BOTTOM}}) {
        const unique_window window = create(120, 80, placement);
        set_effects(window, true, true, white, blue);
        for (int i = 0; i < 12; ++i) append_line(window, std::wstring_view(L"WWWWWWWWWWWWWWWWWWWW gyp"));
        // The text needs a scroll bar, which takes room from the client area.
        const pixel_capture pixels = capture(window);
        // Read after the lines are in, because the scroll bar has narrowed the client area by then
        // and the right margin is counted from the new edge.
        const RECT client = client_rect(window);
        const int w = client.right;
        const int h = client.bottom;
        // The margin is two pixels wide on each side. The overfull text, with its outline and
        // shadow, must be clipped there, whether it is placed at the top or at the bottom.
        for (int x = 0; x < w; ++x)
            for (const int y : {0, 1, h - 2, h - 1}) ASSERT_EQ(pixels.client_at(x, y), brush_colour) << x << ", " << y;
        for (int y = 0; y < h; ++y)
            for (const int x : {0, 1, w - 2, w - 1}) ASSERT_EQ(pixels.client_at(x, y), brush_colour) << x << ", " << y;
        // Without this the margin checks would also pass for a control that draws no text.
        EXPECT_FALSE(colour_of(pixels, {2, 2, w - 2, h - 2}, red).empty());
        // No cached font stays selected in the shared buffer, where its
        // deletion would fail.
        const auto left_selected = static_cast<HFONT>(GetCurrentObject(vellix::shared_offscreen_buffer().dc(), OBJ_FONT));
        EXPECT_EQ(vellix::shared_font_cache<wchar_t>().find_by_font(left_selected), nullptr);
    }
}

TEST_F(vellix_paint, a_run_background_starts_where_the_alignment_and_the_effects_put_the_text)
{
    struct effects {
        bool outline, shadow;
        int width, offset; // added to a line's width; where the text starts after its copies
    };
    // The outline adds one pixel on each side, so 2 to the width, and moves the text in by 1. The
    // shadow lies to the lower left, which adds 1 and moves the text right by 1. Together they
    // give 3 and 2.
    const std::vector<effects> table{{false, false, 0, 0}, {true, false, 2, 1}, {false, true, 1, 1}, {true, true, 3, 2}};
    const int client_width = 300;
    const int h = text_height();
    const std::vector<text_style_run> marked{{0, 3, 0, 0, black, 1, yellow}};
    for (const effects& e : table) {
        SCOPED_TRACE(::testing::Message() << "outline " << e.outline << ", shadow " << e.shadow);
        // With an advance of 8, no overhangs and both effects, the line is 24 + 3 = 27 wide. The
        // text then starts at 2 + 2 = 4 on the left, (300 - 27) / 2 + 2 = 138 when centred and 300
        // - 27 - 2 + 2 = 273 on the right.
        const int effective = line_width(3, L'a', L'c') + e.width;
        const struct {
            DWORD alignment;
            int left;
        } alignments[] = {
            {0, 2 + e.offset},
            {ES_CENTER, (client_width - effective) / 2 + e.offset},
            {ES_RIGHT, client_width - effective - 2 + e.offset},
        };
        for (const auto& a : alignments) {
            const unique_window window = create(client_width, 60, a.alignment);
            set_effects(window, e.outline, e.shadow);
            append_line(window, std::wstring_view(L"abc"), marked);
            // The background is a filled rectangle, so the top pixel row of the line box, just
            // below the margin, is enough to find its left edge.
            const box fill = colour_of(capture(window), {0, 2, client_width, 3}, yellow);
            EXPECT_NEAR(fill.left, a.left, 1) << "alignment " << a.alignment;
        }

        // A wrapped justified line spreads from the left edge to the right one;
        // its last line stays left.
        const unique_window justified = create(client_width, 80, VXS_JUSTIFY);
        set_effects(justified, e.outline, e.shadow);
        // Long enough to need two lines in a 300-pixel client area. A single run covers all of it,
        // spaces included, so the yellow shows how far each line reaches.
        const std::wstring words = L"xxx xxx xx xxx xxxx xxx xxx xx xxxxx xxxx xxx xxx xxxxxxxxxxxxx";
        append_line(justified, std::wstring_view(words), {{0, static_cast<std::uint32_t>(words.size()), 0, 0, black, 1, yellow}});
        const auto& lines = view_of(justified).lines;
        // An assertion, not an expectation, because the second line is indexed next.
        ASSERT_EQ(lines.size(), 2u);
        const int last_length = static_cast<int>(lines[1].end_pos - lines[1].begin_pos);
        const pixel_capture pixels = capture(justified);
        const box first = colour_of(pixels, {0, 2, client_width, 3}, yellow);
        // The right end of the spread line: the text area of 300 - 4 pixels from the text's start,
        // less the copies, the overhangs and one pixel. With both effects and no overhangs that is
        // 2 + 2 + 296 - 3 - 1 = 296.
        const int spread_to = 2 + e.offset + (client_width - 4) - e.width - 1 - std::abs(abc_of(L'x').abcA) -
                              std::abs(abc_of(L'x').abcC);
        EXPECT_NEAR(first.left, 2 + e.offset, 1);
        EXPECT_NEAR(first.right, spread_to, 1);
        // The copies make a line taller by the same amount as they make it wider: at a text height
        // of 16 with both effects the second line starts at 2 + 16 + 3 = 21.
        const int second_top = 2 + h + e.width;
        const box last = colour_of(pixels, {0, second_top, client_width, second_top + 1}, yellow);
        EXPECT_NEAR(last.left, 2 + e.offset, 1);
        EXPECT_NEAR(last.right, 2 + e.offset + last_length * advance(), 1);
    }
}

TEST_F(vellix_paint, lines_are_centred_vertically_or_placed_at_the_bottom)
{
    const int h = text_height();
    const std::vector<text_style_run> marked{{0, 3, 0, 0, black, 1, yellow}};
    // For a text height of 16 the tops are 2, 42, 82 and 42. The last row shows that centring wins
    // when both styles are set. The bottom margin is two pixels, as at the top.
    const struct {
        DWORD style;
        int top;
    } rows[] = {
        {0, 2},
        {VXS_VCENTER, (100 - h) / 2},
        {VXS_BOTTOM, 100 - 2 - h},
        {VXS_VCENTER | VXS_BOTTOM, (100 - h) / 2},
    };
    for (const auto& r : rows) {
        const unique_window window = create(200, 100, r.style);
        append_line(window, std::wstring_view(L"abc"), marked);
        const box fill = colour_of(capture(window), {0, 0, 200, 100}, yellow);
        EXPECT_EQ(fill.top, r.top) << "style " << std::hex << r.style;
        EXPECT_EQ(fill.bottom, r.top + h) << "style " << std::hex << r.style;
    }
}

TEST_F(vellix_paint, a_run_background_covers_the_line_box_with_its_spacing_and_the_text_sits_at_its_bottom)
{
    const unique_window window = create(200, 120);
    // The first two values count half lines: 2 is a whole line before a paragraph, 1 is half a
    // line after it.
    const vx_paragraph_spacing spacing{2, 1, 0};
    SendMessageW(window, VXM_SETPARAGRAPHSPACING, 0, reinterpret_cast<LPARAM>(&spacing));
    const std::vector<text_style_run> marked{{0, 3, 0, 0, black, 1, yellow}};
    append_line(window, std::wstring_view(L"abc"), marked);
    append_line(window, std::wstring_view(L"abc"), marked);
    const int h = text_height();
    // At a text height of 16 the fill ends at 2 + 16 + 8 + 16 + 16 = 58. The first paragraph gets
    // no space before it, so the fill starts right at the margin.
    const pixel_capture pixels = capture(window);
    // First line: h and half a line after it; second line: a line before it and h.
    const int bottom = 2 + h + h / 2 + h + h;
    const box column = colour_of(pixels, {3, 0, 4, 120}, yellow);
    EXPECT_EQ(column.top, 2);
    EXPECT_EQ(column.bottom, bottom);
    EXPECT_EQ(pixels.client_at(3, bottom), brush_colour);
    // Searches the whole second line box, spacing included, for anything that is not yellow. The
    // topmost ink must lie in the last text height of the box, which puts the space before the
    // paragraph above the glyphs.
    const box second_text = ink_of(pixels, {2, 2 + h + h / 2, 3 * advance() + 2, bottom}, yellow);
    EXPECT_GE(second_text.top, bottom - h);
}

TEST_F(vellix_paint, a_window_taller_than_the_buffer_is_painted_band_after_band_without_a_seam)
{
    // Three times the buffer's height, so the window cannot be painted in one pass.
    const int height = 3 * vellix::offscreen_band_rows;
    const unique_window window = create(200, height);
    const std::vector<text_style_run> marked{{0, 3, 0, 0, black, 1, yellow}};
    const int h = text_height();
    // As many whole lines as fit between the two-pixel margins, so that no line is cut off and
    // each can be compared with the first.
    const int count = (height - 4) / h;
    for (int i = 0; i < count; ++i) append_line(window, std::wstring_view(L"abc"), marked);
    const pixel_capture pixels = capture(window);

    const box column = colour_of(pixels, {3, 0, 4, height}, yellow);
    EXPECT_EQ(column.top, 2);
    EXPECT_EQ(column.bottom, 2 + count * h);
    // Each line shows as the first does, whichever bands it falls in.
    const auto yellow_rows = [&](int line) {
        // Glyph ink may cover some rows of this column, so the count is compared with the first
        // line's instead of with h. A row lost or painted wrongly where two bands meet would
        // change it.
        int rows = 0;
        for (int y = 2 + line * h; y < 2 + (line + 1) * h; ++y) rows += pixels.client_at(3, y) == yellow;
        return rows;
    };
    for (int line = 1; line < count; ++line) EXPECT_EQ(yellow_rows(line), yellow_rows(0)) << line;
    EXPECT_FALSE(ink_of(pixels, {2, 2 + (count - 1) * h, 3 * advance() + 2, 2 + count * h}, yellow).empty());
    EXPECT_EQ(pixels.client_at(100, height - 1), brush_colour);
    // The buffer must not have grown to the window's height.
    EXPECT_LE(vellix::shared_offscreen_buffer().height(), vellix::offscreen_band_rows);
}

TEST_F(vellix_paint, outline_and_shadow_copies_sit_at_their_offsets_and_vanishing_colours_are_inverted)
{
    // Each copy is seen alone by giving the others the brush's colour, and
    // compared with the plain text: the same glyphs moved.
    const std::vector<text_style_run> plain_red{{0, 3, 0, 0, red, 0, 0}};
    const std::vector<text_style_run> invisible{{0, 3, 0, 0, brush_colour, 0, 0}};
    // Paints one combination in a window of its own and reads the pixels before that window goes
    // out of scope, so no state passes from one combination to the next.
    const auto ink_with = [&](bool outline, bool shadow, COLORREF outline_colour, COLORREF shadow_colour,
                              const std::vector<text_style_run>& runs) {
        const unique_window window = create(200, 60);
        set_effects(window, outline, shadow, outline_colour, shadow_colour);
        append_line(window, std::wstring_view(L"abc"), runs);
        return capture(window);
    };
    const box plain = ink_of(ink_with(false, false, 0, 0, plain_red), {0, 0, 200, 60}, brush_colour);
    ASSERT_FALSE(plain.empty());
    // The last four numbers are how far each side of the ink box moves from the plain text. With
    // both effects the text sits at (2, 1), which gives top 1 and right 2, while the shadow
    // reaches left to 0 and down to 3. The shadow's colour there equals the outline's, so it is
    // drawn inverted and becomes visible against the brush.
    const struct {
        const char* name;
        bool outline, shadow;
        COLORREF outline_colour, shadow_colour;
        const std::vector<text_style_run>& runs;
        int dl, dt, dr, db; // the ink box against the plain one
    } rows[] = {
        {"shadow: the text", false, true, 0, brush_colour, plain_red, 1, 0, 1, 0},
        {"shadow: the shadow", false, true, 0, blue, invisible, 0, 1, 0, 1},
        {"outline: the text", true, false, brush_colour, 0, plain_red, 1, 1, 1, 1},
        {"outline: the ring", true, false, white, 0, invisible, 0, 0, 2, 2},
        {"both: the text and the inverted shadow", true, true, brush_colour, brush_colour, plain_red, 0, 1, 2, 3},
        {"both: the outline", true, true, white, brush_colour, invisible, 1, 0, 3, 2},
    };
    for (const auto& r : rows) {
        const pixel_capture pixels = ink_with(r.outline, r.shadow, r.outline_colour, r.shadow_colour, r.runs);
        const box ink = ink_of(pixels, {0, 0, 200, 60}, brush_colour);
        EXPECT_EQ(ink.left - plain.left, r.dl) << r.name;
        EXPECT_EQ(ink.top - plain.top, r.dt) << r.name;
        EXPECT_EQ(ink.right - plain.right, r.dr) << r.name;
        EXPECT_EQ(ink.bottom - plain.bottom, r.db) << r.name;
    }

    // An outline in the text's colour, and a shadow in the outline's, take the inverse.
    const pixel_capture inverted = ink_with(true, true, red, RGB(0, 255, 255), plain_red);
    EXPECT_FALSE(colour_of(inverted, {0, 0, 200, 60}, RGB(0, 255, 255)).empty()); // ~red: the outline
    EXPECT_FALSE(colour_of(inverted, {0, 0, 200, 60}, red).empty());
    // A text in its run's background colour is drawn in the inverse.
    const pixel_capture hidden = ink_with(false, false, 0, 0, {{0, 3, 0, 0, yellow, 1, yellow}});
    EXPECT_FALSE(colour_of(hidden, {0, 0, 200, 60}, RGB(0, 0, 255)).empty());
}

TEST_F(vellix_paint, the_selection_shows_by_the_focus_and_the_style)
{
    const COLORREF active = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF inactive = GetSysColor(COLOR_INACTIVECAPTION);
    // Without WS_TABSTOP the selection has the active colour, focused or not. With it, the focus
    // decides: an unfocused control hides the selection, or shows it in the inactive colour if
    // ES_NOHIDESEL is set.
    const struct {
        DWORD style;
        bool focused;
        COLORREF selected; // behind the selected characters
    } rows[] = {
        {0, false, active},
        {ES_NOHIDESEL, false, active},
        {WS_TABSTOP, true, active},
        {WS_TABSTOP, false, brush_colour},
        {WS_TABSTOP | ES_NOHIDESEL, false, inactive},
        {WS_TABSTOP | ES_NOHIDESEL, true, active},
    };
    SetForegroundWindow(parent.hwnd());
    const int a = advance();
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << "style " << std::hex << r.style << ", focus " << r.focused);
        const unique_window window = create(200, 60, r.style);
        append_line(window, std::wstring_view(L"abcdef"));
        view_type& view = view_of(window);
        // Selects b and c, as the end position is outside the selection. With an advance of 8 the
        // four samples below are at x = 6, 14, 22 and 30: the middles of a, b, c and d.
        view.selection_start = view.position_at(1);
        view.selection_end = view.position_at(3);
        SetFocus(r.focused ? window.get() : parent.hwnd());
        // If the focus did not move as asked, the row would check a different state from the one
        // it names, so the test stops.
        ASSERT_EQ(GetFocus() == window.get(), r.focused);
        const pixel_capture pixels = capture(window);
        EXPECT_EQ(pixels.client_at(2 + a / 2, 2), brush_colour);
        EXPECT_EQ(pixels.client_at(2 + a + a / 2, 2), r.selected);
        EXPECT_EQ(pixels.client_at(2 + 2 * a + a / 2, 2), r.selected);
        EXPECT_EQ(pixels.client_at(2 + 3 * a + a / 2, 2), brush_colour);
        if (r.selected == active) {
            const COLORREF text = GetSysColor(COLOR_HIGHLIGHTTEXT);
            EXPECT_FALSE(colour_of(pixels, {2 + a, 2, 2 + 3 * a, 2 + text_height()}, text).empty());
        }
    }
}

TEST_F(vellix_paint, the_narrow_class_paints_as_the_wide_one)
{
    // The text is plain ASCII, one byte for each character, so the same run positions fit both the
    // wide and the narrow string.
    const std::vector<text_style_run> runs{{0, 5, 0, 1, red, 1, yellow}, {6, 11, 0, 2, blue, 0, 0}};
    const unique_window wide = create(200, 60, ES_CENTER);
    set_effects(wide, true, true);
    append_line(wide, std::wstring_view(L"Hello world, again"), runs);
    control_options options;
    options.style = WS_CHILD | WS_VISIBLE | ES_CENTER;
    options.bounds = {0, 0, 200, 60};
    // Built by hand because create() makes windows of the wide class. The narrow caption selects
    // the narrow class, and the style, bounds and font repeat those of the other window.
    const unique_window narrow = create_vellix(parent.hwnd(), "", options);
    SendMessageA(narrow, WM_SETFONT, reinterpret_cast<WPARAM>(mono.get()), FALSE);
    set_effects(narrow, true, true);
    append_line(narrow, std::string_view("Hello world, again"), runs);
    const pixel_capture expected = capture(wide);
    const pixel_capture pixels = capture(narrow);
    int different = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) different += pixels.client_at(x, y) != expected.client_at(x, y);
    EXPECT_EQ(different, 0);
    // Two windows that painted nothing would also be equal, so the run background has to be there.
    EXPECT_FALSE(colour_of(pixels, {0, 0, 200, 60}, yellow).empty());
}

TEST_F(vellix_paint, a_partial_expose_repaints_exactly_the_invalid_rectangle)
{
    const unique_window window = create(200, 100, VXS_BOTTOM);
    for (int i = 0; i < 8; ++i)
        append_line(window, std::wstring_view(L"gyp jack"), {{0, 4, 0, 0, black, 1, yellow}});
    const pixel_capture before = capture(window);

    // Scribbled over without the control knowing, then a strip from the last
    // row of one line into the next is exposed.
    const vellix::unique_gdi_object<HBRUSH> magenta{CreateSolidBrush(RGB(255, 0, 255))};
    // Drawing straight into the window's context invalidates nothing, so the magenta stays
    // wherever the control does not repaint.
    const HDC dc = GetDC(window);
    const RECT everything{0, 0, 200, 100};
    FillRect(dc, &everything, magenta.get());
    ReleaseDC(window, dc);
    // The last line ends at the bottom of the text area, 98.
    const int last_top = 98 - static_cast<int>(view_of(window).lines.back().pitch());
    // With a pitch of 16 the last line starts at 82 and the strip covers rows 81 to 85: the last
    // row of the line above and the first four of this one.
    const RECT exposed{5, last_top - 1, 150, last_top + 4};
    InvalidateRect(window, &exposed, FALSE);
    // Sends the paint message at once, so the strip is repainted before the pixels are read.
    UpdateWindow(window);

    // The pixels must be read without a new repaint, which would remove the magenta that the check
    // outside the strip needs.
    const pixel_capture after = capture_as_is(window);
    const RECT client = client_rect(window);
    int wrong = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) {
            const bool inside = x >= exposed.left && x < exposed.right && y >= exposed.top && y < exposed.bottom;
            const COLORREF expected = inside ? before.client_at(x, y) : RGB(255, 0, 255);
            if (after.client_at(x, y) != expected && ++wrong <= 3)
                ADD_FAILURE() << "(" << x << ", " << y << ") inside " << inside;
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace vellix_test
