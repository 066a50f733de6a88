#pragma once
// Word-wrap layout of a control's text into line records, and the line
// geometry that scrolling, painting and hit testing build on.
//
// Nothing here talks to the window system: glyph measurement comes from a
// FontSet, whose for_style(style) returns a font for a style record's
// font_style (or the control's own style for unstyled text) and never fails.
// A font has char_width(unit), abc(unit), kerning(first, second),
// pair_width(high, low), text_height() and style_flags().
//
// A paragraph is text ended by CR, LF, CR LF or the end of the text. Lines
// wrap at the first space of a run of spaces; a word wider than the line is
// cut between characters, and a character wider than the line stands alone.
// The layout after an append equals a full layout of the same text: an append
// wraps the last paragraph again when the new text goes on with it, and starts
// a new paragraph in the state the full layout has after a line break.

#include "vellix/chunked_sequence.h"
#include "vellix/junction_spacing.h"
#include "vellix/line_record.h"
#include "vellix/record_origin.h"
#include "vellix/style_record.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <type_traits>
#include <utility>

namespace vellix {

template <typename CharT>
using line_table = std::deque<line_record<CharT>>;

// Spacing codes: 0 none, 1 half a line, 2 one line, 3 one and a half, 4 two.
struct paragraph_spacing_codes {
    std::int32_t before = 0;
    std::int32_t after = 0;
    bool same_category_no_space = true;
};

struct layout_settings {
    // Characters are placed while the running width stays below this, compared
    // unsigned: a text area narrower than its margins wraps only at widest_line.
    std::uint32_t wrap_width = 0;
    // Room of the outline and the shadow, added to every font's height.
    std::uint32_t effects_height = 0;
    // Font style of text that no style record covers.
    std::uint32_t default_style = 0;
    paragraph_spacing_codes spacing;
};

// A line that nothing else wraps (a window narrower than its margins) still
// ends here, so that its width with overhangs, effects and alignment offsets
// stays within 32 bits.
inline constexpr std::int64_t widest_line = std::int64_t{1} << 30;

// The pixels a spacing code gives a line of the given height.
constexpr std::uint32_t paragraph_spacing_pixels(std::uint32_t height, std::int32_t code)
{
    switch (code) {
    case 1: return height / 2;
    case 2: return height;
    case 3: return height + height / 2;
    case 4: return 2 * height;
    default: return 0;
    }
}

template <typename CharT>
constexpr bool is_line_break(CharT c)
{
    return c == CharT('\r') || c == CharT('\n');
}

// Wide text is UTF-16: a high surrogate and the unit after it are one glyph.
template <typename CharT>
constexpr bool measures_surrogate_pairs = !std::is_same_v<CharT, char>;

template <typename CharT>
constexpr bool is_high_surrogate(CharT c)
{
    return c >= CharT(0xD800) && c <= CharT(0xDBFF);
}

template <typename CharT>
constexpr bool is_low_surrogate(CharT c)
{
    return c >= CharT(0xDC00) && c <= CharT(0xDFFF);
}

template <typename CharT, typename FontSet>
class line_layout {
public:
    using text_sequence = lib::chunked_sequence<CharT>;
    using style_sequence = lib::chunked_sequence<style_record<CharT>>;
    using text_iterator = typename text_sequence::iterator;
    using style_iterator = typename style_sequence::iterator;
    using font_type = std::remove_reference_t<decltype(std::declval<FontSet&>().for_style(std::uint32_t{}))>;

    // total_height, when given, holds the sum of the pitches of `lines` and
    // is kept so: the layout adds and takes away the lines it changes.
    line_layout(text_sequence& text, style_sequence& styles, line_table<CharT>& lines, FontSet& fonts,
                const layout_settings& settings, const record_origin& origin = {},
                std::uint64_t* total_height = nullptr)
        : text_(text), styles_(styles), lines_(lines), fonts_(fonts), settings_(settings), origin_(origin),
          total_(total_height), cursor_(styles.begin())
    {
    }

    line_layout(const line_layout&) = delete;
    line_layout& operator=(const line_layout&) = delete;

