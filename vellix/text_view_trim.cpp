// Removing old paragraphs and scroll markers.
#include "vellix/text_view.h"

#include "vellix/line_placement.h"
#include "vellix/paragraph_removal.h"
#include "vellix/scroll_bar.h"

#include <array>

namespace vellix {

// The order matters: the lines on screen are noted while they still exist, the text and its
// records are cut, and only then are the scroll bar, cursor and screen brought up to date. If
// nothing was removed, none of these is touched.
template <typename CharT>
void text_view<CharT>::remove_paragraphs(std::uint32_t first, std::uint32_t first_kept)
{
    // What goes from the front leaves the lines after it where they were.
    const std::optional<shown_lines> before = first == 0 ? lines_on_screen(lines.size()) : std::nullopt;
    const paragraph_removal removal = remove_paragraph_text(first, first_kept);
    if (removal.length == 0) return;
    // Once for the whole removal: it may re-enter through WM_SIZE and lay
    // everything out again.
    if (removal.height > 0) {
        // Read before the new range is set, since a shorter range can itself move the position.
        const std::int64_t position = read_vertical_scroll_bar(hwnd).nPos;
        set_scroll_range(clamp_to_int32(scroll_shift_after_removal(position, removal)));
    }
    refresh_cursor();
    show_change(before);
}

// Cuts the text and brings the members that depend on it into step, without setting the scroll
// range or repainting. remove_paragraphs relies on this being finished before it sets the range,
// where re-entry can occur.
template <typename CharT>
paragraph_removal text_view<CharT>::remove_paragraph_text(std::uint32_t first, std::uint32_t first_kept)
{
    // Addresses, not copies, so that the removal can adjust the selection ends and the anchor in
    // place.
    const std::array<text_position*, 3> positions{&selection_start, &selection_end, &anchor};
    // The qualified name is needed: unqualified, it would find the member function of the same
    // name.
    const paragraph_removal removal =
        vellix::remove_paragraphs(text, styles, lines, origin, markers, std::span(positions), first, first_kept);
    if (removal.length == 0) return removal;
    paragraphs_held -= removal.paragraphs;
    lines_height -= removal.height;
    // An earlier hit may refer to text that has moved or gone, so it is reset to the end of the
    // text as it is now.
    hit_test_result = text.end();
    return removal;
}

template <typename CharT>
void text_view<CharT>::set_marker(std::int32_t id)
{
    // The current length is the offset at which the next appended character will stand: after 120
    // characters the marker gets 120. Duplicate ids are accepted.
    markers.push_back({text.size(), id});
}

// Searches in list order. A marker with the right id but no line to scroll to is passed over, so a
// later one with the same id can still be used; if none fits, the view stays put.
template <typename CharT>
void text_view<CharT>::scroll_to_marker(std::int32_t id)
{
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const vx_marker marker = markers[i];
        if (marker.id != id) continue;
        if (const auto top = top_of_line_from(lines, origin, marker.text_position)) {
            scroll_to(static_cast<std::int64_t>(*top));
            // Leaves at once, because the paint inside scroll_to may run code that changes the
            // markers.
            return;
        }
    }
}

template void text_view<char>::remove_paragraphs(std::uint32_t, std::uint32_t);
template void text_view<wchar_t>::remove_paragraphs(std::uint32_t, std::uint32_t);
template paragraph_removal text_view<char>::remove_paragraph_text(std::uint32_t, std::uint32_t);
template paragraph_removal text_view<wchar_t>::remove_paragraph_text(std::uint32_t, std::uint32_t);
template void text_view<char>::set_marker(std::int32_t);
template void text_view<wchar_t>::set_marker(std::int32_t);
template void text_view<char>::scroll_to_marker(std::int32_t);
template void text_view<wchar_t>::scroll_to_marker(std::int32_t);

} // namespace vellix
