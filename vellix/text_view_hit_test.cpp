// The character and the word under a client point, found by rerunning the
// drawing of the lines in its hit-test mode, and the line geometry that the
// snapping of a drag shares with painting.
#include "vellix/text_view.h"

#include <algorithm>

namespace vellix {

template <typename CharT>
typename text_view<CharT>::text_position text_view<CharT>::hit_test(POINT point, bool snap)
{
    // Without this return the snapping below would index a line that does not exist.
    if (lines.empty()) return text.end();

    hit_test_point = point;
    // Reset first, so that a walk that finds nothing reports end() and not the character of an
    // earlier call.
    hit_test_result = text.end();
    hit_test_mode = 1;
    // The destructor clears the mode on every way out, an exception included. Left at 1, it would
    // make the next paint search for a point instead of drawing.
    struct mode_reset {
        std::uint8_t& mode;
        ~mode_reset() { mode = 0; }
    } const reset{hit_test_mode};
    // Drawing in hit-test mode touches no device context.
    draw_lines(nullptr, RECT{0, 0, client_width - 1, client_height - 1});
    // An index below the text size is a real character. Otherwise the result is end(), which is
    // final unless the caller wants snapping.
    if (hit_test_result.index < text.size() || !snap) return hit_test_result;

    const visible_page page = shown_page();
    const view_geometry view = geometry();
    const std::uint32_t index = line_at_y(lines, view, page.first, page.height, point.y);
    const line_record<CharT>& line = lines[index];
    const std::int32_t top = line_origin(lines, view, page.first, page.height, index).y;
    // Line records count positions from origin, so held_text converts them to an index in the text
    // held now before position_at can use them.
    if (snap_to_line(line, top, view, client_point{point.x, point.y}) == line_side::begin)
        return position_at(origin.held_text(line.begin_pos));
    return position_at(origin.held_text(line.end_pos));
}

template <typename CharT>
text_range<CharT> text_view<CharT>::word_range_at(POINT point, const CharT* word_chars)
{
    // Asks without snapping: a point beside the text must give an empty range, not the word at the
    // end of the nearest line.
    return word_around(text, hit_test(point, false), word_characters<CharT>(word_chars));
}

template <typename CharT>
std::uint32_t text_view<CharT>::word_at_point(POINT point, const word_request& request)
{
    const text_range<CharT> word = word_range_at(point, request.word_chars);
    // A request without a buffer has no room.
    const std::uint32_t room = request.buffer ? request.buffer_size : 0;
    // The smaller value is taken at full width and then narrowed, which loses nothing because room
    // is itself 32 bits.
    const auto copied = static_cast<std::uint32_t>(std::min<std::size_t>(word.length(), room));
    auto last = word.first;
    last += static_cast<typename text_sequence::difference_type>(copied);
    CharT* const written_end = copy_to_buffer(word.first, last, request.buffer);
    // The terminator is written only if there is room after the word. Five characters with room
    // for 10 store 5 and a terminator and return 6; with room for 5 or 3 they return 5 or 3,
    // unterminated. With no buffer this returns 0 before anything is written through the null
    // pointer.
    if (copied == room) return copied;
    *written_end = CharT{};
    return copied + 1;
}

template <typename CharT>
std::uint32_t text_view<CharT>::word_length(POINT point, const word_request* request)
{
    // Counts the characters alone, without the terminator that word_at_point may add. A null
    // request means no character set.
    return static_cast<std::uint32_t>(word_range_at(point, request ? request->word_chars : nullptr).length());
}

template text_view<char>::text_position text_view<char>::hit_test(POINT, bool);
template text_view<wchar_t>::text_position text_view<wchar_t>::hit_test(POINT, bool);
template text_range<char> text_view<char>::word_range_at(POINT, const char*);
template text_range<wchar_t> text_view<wchar_t>::word_range_at(POINT, const wchar_t*);
template std::uint32_t text_view<char>::word_at_point(POINT, const word_request&);
template std::uint32_t text_view<wchar_t>::word_at_point(POINT, const word_request&);
template std::uint32_t text_view<char>::word_length(POINT, const word_request*);
template std::uint32_t text_view<wchar_t>::word_length(POINT, const word_request*);

} // namespace vellix