    // from is begin() of the text (every line is laid out anew) or the start of
    // the text just appended (the lines before the last paragraph stay). Every
    // line's spacing and stored positions are brought up to date. An append
    // touches only the lines it lays out and those next to them, so its cost
    // does not grow with the text held.
    void run(text_iterator from)
    {
        std::size_t first_respaced = 0;
        if (from.index == 0 || lines_.empty()) {
            lines_.clear();
            if (total_) *total_ = 0;
            from = text_.begin();
        } else {
            first_respaced = stale_lines_from(from.index);
        }
        if (!text_.empty()) scan(from.index == 0 ? scan_start{from, &default_font(), 0} : resume(from.index));
        assign_spacing(std::min(first_respaced, first_laid_out_));
    }

private:
    static constexpr CharT space = CharT(' ');
    static constexpr CharT carriage_return = CharT('\r');
    static constexpr CharT line_feed = CharT('\n');

    // Where a scan begins and the state that the full layout has there.
    struct scan_start {
        text_iterator at;
        font_type* font;
        std::uint32_t height;
    };

    // The scan start of an append layout that began at old_end. Removes the
    // lines that will be laid out again.
    scan_start resume(std::uint32_t old_end)
    {
        const line_record<CharT>& last = lines_.back();
        // The style walk starts near the end, not at the first record.
        cursor_ = styles_.at(origin_.held_style(last.style_index));
        const text_iterator last_end = text_.at(origin_.held_text(last.end_pos));
        text_iterator at;
        if (last_end.index < old_end && is_line_break(*last_end)) {
            // The old text ended with a line break; a CR may find its LF now.
            at = after_break(last_end);
        } else {
            // The new text goes on with the last paragraph (or ends it with a
            // break): wrap the whole paragraph again.
            std::uint32_t paragraph_start = last.begin_pos;
            drop_last_line();
            while (!lines_.empty() && lines_.back().wraps) {
                paragraph_start = lines_.back().begin_pos;
                drop_last_line();
            }
            at = text_.at(origin_.held_text(paragraph_start));
        }
        first_laid_out_ = lines_.size();
        if (lines_.empty()) return {at, &default_font(), 0};
        font_type& break_font = font_at(origin_.held_text(lines_.back().end_pos));
        return {at, &break_font, line_height(break_font)};
    }

    void drop_last_line()
    {
        if (total_) *total_ -= lines_.back().pitch();
        lines_.pop_back();
    }

    // The first of the lines laid out before that stood past the last style
    // record: the records appended since may give them a category, and so
    // their paragraphs other spacing. Their style indices rise with the
    // lines, so the search halves.
    std::size_t stale_lines_from(std::uint32_t old_end) const
    {
        std::uint32_t first_new = styles_.size();
        if (first_new == 0) return lines_.size();
        auto record = styles_.end();
        while (record.index > 0) {
            --record;
            if (origin_.held_text(record->begin_pos) < old_end) break;
            first_new = record.index;
        }
        if (first_new == styles_.size()) return lines_.size();
        const auto stale = std::partition_point(lines_.begin(), lines_.end(), [&](const line_record<CharT>& line) {
            return origin_.held_style(line.style_index) < first_new;
        });
        return static_cast<std::size_t>(stale - lines_.begin());
    }

