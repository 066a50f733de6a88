#pragma once
// Removing whole paragraphs from a control's text without laying anything out
// again: the characters, the style records, the lines and the markers of the
// paragraphs go, everything after them moves down, and every cached iterator
// is re-derived from its position before the function returns, so nothing
// can paint or hit-test with an iterator into freed or shifted chunks.
//
// No window-system calls: what the scroll bar must do about the removal comes
// back as numbers.

#include "vellix/chunked_sequence.h"
#include "vellix/line_layout.h"
#include "vellix/style_record.h"
#include "vellix/style_runs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

namespace vellix {

// Where a position goes when [start, end) is removed: into the gap's start
// when it lay inside, down by the removed length when it lay after.
constexpr std::uint32_t index_after_removal(std::uint32_t index, std::uint32_t start, std::uint32_t end)
{
    if (index < start) return index;
    return index < end ? start : index - (end - start);
}

struct paragraph_removal {
    std::uint32_t start = 0; // first removed character
    std::uint32_t length = 0; // characters removed; 0: nothing changed
    std::uint32_t paragraphs = 0; // paragraphs removed
    std::uint64_t start_y = 0; // top of the first removed line
    std::uint64_t end_y = 0; // top of the first kept line after them; the old total without one
    std::uint64_t height = 0; // sum of the pitches of the removed lines
};

// How far the view moves for a removal: to where the removed paragraphs began
// when its top lay in them, up by the removed height when it lay below them,
// not at all when it lay above them.
constexpr std::int64_t scroll_shift_after_removal(std::int64_t position, const paragraph_removal& removal)
{
    const auto start_y = static_cast<std::int64_t>(removal.start_y);
    const auto end_y = static_cast<std::int64_t>(removal.end_y);
    if (start_y <= position && position <= end_y) return start_y - position;
    if (position > end_y) return -static_cast<std::int64_t>(removal.height);
    return 0;
}

// Sets every line's iterators from its stored positions, clamped to the text
// and the style records, in one forward walk over each sequence. With a
// removal of `length` characters and `records` style records before line
// `first_moved`, that line and the ones after it move down first.
template <typename CharT>
void rederive_line_positions(lib::chunked_sequence<CharT>& text, lib::chunked_sequence<style_record<CharT>>& styles,
                             line_table<CharT>& lines, std::size_t first_moved = 0, std::uint32_t length = 0,
                             std::uint32_t records = 0)
{
    const std::uint32_t text_length = text.size();
    const std::uint32_t record_count = styles.size();
    auto running = text.begin();
    auto record = styles.begin();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        line_record<CharT>& line = lines[i];
        if (i >= first_moved) {
            line.begin_pos -= std::min(line.begin_pos, length);
            line.end_pos -= std::min(line.end_pos, length);
            line.style_index -= std::min(line.style_index, records);
        }
        line.begin_pos = std::min(line.begin_pos, text_length);
        line.end_pos = std::min(std::max(line.end_pos, line.begin_pos), text_length);
        line.style_index = std::min(line.style_index, record_count);
        place_iterators(line, running);
        // Lines in text order have rising style indices; a step back (a
        // clamped table) starts the walk again.
        if (line.style_index < record.index) record = styles.begin();
        record += static_cast<std::ptrdiff_t>(line.style_index) - static_cast<std::ptrdiff_t>(record.index);
        line.style = record;
    }
}

// Drops the markers inside [start, end) and moves the later ones down.
template <typename Marker>
void remove_markers(std::deque<Marker>& markers, std::uint32_t start, std::uint32_t end)
{
    std::erase_if(markers, [&](const Marker& m) { return m.text_position >= start && m.text_position < end; });
    for (Marker& m : markers)
        if (m.text_position >= end) m.text_position -= end - start;
}

// The top of the first line that starts at or after the position, if any.
template <typename CharT>
std::optional<std::uint64_t> top_of_line_from(const line_table<CharT>& lines, std::uint32_t position)
{
    std::uint64_t y = 0;
    for (const line_record<CharT>& line : lines) {
        if (line.begin_pos >= position) return y;
        y += line.pitch();
    }
    return std::nullopt;
}

// Removes the paragraphs first to first_kept - 1, counted from 0 by the lines
// that end a paragraph. Without a paragraph first_kept everything from
// paragraph first on goes; first_kept <= first or no paragraph first removes
// nothing. The lines erased are exactly those of the removed paragraphs, so
// an empty first line of paragraph first_kept stays. `positions` (selection,
// anchor) follow index_after_removal and are re-derived like the rest.
template <typename CharT, typename Marker>
paragraph_removal remove_paragraphs(lib::chunked_sequence<CharT>& text,
                                    lib::chunked_sequence<style_record<CharT>>& styles, line_table<CharT>& lines,
                                    std::deque<Marker>& markers,
                                    std::span<typename lib::chunked_sequence<CharT>::iterator* const> positions,
                                    std::uint32_t first, std::uint32_t first_kept)
{
    paragraph_removal removal;
    if (first_kept <= first) return removal;

    // The lines and text of the paragraphs, and where they stand. A trim
    // finds them among the first lines.
    std::optional<std::size_t> first_line;
    std::size_t end_line = lines.size();
    std::uint32_t start = text.size();
    std::uint32_t end = text.size();
    std::uint64_t start_y = 0;
    std::optional<std::uint64_t> end_y;
    std::uint32_t paragraph = 0;
    std::uint64_t y = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const line_record<CharT>& line = lines[i];
        if (paragraph == first && !first_line) {
            first_line = i;
            start = line.begin_pos;
            start_y = y;
        } else if (paragraph == first_kept) {
            end_line = i;
            end = line.begin_pos;
            end_y = y;
            break;
        }
        if (line.wraps == 0) ++paragraph;
        y += line.pitch();
    }
    if (!first_line || end <= start) return removal;
    const std::uint32_t length = end - start;

    const auto erase_from = lines.begin() + static_cast<std::ptrdiff_t>(*first_line);
    const auto erase_to = lines.begin() + static_cast<std::ptrdiff_t>(end_line);
    removal.paragraphs = static_cast<std::uint32_t>(
        std::count_if(erase_from, erase_to, [](const line_record<CharT>& line) { return line.wraps == 0; }));
    lines.erase(erase_from, erase_to);
    const std::uint32_t records_erased = remove_style_records(styles, start, length);
    remove_markers(markers, start, end);

    auto erase_start = text.begin();
    erase_start += static_cast<std::ptrdiff_t>(start);
    auto erase_end = erase_start;
    erase_end += static_cast<std::ptrdiff_t>(length);
    text.erase(erase_start, erase_end);

    move_style_records_down(text, styles, start, length);
    rederive_line_positions(text, styles, lines, *first_line, length, records_erased);
    // Only the index of a stale position is read.
    for (auto* position : positions) {
        const std::uint32_t index = index_after_removal(position->index, start, end);
        *position = text.at(index);
    }

    removal.start = start;
    removal.length = length;
    removal.start_y = start_y;
    // Without a paragraph first_kept the walk went through every line: y is
    // the old total, and a view above the removed tail stays where it is.
    removal.end_y = end_y.value_or(y);
    removal.height = removal.end_y - start_y;
    return removal;
}

} // namespace vellix
