#pragma once
// text_view<CharT>: the control object of one Vellix window, char behind the
// "Vellix" class and wchar_t behind "VellixW". It lives in its class's registry
// from WM_NCCREATE to WM_NCDESTROY and is never copied or moved: its
// selection, anchor and hit-test positions hold iterators into its own text.
//
// The window procedure calls one member per message. A text position is an
// iterator of `text`, compared by its index in the text held; the holders of
// positions re-derive them after every change that can move characters. Style
// records, lines and markers store plain positions counted from `origin`
// (record_origin.h), so that trimming the oldest paragraphs moves none of them.

#include "vellix/background_placement.h"
#include "vellix/chunked_sequence.h"
#include "vellix/font_cache.h"
#include "vellix/font_lookup.h"
#include "vellix/gdi_handles.h"
#include "vellix/line_placement.h"
#include "vellix/line_record.h"
#include "vellix/marker_queue.h"
#include "vellix/paragraph_removal.h"
#include "vellix/record_origin.h"
#include "vellix/scroll_bar.h"
#include "vellix/style_record.h"
#include "vellix/text_api.h"
#include "vellix/vellix.h"
#include "vellix/word_range.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vellix {

template <typename CharT>
class text_view {
public:
    using text_sequence = lib::chunked_sequence<CharT>;
    using style_sequence = lib::chunked_sequence<style_record<CharT>>;
    using text_position = typename text_sequence::iterator;
    using create_struct = typename text_api<CharT>::create_struct;
    using paragraph = basic_vx_paragraph<CharT>;
    using marked_paragraph = basic_vx_marked_paragraph<CharT>;
    using word_request = basic_vx_word_request<CharT>;

    text_view() = default;
    text_view(const text_view&) = delete;
    text_view& operator=(const text_view&) = delete;
    virtual ~text_view() = default;

    // Life of the window (WM_CREATE, WM_DESTROY).
    void on_create(const create_struct& creation);
    void on_destroy();

    // Content.
    // WM_SETTEXT; null counts as empty. The markers go, and the selection and
    // the anchor stand at the end of the new text.
    void set_text(const CharT* value);
    std::uint32_t text_length() const { return text.size(); }
    void append_paragraph(const paragraph& added);
    // The paragraphs in order, each after its marker if it has one, as
    // set_marker and append_paragraph one after the other leave them.
    void append_paragraphs(std::span<const marked_paragraph> added);
    // The content part of an append: text, style records, lines and the
    // selection, without the scroll bar, the cursor or a repaint.
    void store_paragraph(const paragraph& added);
    // The same without the lines, which a lay_out from the paragraph's start
    // then gives it.
    void store_paragraph_text(const paragraph& added);
    std::uint32_t paragraph_count() const { return paragraphs_held; }
    // first_kept <= first removes nothing.
    void remove_paragraphs(std::uint32_t first, std::uint32_t first_kept);
    // The content part of a removal; every position is re-derived before it returns.
    paragraph_removal remove_paragraph_text(std::uint32_t first, std::uint32_t first_kept);
    void set_marker(std::int32_t id);
    void scroll_to_marker(std::int32_t id);

    // Fonts and appearance. The control holds the eight variants of its font
    // from WM_CREATE to WM_DESTROY.
    void acquire_fonts();
    void release_fonts();
    void set_font(HFONT font, bool redraw); // a null or invalid font changes nothing
    HFONT get_font() const;
    font_key current_font_key() const { return {face_name, font_height, charset}; }
    // The fonts of this window's key, for the length of one message.
    font_lookup<CharT> fonts() const;
    void set_background_image(const vx_background& background);
    void set_outline(const vx_effect& effect);
    void set_shadow(const vx_effect& effect);
    void set_paragraph_spacing(const vx_paragraph_spacing& value);
    std::uint32_t word_at_point(POINT point, const word_request& request);
    std::uint32_t word_length(POINT point, const word_request* request);

