// Appending paragraphs, the layout of lines, the scroll range and the size.
#include "vellix/text_view.h"

#include "vellix/line_layout.h"
#include "vellix/line_placement.h"
#include "vellix/scroll_bar.h"
#include "vellix/scroll_bar_painter.h"
#include "vellix/style_runs.h"
#include "vellix/theme_frame.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

namespace vellix {

template <typename CharT>
void text_view<CharT>::append_paragraph(const paragraph& added)
{
    const std::optional<shown_lines> before = lines_on_screen(last_paragraph_start());
    store_paragraph(added);
    set_scroll_range(0);
    refresh_cursor();
    show_change(before);
}

template <typename CharT>
void text_view<CharT>::append_paragraphs(std::span<const marked_paragraph> added)
{
    if (added.empty()) return;
    // Once the bar holds the range of the text as it stands, each further
    // append would keep the view at the bottom, or where it is: one setting
    // after them all lands where one per append would. Before that (no range
    // set yet, or one left from an earlier text) each append sets it, as its
    // own message would.
    bool range_current = scroll_range_current();
    // From then on the paragraphs are laid out together: one at a time, each
    // append would lay out the paragraph before it again.
    std::optional<std::uint32_t> unlaid;
    const std::optional<shown_lines> before = lines_on_screen(last_paragraph_start());
    const auto finish = [&] {
        if (unlaid) {
            lay_out(position_at(*std::exchange(unlaid, std::nullopt)));
            set_scroll_range(0);
        }
        refresh_cursor();
        show_change(before);
    };
    try {
        for (const marked_paragraph& record : added) {
            if (record.marked) set_marker(record.marker_id);
            if (range_current) {
                if (!unlaid) unlaid = text.size();
                store_paragraph_text(record.paragraph);
                continue;
            }
            store_paragraph(record.paragraph);
            set_scroll_range(0);
            range_current = scroll_range_current();
        }
    } catch (...) {
        // What was stored shows as far as it goes.
        finish();
        throw;
    }
    finish();
}

template <typename CharT>
bool text_view<CharT>::scroll_range_current() const
{
    if (lines.size() < 2) return false;
    const SCROLLINFO info = read_vertical_scroll_bar(hwnd);
    const std::int64_t range = std::int64_t{info.nMax} - info.nMin + 1;
    return info.nMin == 0 && info.nMax == clamp_to_int32(static_cast<std::int64_t>(total_height()) - 1) &&
           std::int64_t{info.nPage} == std::min<std::int64_t>(text_area_height(), range);
}

template <typename CharT>
void text_view<CharT>::store_paragraph(const paragraph& added)
{
    const std::uint32_t start = text.size();
    store_paragraph_text(added);
    lay_out(position_at(start));
}

template <typename CharT>
void text_view<CharT>::store_paragraph_text(const paragraph& added)
{
    const std::uint32_t old_length = text.size();
    const std::uint32_t start_index = selection_start.index;
    const std::uint32_t end_index = selection_end.index;

    // The record comes from another module: a negative length or no text is
    // an empty paragraph, a negative count or no runs means no runs.
    const std::uint32_t length = added.text && added.length > 0 ? static_cast<std::uint32_t>(added.length) : 0;
    const std::size_t run_count = added.runs && added.run_count > 0 ? static_cast<std::size_t>(added.run_count) : 0;

    text.insert(text.end(), added.text, added.text + length);
    append_style_records<CharT>(styles, origin.stored_text(old_length), length, added.runs, run_count);

    // A bound at the old end follows the text; the others keep their character.
    selection_start = start_index >= old_length ? text.end() : position_at(start_index);
    selection_end = end_index >= old_length ? text.end() : position_at(end_index);
    // The anchor keeps its index; an old end() would now stand for nothing.
    if (anchor.is_end()) anchor = position_at(anchor.index);
}

template <typename CharT>
void text_view<CharT>::layout(text_position from)
{
    lay_out(from);
    set_scroll_range(0);
}

template <typename CharT>
void text_view<CharT>::lay_out(text_position from)
{
    // An append lays out the last paragraph again and the lines after it;
    // the paragraphs before it keep their lines, and their count.
    const bool appending = from.index != 0 && !lines.empty();
    std::size_t kept = 0;
    if (appending) {
        kept = lines.size() - 1;
        while (kept > 0 && lines[kept - 1].wraps) --kept;
        for (std::size_t i = kept; i < lines.size(); ++i) paragraphs_held -= lines[i].wraps == 0;
    }
    {
        font_lookup<CharT> lookup = fonts();
        const layout_settings settings{wrap_width(), effects_height(), static_cast<std::uint32_t>(base_font_style),
                                       {spacing.before, spacing.after, spacing.same_category_no_space != 0}};
        lay_out_lines(text, styles, lines, lookup, settings, from, origin, &lines_height);
    }
    if (!appending) paragraphs_held = 0;
    for (std::size_t i = kept; i < lines.size(); ++i) paragraphs_held += lines[i].wraps == 0;
}

template <typename CharT>
void text_view<CharT>::relayout()
{
    layout(text.begin());
}

template <typename CharT>
void text_view<CharT>::update_scroll_range(std::int32_t shift)
{
    lines_height = vellix::total_height(lines);
    set_scroll_range(shift);
}

template <typename CharT>
void text_view<CharT>::set_scroll_range(std::int32_t shift)
{
    // With fewer than two lines the bar keeps what it has.
    if (lines.size() < 2) return;
    SCROLLINFO info = read_vertical_scroll_bar(hwnd);
    // The bottom is the last position the bar allows: max - page + 1, or max
    // itself while the page is 0 (a window smaller than its margins, which
    // must still follow the text when it grows again). A bar never set has
    // neither.
    const bool at_bottom = info.nPage > 0 ? info.nPos == info.nMax - static_cast<int>(info.nPage) + 1
                                          : info.nMax > info.nMin && info.nPos == info.nMax;

    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // A text taller than the bar can count scrolls as far as the bar reaches.
    info.nMax = clamp_to_int32(static_cast<std::int64_t>(total_height()) - 1);
    info.nPage = text_area_height();
    info.nPos = at_bottom ? info.nMax - static_cast<int>(info.nPage) + 1
                          : clamp_to_int32(std::int64_t{info.nPos} + shift);
    // Drawing the bar costs milliseconds under some themes: it is set without
    // drawing, and the repaint that follows every caller takes the frame
    // along only when the thumb then stands elsewhere than where it was drawn.
    // Lines appended and then trimmed in one batch often bring it back there.
    const bool bar_comes_or_goes = ((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VSCROLL) != 0) != bar_shown(info);
    {
        // A bar coming or going changes the frame, which the window system
        // would draw at once, inside the call: it is drawn with the next paint.
        std::optional<undrawn_frame_change> undrawn;
        if (bar_comes_or_goes) undrawn.emplace(hwnd);
        SetScrollInfo(hwnd, SB_VERT, &info, FALSE);
    }
    if (bar_comes_or_goes) {
        // Whatever was due before is drawn again, the new frame with it.
        repaint_pending = 1;
        frame_pending = 1;
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    }
}

template <typename CharT>
void text_view<CharT>::refresh_scroll_bar()
{
    // A frame already due draws the bar with it.
    if (frame_pending) return;
    if (current_thumb() == drawn_thumb) return;
    draw_scroll_bar();
}

template <typename CharT>
void text_view<CharT>::draw_scroll_bar()
{
    if (frame_pending) return;
    const thumb_place now = current_thumb();
    if (!(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VSCROLL)) {
        drawn_thumb = now;
        return;
    }
    SCROLLINFO info = read_vertical_scroll_bar(hwnd);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The system takes milliseconds to draw the bar's arrows; the control
    // draws it itself wherever it draws it as the system would. Over the frame
    // the system may show the bar hot or pressed.
    const bool own_drawing = !mouse_over_frame && vertical_bar_drawing::prepare(hwnd).has_value();
    SetScrollInfo(hwnd, SB_VERT, &info, !own_drawing);
    drawn_thumb = now;
    if (!own_drawing) return;
    if (const std::optional<vertical_bar_drawing> bar = vertical_bar_drawing::prepare(hwnd)) {
        const window_dc dc(hwnd, window_dc::area::whole_window);
        if (dc.get()) bar->draw(dc.get());
    } else {
        // The bar changed state meanwhile: the system draws it as it now is.
        paint_frame(hwnd, reinterpret_cast<HRGN>(1), false);
    }
}

template <typename CharT>
thumb_place text_view<CharT>::current_thumb() const
{
    return place_thumb(read_vertical_scroll_bar(hwnd), client_height, GetSystemMetrics(SM_CYVSCROLL));
}

template <typename CharT>
void text_view<CharT>::on_frame_painted(HRGN region)
{
    const thumb_place now = current_thumb();
    if (paints_whole_frame(hwnd, region))
        drawn_thumb = now;
    else if (now != drawn_thumb)
        // Part of the bar may show the new thumb and part the old one.
        drawn_thumb = unknown_thumb_place;
}

template <typename CharT>
void text_view<CharT>::after_frame_mouse_message()
{
    // Only a bar that already shows its values stays known: a highlight, a
    // pressed arrow or a drag may have drawn it with other ones meanwhile.
    if (still_current() && current_thumb() != drawn_thumb) drawn_thumb = unknown_thumb_place;
}

template <typename CharT>
void text_view<CharT>::invalidate()
{
    repaint_pending = 1;
    InvalidateRect(hwnd, nullptr, TRUE);
}

template <typename CharT>
void text_view<CharT>::invalidate_again()
{
    // The whole client area is already due: the paint draws whatever changed
    // since, the frame with it when the thumb is then not where it was drawn.
    if (repaint_pending) return;
    invalidate();
}

template <typename CharT>
std::optional<typename text_view<CharT>::shown_lines> text_view<CharT>::lines_on_screen(std::size_t relaid_from) const
{
    if (repaint_pending || !plain_background || background_bitmap || lines.empty()) return std::nullopt;
    shown_lines shown{vertical_placement(), lines.size(), relaid_from, {}};
    for (std::size_t i = relaid_from; i < lines.size(); ++i) shown.relaid.push_back(lines[i]);
    return shown;
}

template <typename CharT>
std::size_t text_view<CharT>::last_paragraph_start() const
{
    if (lines.empty()) return 0;
    std::size_t start = lines.size() - 1;
    while (start > 0 && lines[start - 1].wraps) --start;
    return start;
}

template <typename CharT>
void text_view<CharT>::show_change(const std::optional<shown_lines>& before)
{
    if (!before || lines.empty() || repaint_pending) {
        invalidate_again();
        return;
    }
    // The paragraph an append lays out again mostly comes out as it was.
    std::size_t first_changed = std::min(before->relaid_from, lines.size());
    while (first_changed < lines.size() && first_changed - before->relaid_from < before->relaid.size() &&
           lines[first_changed] == before->relaid[first_changed - before->relaid_from])
        ++first_changed;
    // Lines went only from the front, so the old first line, if it stayed, is
    // this many places nearer the start.
    const std::size_t removed = before->line_count > lines.size() ? before->line_count - lines.size() : 0;
    const line_placement after = vertical_placement();
    const std::int64_t text_height = text_area_height();
    if (before->placement.first < removed || after.first < before->placement.first - removed ||
        after.first > first_changed) {
        invalidate();
        return;
    }
    // Where the line now drawn first stood on the screen, and how far up it goes.
    std::int64_t old_top = before->placement.offset;
    for (std::size_t i = before->placement.first - removed; i < after.first && old_top < text_height; ++i)
        old_top += lines[i].pitch();
    const std::int64_t shift = old_top - after.offset;
    // A scroll on top of a part already due would have to move that part too.
    if (shift < 0 || shift >= text_height || (shift > 0 && part_pending)) {
        invalidate();
        return;
    }
    std::int64_t changed_top = after.offset;
    for (std::size_t i = after.first; i < first_changed && changed_top < text_height; ++i)
        changed_top += lines[i].pitch();
    // Below the lines there is only the background, before and after.
    std::int64_t changed_bottom = changed_top;
    for (std::size_t i = first_changed; i < lines.size() && changed_bottom < text_height; ++i)
        changed_bottom += lines[i].pitch();
    changed_top = std::max<std::int64_t>(changed_top, 0);
    changed_bottom = std::min(changed_bottom, text_height);

    RECT text_area{margin, margin, client_width - margin, client_height - margin};
    if (shift > 0) {
        ScrollWindowEx(hwnd, 0, -static_cast<int>(shift), &text_area, &text_area, nullptr, nullptr, SW_INVALIDATE);
        part_pending = 1;
    }
    if (changed_top < changed_bottom) {
        text_area.top = margin + static_cast<LONG>(changed_top);
        text_area.bottom = margin + static_cast<LONG>(changed_bottom);
        InvalidateRect(hwnd, &text_area, FALSE);
        part_pending = 1;
    }
    // Nothing on the screen changed (the new text is below it): only the
    // thumb may have moved, which a paint due takes along. The bar is drawn
    // whether or not its place in half pixels moved: the system's whole pixels
    // may have moved all the same.
    if (!part_pending) draw_scroll_bar();
}

template <typename CharT>
std::uint32_t text_view<CharT>::wrap_width() const
{
    // Compared unsigned: a text area narrower than its margins wraps nothing.
    return static_cast<std::uint32_t>(client_width - 2 * margin - (outline.enabled ? 2 : 0) -
                                      (shadow.enabled ? 1 : 0));
}

template <typename CharT>
std::uint32_t text_view<CharT>::effects_height() const
{
    return (outline.enabled ? 2u : 0u) + (shadow.enabled ? 1u : 0u);
}

template <typename CharT>
std::uint32_t text_view<CharT>::text_area_height() const
{
    return static_cast<std::uint32_t>(std::max(client_height - 2 * margin, 0));
}

template <typename CharT>
std::uint64_t text_view<CharT>::total_height() const
{
    return lines_height;
}

template <typename CharT>
std::uint32_t text_view<CharT>::first_visible_line() const
{
    if (lines.empty()) return 0;
    return vellix::first_visible_line(lines, read_vertical_scroll_bar(hwnd).nPos, lines_height);
}

template <typename CharT>
std::uint32_t text_view<CharT>::page_height() const
{
    return shown_page().height;
}

template <typename CharT>
typename text_view<CharT>::visible_page text_view<CharT>::shown_page() const
{
    if (lines.empty()) return {};
    const std::uint32_t first = first_visible_line();
    return {first, vellix::page_height(lines, first, text_area_height())};
}

template <typename CharT>
void text_view<CharT>::on_size(std::int32_t width, std::int32_t height)
{
    client_width = width;
    client_height = height;
    // The bar stands elsewhere now; a move that did not redraw the frame
    // (SWP_NOREDRAW) would leave it where the thumb alone cannot tell.
    drawn_thumb = unknown_thumb_place;
    relayout();
    invalidate();
}

template void text_view<char>::append_paragraph(const paragraph&);
template void text_view<wchar_t>::append_paragraph(const paragraph&);
template void text_view<char>::append_paragraphs(std::span<const marked_paragraph>);
template void text_view<wchar_t>::append_paragraphs(std::span<const marked_paragraph>);
template bool text_view<char>::scroll_range_current() const;
template bool text_view<wchar_t>::scroll_range_current() const;
template void text_view<char>::store_paragraph(const paragraph&);
template void text_view<wchar_t>::store_paragraph(const paragraph&);
template void text_view<char>::store_paragraph_text(const paragraph&);
template void text_view<wchar_t>::store_paragraph_text(const paragraph&);
template void text_view<char>::lay_out(text_position);
template void text_view<wchar_t>::lay_out(text_position);
template void text_view<char>::draw_scroll_bar();
template void text_view<wchar_t>::draw_scroll_bar();
template void text_view<char>::refresh_scroll_bar();
template void text_view<wchar_t>::refresh_scroll_bar();
template thumb_place text_view<char>::current_thumb() const;
template thumb_place text_view<wchar_t>::current_thumb() const;
template void text_view<char>::on_frame_painted(HRGN);
template void text_view<wchar_t>::on_frame_painted(HRGN);
template void text_view<char>::after_frame_mouse_message();
template void text_view<wchar_t>::after_frame_mouse_message();
template std::optional<text_view<char>::shown_lines> text_view<char>::lines_on_screen(std::size_t) const;
template std::optional<text_view<wchar_t>::shown_lines> text_view<wchar_t>::lines_on_screen(std::size_t) const;
template std::size_t text_view<char>::last_paragraph_start() const;
template std::size_t text_view<wchar_t>::last_paragraph_start() const;
template void text_view<char>::show_change(const std::optional<shown_lines>&);
template void text_view<wchar_t>::show_change(const std::optional<shown_lines>&);
template void text_view<char>::invalidate_again();
template void text_view<wchar_t>::invalidate_again();
template void text_view<char>::invalidate();
template void text_view<wchar_t>::invalidate();
template void text_view<char>::layout(text_position);
template void text_view<wchar_t>::layout(text_position);
template void text_view<char>::relayout();
template void text_view<wchar_t>::relayout();
template void text_view<char>::update_scroll_range(std::int32_t);
template void text_view<wchar_t>::update_scroll_range(std::int32_t);
template void text_view<char>::set_scroll_range(std::int32_t);
template void text_view<wchar_t>::set_scroll_range(std::int32_t);
template std::uint32_t text_view<char>::wrap_width() const;
template std::uint32_t text_view<wchar_t>::wrap_width() const;
template std::uint32_t text_view<char>::effects_height() const;
template std::uint32_t text_view<wchar_t>::effects_height() const;
template std::uint32_t text_view<char>::text_area_height() const;
template std::uint32_t text_view<wchar_t>::text_area_height() const;
template std::uint64_t text_view<char>::total_height() const;
template std::uint64_t text_view<wchar_t>::total_height() const;
template std::uint32_t text_view<char>::first_visible_line() const;
template std::uint32_t text_view<wchar_t>::first_visible_line() const;
template std::uint32_t text_view<char>::page_height() const;
template std::uint32_t text_view<wchar_t>::page_height() const;
template text_view<char>::visible_page text_view<char>::shown_page() const;
template text_view<wchar_t>::visible_page text_view<wchar_t>::shown_page() const;
template void text_view<char>::on_size(std::int32_t, std::int32_t);
template void text_view<wchar_t>::on_size(std::int32_t, std::int32_t);

} // namespace vellix