    void scan(const scan_start& start)
    {
        const text_iterator text_end = text_.end();
        text_iterator p = start.at;
        seek_style(p.index);

        std::int32_t x = 0;
        text_iterator line_start = p;
        text_iterator break_point = p;
        std::int32_t width_at_break = 0;
        std::uint32_t height_at_break = 0;
        CharT previous = 0;
        CharT current = 0;
        font_type* previous_font = start.font;
        font_type* current_font = start.font;
        open_line(start.height);

        while (p != text_end) {
            previous = current;
            current = *p;
            const text_iterator char_start = p;
            if (current == space && previous != space && p != line_start) {
                break_point = p;
                width_at_break = x + std::abs(current_font->abc(previous).c);
                height_at_break = lines_.back().height;
            }
            text_iterator next = p;
            ++next;
            previous_font = current_font;
            current_font = &font_at(p.index);
            raise_height(*current_font);
            std::int32_t width = current_font->char_width(current);
            if constexpr (measures_surrogate_pairs<CharT>) {
                // A high surrogate takes the next unit with it, but never a line break.
                if (is_high_surrogate(current) && next != text_end && !is_line_break(*next)) {
                    const CharT second = *next;
                    if (is_low_surrogate(second)) width = current_font->pair_width(current, second);
                    p = next;
                    ++next;
                    current = second;
                }
            }

            bool new_line = false;
            if (is_line_break(current)) {
                close_line(line_start, p, x + std::abs(previous_font->abc(previous).c), 0);
                if (current == carriage_return && next != text_end && *next == line_feed) ++next;
                line_start = next;
                new_line = true;
            } else {
                const std::int32_t gap = junction_spacing(previous, current, *previous_font, current_font);
                const std::int64_t reach = std::int64_t{x} + width + gap;
                if (reach <= widest_line && static_cast<std::uint32_t>(reach) < settings_.wrap_width) {
                    x = static_cast<std::int32_t>(reach);
                } else {
                    new_line = true;
                    if (current == space) {
                        // The space belongs to no line.
                        close_line(line_start, p, x + gap, 1);
                        line_start = next;
                    } else if (break_point != line_start) {
                        // Back to the character after the last break point.
                        close_line(line_start, break_point, width_at_break, 1);
                        lines_.back().height = height_at_break;
                        next = break_point;
                        ++next;
                        line_start = next;
                    } else if (line_start != char_start) {
                        // A word wider than the line: cut before this character.
                        close_line(line_start, char_start, x + std::abs(previous_font->abc(previous).c), 1);
                        next = char_start;
                        line_start = next;
                    } else {
                        // Wider than the line on its own: it stands alone.
                        close_line(line_start, next, x + std::abs(previous_font->abc(CharT{}).c), 1);
                        line_start = next;
                    }
                }
            }

            p = next;
            if (p != text_end) seek_style(p.index);
            if (new_line) {
                open_line(line_height(*current_font));
                x = 0;
                current = 0;
                width_at_break = 0;
                height_at_break = lines_.back().height;
                break_point = p;
            }
        }

        if (line_start != text_end)
            close_line(line_start, text_end, x + junction_spacing(current, CharT{}, *current_font, nullptr), 0);
        else
            lines_.pop_back(); // it would be empty
    }

    // Gives the lines from `first` on their paragraph spacing, and the line
    // before them its spacing below, keeping the total height.
    void assign_spacing(std::size_t first)
    {
        const std::size_t first_changed = first > 0 ? first - 1 : 0;
        if (total_)
            for (std::size_t i = first_changed; i < std::min(first_laid_out_, lines_.size()); ++i)
                *total_ -= lines_[i].pitch();
        const paragraph_spacing_codes& codes = settings_.spacing;
        line_record<CharT>* previous = nullptr;
        std::int32_t previous_category = 0;
        style_iterator record = styles_.begin();
        const auto category_of = [&](const line_record<CharT>& line) {
            const std::uint32_t index = origin_.held_style(line.style_index);
            if (index >= styles_.size()) return std::int32_t{0};
            if (index < record.index || record.is_end()) record = styles_.at(index);
            record += static_cast<std::ptrdiff_t>(index) - static_cast<std::ptrdiff_t>(record.index);
            return record->category;
        };
        if (first > 0) {
            previous = &lines_[first - 1];
            previous_category = category_of(*previous);
        }
        for (std::size_t i = first; i < lines_.size(); ++i) {
            line_record<CharT>& line = lines_[i];
            const std::int32_t category = category_of(line);
            if (previous && previous->wraps == 0 &&
                !(category == previous_category && codes.same_category_no_space)) {
                previous->spacing_after = paragraph_spacing_pixels(previous->height, codes.after);
                line.spacing_before = paragraph_spacing_pixels(line.height, codes.before);
            } else {
                if (previous) previous->spacing_after = 0;
                line.spacing_before = 0;
            }
            previous = &line;
            previous_category = category;
        }
        if (total_)
            for (std::size_t i = first_changed; i < lines_.size(); ++i) *total_ += lines_[i].pitch();
    }

    void open_line(std::uint32_t height)
    {
        line_record<CharT>& line = lines_.emplace_back();
        line.style_index = origin_.stored_style(cursor_.index);
        line.height = height;
    }

    void close_line(text_iterator begin, text_iterator end, std::int32_t width, std::uint8_t wraps)
    {
        line_record<CharT>& line = lines_.back();
        line.begin_pos = origin_.stored_text(begin.index);
        line.end_pos = origin_.stored_text(end.index);
        line.width = width;
        line.wraps = wraps;
    }

    void raise_height(font_type& font)
    {
        const std::uint32_t height = line_height(font);
        if (lines_.back().height < height) lines_.back().height = height;
    }

    std::uint32_t line_height(font_type& font) const
    {
        return static_cast<std::uint32_t>(font.text_height()) + settings_.effects_height;
    }

