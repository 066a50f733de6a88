#pragma once
// Making a control's style records from the runs of an appended paragraph.
//
// The records must stay in text order without overlaps: the layout and the
// painter walk them with one cursor. Runs come from another module, so they
// are checked rather than trusted: bounds are clamped to their paragraph,
// empty or reversed runs make no record, and a run that starts before the end
// of the previous record is dropped. Every record so lies within the text,
// and appending more text moves none of them.
//
// A Run has the fields of text_style_run: begin, end, category, font_style,
// text_colour, has_background and background_colour.

#include "vellix/chunked_sequence.h"
#include "vellix/style_record.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vellix {

// paragraph_start is stored (counted from the record origin).
template <typename CharT, typename Run>
void append_style_records(lib::chunked_sequence<style_record<CharT>>& styles, std::uint32_t paragraph_start,
                          std::uint32_t paragraph_length, const Run* runs, std::size_t run_count)
{
    std::uint32_t stored_end = paragraph_start;
    if (!styles.empty()) {
        auto last = styles.end();
        --last;
        stored_end = std::min(last->end_pos, paragraph_start);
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

} // namespace vellix
