#pragma once
// Making a control's style records from the runs of an appended paragraph,
// adjusting them to a removal of text, and re-deriving every record's cached
// iterators from its positions.
//
// The records must stay in text order without overlaps: the layout walks them
// with one cursor and the re-derivation only moves forward. Runs come from
// another module, so they are checked rather than trusted: bounds are clamped
// to their paragraph, empty or reversed runs make no record, and a run that
// starts before the end of the previous record is dropped.
//
// A Run has the fields of text_style_run: begin, end, category, font_style,
// text_colour, has_background and background_colour.

#include "vellix/chunked_sequence.h"
#include "vellix/style_record.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vellix {

template <typename CharT, typename Run>
void append_style_records(lib::chunked_sequence<style_record<CharT>>& styles, std::uint32_t paragraph_start,
                          std::uint32_t paragraph_length, const Run* runs, std::size_t run_count)
{
    std::uint32_t stored_end = 0;
    if (!styles.empty()) {
        auto last = styles.end();
        --last;
        stored_end = last->end_pos;
    }
    for (std::size_t i = 0; i < run_count; ++i) {
        const Run& run = runs[i];
        const std::uint32_t begin = std::min<std::uint32_t>(run.begin, paragraph_length);
        const std::uint32_t end = std::min<std::uint32_t>(run.end, paragraph_length);
        if (begin >= end) continue;
        style_record<CharT> record;
        record.begin_pos = paragraph_start + begin;
        record.end_pos = paragraph_start + end;
        if (record.begin_pos < stored_end) continue;
        record.category = run.category;
        record.font_style = run.font_style;
        record.text_colour = run.text_colour;
        record.has_background = run.has_background;
        record.background_colour = run.background_colour;
        styles.push_back(record);
        stored_end = record.end_pos;
    }
}

// Adjusts the records to the removal of [start, start + length) from the text,
// before the characters are erased: a record inside the range goes, one that
// reaches into it from either side is cut at it, and everything after it moves
// down by the length. Returns how many records went, by which the style
// positions of later lines move down. The iterators are re-derived once the
// characters are gone.
template <typename CharT>
std::uint32_t remove_style_records(lib::chunked_sequence<style_record<CharT>>& styles, std::uint32_t start,
                                   std::uint32_t length)
{
    const std::uint32_t end = start + length;
    std::uint32_t erased = 0;
    for (auto it = styles.begin(); it.index < styles.size();) {
        style_record<CharT>& record = *it;
        if (record.begin_pos < start && record.end_pos > start) {
            // Spanning the whole range, it keeps its part after the range.
            record.end_pos = record.end_pos > end ? record.end_pos - length : start;
        } else if (record.begin_pos >= start && record.end_pos <= end) {
            it = styles.erase(it);
            ++erased;
            continue;
        } else if (record.begin_pos < end && record.end_pos > end) {
            record.begin_pos = start;
            record.end_pos -= length;
        } else if (record.begin_pos >= end) {
            record.begin_pos -= length;
            record.end_pos -= length;
        }
        ++it;
    }
    return erased;
}

// One forward walk over the text sets every record's iterators to its
// positions, which are first clamped to the text length.
template <typename CharT>
void rederive_style_positions(lib::chunked_sequence<CharT>& text, lib::chunked_sequence<style_record<CharT>>& styles)
{
    const std::uint32_t length = text.size();
    auto running = text.begin();
    std::uint32_t previous = 0;
    for (style_record<CharT>& record : styles) {
        record.begin_pos = std::min(record.begin_pos, length);
        record.end_pos = std::min(record.end_pos, length);
        running += static_cast<std::ptrdiff_t>(record.begin_pos) - static_cast<std::ptrdiff_t>(previous);
        record.begin = running;
        previous = record.begin_pos;
        running += static_cast<std::ptrdiff_t>(record.end_pos) - static_cast<std::ptrdiff_t>(previous);
        record.end = running;
        previous = record.end_pos;
    }
}

} // namespace vellix