    font_type& default_font() { return fonts_.for_style(settings_.default_style); }

    // The font of the character at pos; moves the style cursor there.
    font_type& font_at(std::uint32_t pos)
    {
        seek_style(pos);
        if (!cursor_.is_end() && origin_.held_text(cursor_->begin_pos) <= pos && pos < origin_.held_text(cursor_->end_pos))
            return fonts_.for_style(cursor_->font_style);
        return default_font();
    }

    // Moves the style cursor to the first record whose end lies after pos.
    // The records are in text order and do not overlap, so their ends rise.
    void seek_style(std::uint32_t pos)
    {
        while (cursor_.index > 0) {
            style_iterator before = cursor_;
            --before;
            if (origin_.held_text(before->end_pos) <= pos) break;
            cursor_ = before;
        }
        while (!cursor_.is_end() && origin_.held_text(cursor_->end_pos) <= pos) ++cursor_;
    }

    // The position after the line break at `at`, CR LF counting as one.
    text_iterator after_break(text_iterator at)
    {
        const bool carriage = *at == carriage_return;
        ++at;
        if (carriage && at != text_.end() && *at == line_feed) ++at;
        return at;
    }

    text_sequence& text_;
    style_sequence& styles_;
    line_table<CharT>& lines_;
    FontSet& fonts_;
    const layout_settings& settings_;
    const record_origin& origin_;
    std::uint64_t* total_;
    style_iterator cursor_;
    std::size_t first_laid_out_ = 0;
};

// Lays out `lines` from `from` (see line_layout::run).
template <typename CharT, typename FontSet>
void lay_out_lines(lib::chunked_sequence<CharT>& text, lib::chunked_sequence<style_record<CharT>>& styles,
                   line_table<CharT>& lines, FontSet& fonts, const layout_settings& settings,
                   typename lib::chunked_sequence<CharT>::iterator from, const record_origin& origin = {},
                   std::uint64_t* total_height = nullptr)
{
    line_layout<CharT, FontSet>(text, styles, lines, fonts, settings, origin, total_height).run(from);
}

// The sum of the pitches of all lines; huge fonts can take it past 32 bits.
template <typename CharT>
std::uint64_t total_height(const line_table<CharT>& lines)
{
    std::uint64_t sum = 0;
    for (const line_record<CharT>& line : lines) sum += line.pitch();
    return sum;
}

// The first line whose top is at or below the scroll position; the last line
// when none is; 0 without lines.
template <typename CharT>
std::uint32_t first_visible_line(const line_table<CharT>& lines, std::int32_t position)
{
    std::int64_t top = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (top >= position) return static_cast<std::uint32_t>(i);
        top += lines[i].pitch();
    }
    return lines.empty() ? 0 : static_cast<std::uint32_t>(lines.size() - 1);
}

// The same with the total height known: a position in the lower half is
// looked for from the last line up, so a view at the bottom of a long text
// walks only the lines it shows.
template <typename CharT>
std::uint32_t first_visible_line(const line_table<CharT>& lines, std::int32_t position, std::uint64_t total)
{
    if (lines.empty() || position <= 0 || static_cast<std::uint64_t>(position) <= total / 2)
        return first_visible_line(lines, position);
    // Tops from the last line up; the answer is the line after the last top
    // (going up) that lies above the position, or the last line.
    std::int64_t top = static_cast<std::int64_t>(total);
    for (std::size_t i = lines.size(); i-- > 0;) {
        top -= lines[i].pitch();
        if (top < position) return static_cast<std::uint32_t>(std::min(i + 1, lines.size() - 1));
    }
    return 0;
}

// The room of the whole lines that fit in area_height from line `first` on;
// the first line always counts. 0 without lines.
template <typename CharT>
std::uint32_t page_height(const line_table<CharT>& lines, std::uint32_t first, std::uint32_t area_height)
{
    if (first >= lines.size()) return 0;
    std::uint32_t sum = lines[first].pitch();
    for (std::size_t i = first + 1; i < lines.size(); ++i) {
        const std::uint32_t next = sum + lines[i].pitch();
        if (next > area_height) break;
        sum = next;
    }
    return sum;
}

// Paragraphs end with the lines that do not wrap.
template <typename CharT>
std::uint32_t paragraph_count(const line_table<CharT>& lines)
{
    std::uint32_t count = 0;
    for (const line_record<CharT>& line : lines) count += line.wraps == 0;
    return count;
}

} // namespace vellix
