#pragma once
// Removing whole paragraphs from a control's text without laying anything out
// again: the characters, the style records, the lines and the markers of the
// paragraphs go, and everything after them moves down.
//
// A removal of the oldest paragraphs (a trim) moves the record origin instead
// of the records after them, so it costs what it removes: the lines, records,
// markers and chunks of the removed text, and nothing held after it. Any
// other removal moves the records, lines and markers after the removed text.
//
// No window-system calls: what the scroll bar must do about the removal comes
// back as numbers.

#include "vellix/chunked_sequence.h"
#include "vellix/line_layout.h"
#include "vellix/marker_queue.h"
#include "vellix/record_origin.h"
#include "vellix/style_record.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
    // Records and lines that the removal read or changed: what it cost.
    std::size_t records_touched = 0;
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

// The top of the first line that starts at or after the (held) position, if any.
template <typename CharT>
std::optional<std::uint64_t> top_of_line_from(const line_table<CharT>& lines, const record_origin& origin,
                                              std::uint32_t position)
{
    std::uint64_t y = 0;
    for (const line_record<CharT>& line : lines) {
        if (origin.held_text(line.begin_pos) >= position) return y;
        y += line.pitch();
    }
    return std::nullopt;
}

// Moves every stored position and style index back to an origin of 0.
template <typename CharT>
void rebase_records(lib::chunked_sequence<style_record<CharT>>& styles, line_table<CharT>& lines,
                    record_origin& origin)
{
    for (style_record<CharT>& record : styles) {
        record.begin_pos = origin.held_text(record.begin_pos);
        record.end_pos = origin.held_text(record.end_pos);
    }
    for (line_record<CharT>& line : lines) {
        line.begin_pos = origin.held_text(line.begin_pos);
        line.end_pos = origin.held_text(line.end_pos);
        line.style_index = origin.held_style(line.style_index);
    }
    origin = {};
}

// The style records of a removal of [start, end) (held) before the characters
// go: those inside it are erased (their count comes back, by which later
// style indices move down), one that reaches into it from before is cut at
// its start, one that reaches out of it starts at its start, and the later
// ones move down, unless the removal is a trim and the origin moves instead.
// `first` is a record at or before the first one that ends after start.
template <typename CharT>
std::uint32_t remove_style_records(lib::chunked_sequence<style_record<CharT>>& styles, const record_origin& origin,
                                   typename lib::chunked_sequence<style_record<CharT>>::iterator first,
                                   std::uint32_t start, std::uint32_t end, std::size_t& touched)
{
    const std::uint32_t length = end - start;
    const bool trim = start == 0;
    // Erased: the block that lies inside the range, empty ones at its end too.
    auto block = first;
    while (!block.is_end() && origin.held_text(block->begin_pos) < start) ++block;
    auto block_end = block;
    while (!block_end.is_end() && origin.held_text(block_end->end_pos) <= end) ++block_end;
    const auto erased = static_cast<std::uint32_t>(block_end.index - block.index);
    touched += erased;
    // The record before the block may reach into the range.
    if (block.index > 0) {
        auto before = block;
        --before;
        style_record<CharT>& record = *before;
        const std::uint32_t record_end = origin.held_text(record.end_pos);
        if (record_end > start)
            record.end_pos = origin.stored_text(record_end > end ? record_end - length : start);
    }
    if (erased > 0) styles.erase(block, block_end);

    // After a trim the origin moves by the length: a record past the range
    // keeps its stored positions, and only one that starts inside it changes.
    auto after = styles.at(block.index);
    const std::uint32_t moved_origin = trim ? origin.text + length : origin.text;
    for (; !after.is_end(); ++after) {
        style_record<CharT>& record = *after;
        ++touched;
        const std::uint32_t b = origin.held_text(record.begin_pos);
        const std::uint32_t e = origin.held_text(record.end_pos);
        if (trim && b >= end) break;
        record.begin_pos = (b < end ? start : b - length) + moved_origin;
        record.end_pos = (e > end ? e - length : start) + moved_origin;
    }
    return erased;
}

// Removes the paragraphs first to first_kept - 1, counted from 0 by the lines
// that end a paragraph. Without a paragraph first_kept everything from
// paragraph first on goes; first_kept <= first or no paragraph first removes
// nothing. The lines erased are exactly those of the removed paragraphs, so
// an empty first line of paragraph first_kept stays. `positions` (selection,
// anchor) follow index_after_removal.
template <typename CharT, typename Marker>
paragraph_removal remove_paragraphs(lib::chunked_sequence<CharT>& text,
                                    lib::chunked_sequence<style_record<CharT>>& styles, line_table<CharT>& lines,
                                    record_origin& origin, marker_queue<Marker>& markers,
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
        ++removal.records_touched;
        if (paragraph == first && !first_line) {
            first_line = i;
            start = origin.held_text(line.begin_pos);
            start_y = y;
        } else if (paragraph == first_kept) {
            end_line = i;
            end = origin.held_text(line.begin_pos);
            end_y = y;
            break;
        }
        if (line.wraps == 0) ++paragraph;
        y += line.pitch();
    }
    if (!first_line || end <= start) return removal;
    const std::uint32_t length = end - start;
    const bool trim = start == 0;

    const std::uint32_t first_record = origin.held_style(lines[*first_line].style_index);
    const auto erase_from = lines.begin() + static_cast<std::ptrdiff_t>(*first_line);
    const auto erase_to = lines.begin() + static_cast<std::ptrdiff_t>(end_line);
    removal.paragraphs = static_cast<std::uint32_t>(
        std::count_if(erase_from, erase_to, [](const line_record<CharT>& line) { return line.wraps == 0; }));
    lines.erase(erase_from, erase_to);
    const std::uint32_t records_erased =
        remove_style_records(styles, origin, styles.at(std::min(first_record, styles.size())), start, end,
                             removal.records_touched);
    markers.remove(start, end);

    auto erase_start = text.at(start);
    auto erase_end = erase_start;
    erase_end += static_cast<std::ptrdiff_t>(length);
    text.erase(erase_start, erase_end);

    if (trim) {
        origin.text += length;
        origin.style += records_erased;
    } else {
        for (std::size_t i = *first_line; i < lines.size(); ++i) {
            line_record<CharT>& line = lines[i];
            ++removal.records_touched;
            line.begin_pos -= length;
            line.end_pos -= length;
            line.style_index -= records_erased;
        }
    }
    if (origin.needs_rebase()) rebase_records(styles, lines, origin);
    // Only the index of a stale position is read.
    for (auto* position : positions) *position = text.at(index_after_removal(position->index, start, end));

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