    // Layout of `lines` from a position to the end of the text (begin(): all of
    // it; the start of appended text: its paragraph on), then the vertical
    // scroll range. Setting the range can hide or show the scroll bar, and the
    // WM_SIZE that follows lays everything out again from inside it: nothing
    // may hold on to a line across update_scroll_range.
    void layout(text_position from);
    void relayout();
    // The lines alone (and the paragraph count), without the scroll range.
    void lay_out(text_position from);
    // The view stays at the bottom when it was there; otherwise it moves by
    // shift pixels. The bar is set without drawing it: the next paint takes
    // the frame along when the thumb is not where it was drawn. This adds the
    // pitches of all lines up again; set_scroll_range takes the total kept in
    // lines_height, which the layout and the removal keep true.
    void update_scroll_range(std::int32_t shift);
    void set_scroll_range(std::int32_t shift);
    // Whether the bar holds what set_scroll_range gives the text as it stands.
    bool scroll_range_current() const;
    // Draws a bar that update_scroll_range left stale, where no repaint follows.
    void refresh_scroll_bar();
    // Draws the bar as it is now, unless a frame painting is due.
    void draw_scroll_bar();
    // The thumb the bar's values give now, in the window's present height.
    thumb_place current_thumb() const;
    // WM_NCPAINT, after the default procedure drew the frame in region.
    void on_frame_painted(HRGN region);
    // After the default procedure handled a mouse message over the frame, in
    // which the window system may have drawn the bar with its values.
    void after_frame_mouse_message();
    std::uint32_t wrap_width() const;
    std::uint32_t effects_height() const;
    // The client height less the margins; 0 for a window smaller than them.
    std::uint32_t text_area_height() const;
    std::uint64_t total_height() const;
    std::uint32_t first_visible_line() const;
    std::uint32_t page_height() const;
    // The first visible line and the room of the whole lines from it on, from
    // one read of the scroll bar.
    struct visible_page {
        std::uint32_t first = 0;
        std::uint32_t height = 0;
    };
    visible_page shown_page() const;

    // Painting (WM_PAINT): the parent's brush, the background image and the
    // lines composed in the shared off-screen buffer, then a blit, band after
    // band of the update rectangle. BeginPaint and EndPaint always run.
    void paint();
    // One band (client coordinates) into dc, whose viewport puts it there.
    void paint_band(HDC dc, const RECT& area, HBRUSH brush, const background_layout& image);
    // The lines over whatever dc holds, the update rectangle in client
    // coordinates. In hit-test mode nothing is drawn: only the character under
    // hit_test_point is looked for and stored in hit_test_result. Leaves dc's
    // font as it found it.
    void draw_lines(HDC dc, const RECT& area);

    // Hit testing and word pick, by the drawing code's own walk.
    // The character under the point; else, with snap, the beginning or the
    // end of the line at the point's height; else end().
    text_position hit_test(POINT point, bool snap);
    // The word around the character under the point ({end(), end()} for
    // none); word_chars null or empty: no set.
    text_range<CharT> word_range_at(POINT point, const CharT* word_chars);
    line_placement vertical_placement() const;
    view_geometry geometry() const;

    // Selection, mouse, focus and copy.
    void on_left_button_down(POINT point);
    void on_mouse_move(POINT point);
    void on_left_button_up(POINT point);
    void on_left_button_double_click(POINT point);
    void on_timer(UINT_PTR id);
    void on_capture_changed(HWND gaining);
    void on_set_focus();
    void on_kill_focus();
    // Where the mouse is, learnt from the mouse messages (WM_MOUSEMOVE and
    // WM_NCMOUSEMOVE while it is over the window, the leave messages that
    // TrackMouseEvent asks for when it goes), so that appending and trimming
    // need not ask the window system for the cursor and the window under it.
    void on_frame_mouse_move();
    void on_mouse_leave();
    void on_frame_mouse_leave();
    bool on_set_cursor(HWND under_cursor, UINT hit_code); // after DefWindowProcA declined
    void update_cursor(); // the arrow when read-only, else the I-beam
    // After new text: the cursor again while the mouse is over the window, but
    // only when the shape changes. Setting it reaches the window system, too
    // dear for every line of a flood.
    void refresh_cursor();
    // Someone else may have set another cursor since update_cursor.
    void forget_cursor() { cursor_shown = 0; }
    bool under_mouse_cursor() const { return mouse_over_client || mouse_over_frame; }
    LRESULT get_selection(DWORD* start, DWORD* end) const;
    void set_selection(int first, int last);
    void copy() const;

    // Scrolling, keys and size. Every scroll shows the new top line before it returns.
    void vertical_scroll(int code, int thumb);
    void on_mouse_wheel(int delta);
    // With the wheel setting given (lines per notch, 0 or WHEEL_PAGESCROLL).
    void scroll_by_wheel(int delta, UINT setting);
    void on_key_down(UINT key);
    void on_size(std::int32_t width, std::int32_t height);

    // The parent may destroy the window, or make another one with its handle,
    // inside anything it is sent (notifications, WM_CTLCOLOREDIT in a paint,
    // SetFocus): after such a call a handler goes on only while this is
    // still the control of its window.
    bool still_current() const;

