#pragma once
// Making a control's style records from the runs of an appended paragraph,
// removing them with a removal of text, and re-deriving the records' cached
// iterators from their positions.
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

// Sets the iterators of a record (a style record or a line) from its
// positions, moving `running` from where it stands to each of them in turn.
template <typename Record, typename Iterator>
void place_iterators(Record& record, Iterator& running)
{
    running += static_cast<std::ptrdiff_t>(record.begin_pos) - static_cast<std::ptrdiff_t>(running.index);
    record.begin = running;
    running += static_cast<std::ptrdiff_t>(record.end_pos) - static_cast<std::ptrdiff_t>(running.index);
    record.end = running;
}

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

// Erases the records that lie inside [start, start + length), before the
// characters go; returns how many went, by which the style positions of later
// lines move down. In text order they are one block, found by skipping the
// records before it. The records that reach into the range or lie after it
// are cut and moved by move_style_records_down once the characters are gone.
template <typename CharT>
std::uint32_t remove_style_records(lib::chunked_sequence<style_record<CharT>>& styles, std::uint32_t start,
                                   std::uint32_t length)
{
    const std::uint32_t end = start + length;
    auto first = styles.end();
    std::uint32_t erased = 0;
    for (auto it = styles.begin(); !it.is_end(); ++it) {
        if (it->begin_pos < start) continue;
        if (it->end_pos > end) break;
        if (erased++ == 0) first = it;
    }
    if (erased > 0) styles.erase(first, first + static_cast<std::ptrdiff_t>(erased));
    return erased;
}

// After [start, start + length) went from the text and its records went with
// remove_style_records: cuts a record that reached into the range from before
// at its start (one that spanned it keeps its part after it), starts one that
// reached out of it at its start, moves the later ones down, and re-derives
// every record's iterators, all in one walk.
template <typename CharT>
void move_style_records_down(lib::chunked_sequence<CharT>& text,
                             lib::chunked_sequence<style_record<CharT>>& styles, std::uint32_t start,
                             std::uint32_t length)
{
    const std::uint32_t end = start + length;
    const std::uint32_t text_length = text.size();
    auto running = text.begin();
    for (style_record<CharT>& record : styles) {
        if (record.begin_pos < start) {
            if (record.end_pos > start) record.end_pos = record.end_pos > end ? record.end_pos - length : start;
        } else {
            record.begin_pos = record.begin_pos < end ? start : record.begin_pos - length;
            record.end_pos = record.end_pos > end ? record.end_pos - length : start;
        }
        record.begin_pos = std::min(record.begin_pos, text_length);
        record.end_pos = std::min(std::max(record.end_pos, record.begin_pos), text_length);
        place_iterators(record, running);
    }
}

// After text was appended at old_length. Appending moves no character, so
// only a record that reaches the old end can hold an iterator that no longer
// designates its position (the old end()), and the new records have none
// yet: the walk starts at the first of them, from the end of the record
// before, which is still true. The result equals rederive_style_positions.
template <typename CharT>
void rederive_appended_style_positions(lib::chunked_sequence<CharT>& text,
                                       lib::chunked_sequence<style_record<CharT>>& styles,
                                       std::uint32_t old_length)
{
    auto first = styles.end();
    while (first.index > 0) {
        auto before = first;
        --before;
        if (before->end_pos < old_length) break;
        first = before;
    }
    const std::uint32_t length = text.size();
    auto running = text.begin();
    if (first.index > 0) {
        auto before = first;
        --before;
        running = before->end;
    }
    for (auto it = first; !it.is_end(); ++it) {
        style_record<CharT>& record = *it;
        record.begin_pos = std::min(record.begin_pos, length);
        record.end_pos = std::min(record.end_pos, length);
        place_iterators(record, running);
    }
}

// One forward walk over the text sets every record's iterators to its
// positions, which are first clamped to the text length.
template <typename CharT>
void rederive_style_positions(lib::chunked_sequence<CharT>& text, lib::chunked_sequence<style_record<CharT>>& styles)
{
    const std::uint32_t length = text.size();
    auto running = text.begin();
    for (style_record<CharT>& record : styles) {
        record.begin_pos = std::min(record.begin_pos, length);
        record.end_pos = std::min(record.end_pos, length);
        place_iterators(record, running);
    }
}

} // namespace vellix