    // The position with the given index, or end() when the text is shorter.
    text_position position_at(std::uint32_t index) { return text.at(index); }
    LONG window_style() const { return GetWindowLongA(hwnd, GWL_STYLE); }
    // The whole client area for the next paint, which takes the frame along
    // when the thumb is not where it was last drawn.
    void invalidate();
    // The same for appends and trims, once per paint cycle however many come
    // before the paint. A window validated without a paint in between (by
    // someone else) shows the change at its next paint.
    void invalidate_again();

    // Appends and trims leave most of what the screen shows as it was, at
    // most moved up: what stays is scrolled on the screen and only the rows
    // that change are painted, a new line's instead of the whole window's.
    struct shown_lines {
        line_placement placement;
        std::size_t line_count = 0;
        // The lines from relaid_from on as they were: a change lays them out again.
        std::size_t relaid_from = 0;
        std::vector<line_record<CharT>> relaid;
    };
    // What the screen shows, when it is known to show the text as it stands
    // (no paint due, or only a part of one with nothing moved since) on a
    // background that may move with the text.
    std::optional<shown_lines> lines_on_screen(std::size_t relaid_from) const;
    // After a change from what lines_on_screen gave: the lines laid out again
    // that differ from before, and those added, are new; removed lines went
    // from before the screen's first one. Falls back to invalidate_again when
    // the shown lines cannot simply move up.
    void show_change(const std::optional<shown_lines>& before);
    // The first line of the last paragraph: where an append lays out again.
    std::size_t last_paragraph_start() const;

    std::int32_t margin = 2;
    vx_effect outline{};
    vx_effect shadow{};
    std::vector<CharT> draw_buffer; // a contiguous copy of the segment being drawn
    HWND hwnd = nullptr;
    UINT_PTR autoscroll_timer = 0; // non-zero while the autoscroll timer runs
    std::int32_t client_width = 0;
    std::int32_t client_height = 0;
    text_sequence text;
    style_sequence styles;
    line_table<CharT> lines;
    record_origin origin; // of the positions stored in `styles` and `lines`
    std::uint64_t lines_height = 0; // the sum of the pitches of `lines`
    vx_paragraph_spacing spacing{0, 0, 1};
    HBITMAP background_bitmap = nullptr; // the sender's; never deleted here
    std::int32_t background_placement = 0;
    unique_memory_dc background_dc;
    std::int32_t background_width = 0;
    std::int32_t background_height = 0;
    std::string face_name = "Arial"; // narrow for both classes
    std::int32_t font_height = -13;
    std::uint8_t charset = 0;
    std::int32_t base_font_style = 0; // 1 bold, 2 italic, 4 underline
    std::uint8_t fonts_held = 0; // 1 while the variants of the key above are acquired
    std::uint8_t hit_test_mode = 0; // 1: line drawing only looks for hit_test_point
    POINT hit_test_point{0, 0};
    text_position hit_test_result = text.end();
    std::uint8_t captured = 0; // 1 while a left-button drag holds the capture
    text_position anchor = text.begin();
    text_position selection_start = text.begin();
    text_position selection_end = text.begin();
    std::uint8_t press_cleared_selection = 0;
    marker_queue<vx_marker> markers;
    std::uint32_t paragraphs_held = 0; // the lines that end a paragraph
    // The thumb as the screen shows it, known from every drawing of the bar.
    thumb_place drawn_thumb = unknown_thumb_place;
    std::uint8_t repaint_pending = 0; // 1: invalidated since the last WM_PAINT
    std::uint8_t frame_pending = 0; // 1: the frame invalidated since the last WM_PAINT
    // 1: since the last WM_PAINT, a part of the client area invalidated, and
    // possibly what the screen showed scrolled, by show_change.
    std::uint8_t part_pending = 0;
    // 1: the last paint's background was the parent's solid brush alone, which
    // looks the same wherever it is scrolled to.
    std::uint8_t plain_background = 0;
    std::uint8_t focused = 0; // between WM_SETFOCUS and WM_KILLFOCUS
    std::uint8_t mouse_over_client = 0;
    std::uint8_t mouse_over_frame = 0;
    // What update_cursor set last (0 nothing known, else 1 + whether it was the
    // I-beam), while nothing else can have set another cursor.
    std::uint8_t cursor_shown = 0;

private:
    bool scroll_to(std::int64_t position); // false when the window went meanwhile
    void autoscroll_step();
    void stop_autoscroll();
    void end_drag();
    void select_between(std::uint32_t a, std::uint32_t b);
    void track_mouse_leave(DWORD area);
    bool notify_parent(int code, POINT point); // false when the window went meanwhile
    bool send_focus_command(WORD code);
};

} // namespace vellix
