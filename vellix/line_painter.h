#pragma once
// Drawing the laid-out lines, and the point test that reruns the drawing.
//
// Each visible line is cut into segments that lie in one style record (or
// between records); on a justified line each segment is cut again just after
// every space. Every segment is drawn twice: in the background pass (run
// background and selection fills) and then in the text pass (outline, shadow
// and the text). Characters are placed one by one with the cached advance
// widths and kerning that the layout used, and the gaps that kerning, slant
// changes and justification leave between segments are filled here, so the
// drawing places every character where the layout measured it.
//
// In a point test nothing is drawn: the same walk records the character whose
// cell holds the test point (a cell runs from a character's left edge to the
// next one's over the full pitch of its line; a point in the gap after a
// segment or a justified space finds the character before the gap), so a hit
// never disagrees with what is drawn. The last cell that matches wins.
//
// No window-system calls here. The Device draws:
//   select_font(Font&); places_characters(Font&) -> bool, false for a font
//   without metrics, whose text is output unplaced and not filled;
//   fill(const paint_rect&, colour); text_out(x, y, colour, units, count,
//   advances), advances being one per unit or null for unplaced output.
// Fonts are those of line_layout.h. Colours are COLORREF values.

#include "vellix/junction_spacing.h"
#include "vellix/line_layout.h"
#include "vellix/line_placement.h"
#include "vellix/record_origin.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace vellix {

// The background colour of a run that has none.
inline constexpr std::uint32_t no_background = 0xFFFFFFFF;

// What an effect or text takes when it would vanish against its own colour.
constexpr std::uint32_t inverse_colour(std::uint32_t colour)
{
    return ~colour & 0xFFFFFF;
}

// How the selection shows in this paint: the window style and focus decide.
struct selection_look {
    bool shown = false;
    std::uint32_t background = 0;
    std::uint32_t text = 0;
};

struct paint_settings {
    view_geometry view;
    line_placement placement;
    bool outline = false;
    std::uint32_t outline_colour = 0;
    bool shadow = false;
    std::uint32_t shadow_colour = 0;
    // Colour of text outside every style record.
    std::uint32_t default_text_colour = 0;
    // [selection_start, selection_end) by index.
    std::uint32_t selection_start = 0;
    std::uint32_t selection_end = 0;
    selection_look selection;

    // Where the text pass puts the text after its outline and shadow copies.
    std::int32_t effects_offset() const { return (outline ? 1 : 0) + (shadow ? 1 : 0); }
    // Height added to a font's by the copies.
    std::int32_t effects_height() const { return (outline ? 2 : 0) + (shadow ? 1 : 0); }
    std::int32_t effects_width() const { return effects_height(); }
};

// What the painter reads besides the lines: the text, its style records and
// the origin of the positions the records and lines store.
template <typename CharT>
struct painted_text {
    lib::chunked_sequence<CharT>& text;
    lib::chunked_sequence<style_record<CharT>>& styles;
    record_origin origin;
};

template <typename CharT>
struct point_test {
    client_point point;
    // Left alone when no character is under the point.
    typename lib::chunked_sequence<CharT>::iterator hit;
};

template <typename CharT, typename FontSet, typename Device>
class line_painter {
public:
    using text_iterator = typename lib::chunked_sequence<CharT>::iterator;
    using style_iterator = typename lib::chunked_sequence<style_record<CharT>>::iterator;
    using font_type = std::remove_reference_t<decltype(std::declval<FontSet&>().for_style(std::uint32_t{}))>;

    // With a point test the painter draws nothing and the device is not used.
    line_painter(const painted_text<CharT>& content, const line_table<CharT>& lines, FontSet& fonts, Device& device,
                 const paint_settings& settings, std::vector<CharT>& segment_buffer, point_test<CharT>* test = nullptr)
        : content_(content), lines_(lines), fonts_(fonts), device_(device), settings_(settings),
          segment_(segment_buffer), test_(test), text_cursor_(content.text.end()), style_cursor_(content.styles.end())
    {
    }

    line_painter(const line_painter&) = delete;
    line_painter& operator=(const line_painter&) = delete;

    // Draws the lines from the placement's first one down to the bottom of the
    // text area, skipping those outside the area (client coordinates).
    void draw_lines(const paint_rect& area)
    {
        if (lines_.empty()) return;
        if (!test_) device_.select_font(fonts_.base());
        const std::int32_t margin = settings_.view.margin;
        const std::int64_t text_height = settings_.view.text_height();
        std::int64_t y = settings_.placement.offset;
        for (std::size_t i = settings_.placement.first; i < lines_.size() && y < text_height; ++i) {
            const line_record<CharT>& line = lines_[i];
            const std::int64_t pitch = line.pitch();
            const std::int64_t top = margin + y;
            const bool wanted = test_ ? top <= test_->point.y && test_->point.y < top + pitch
                                      : top <= area.bottom && top + pitch >= area.top;
            if (wanted) {
                draw_pass(line, static_cast<std::int32_t>(y), true);
                draw_pass(line, static_cast<std::int32_t>(y), false);
            }
            y += pitch;
        }
    }

    // One segment [begin, end) in one pass, x being the pen position of its
    // first character and y the top of its line box, both in the text area.
    // colour: in the background pass the run's background or no_background,
    // in the text pass the text colour. Returns the segment's width.
    std::int32_t draw_segment(font_type& font, std::uint32_t colour, bool background_pass, std::int32_t x,
                              std::int32_t y, std::int32_t pitch, line_spacing spacing, text_iterator begin,
                              text_iterator end)
    {
        segment_.clear();
        for (text_iterator it = begin; it.index < end.index; ++it) segment_.push_back(*it);
        if (segment_.empty()) return 0;
        const CharT* first = segment_.data();
        const CharT* last = first + segment_.size();
        const std::int32_t width = measure(font, first, last);

        const bool placed = test_ || device_.places_characters(font);
        const bool selection_shown = !test_ && placed && settings_.selection.shown &&
                                     begin.index < settings_.selection_end && settings_.selection_start < end.index;
        if (!selection_shown) {
            if (test_) {
                if (!background_pass) {
                    const std::int32_t found =
                        test_text_point(font, x + settings_.effects_offset(), y, pitch, first, last);
                    if (found >= 0) test_->hit = begin + found;
                }
            } else if (!background_pass || colour != no_background) {
                draw_part(font, colour, background_pass, x, y, pitch, spacing, first, last);
            }
            return width;
        }

        // Before, inside and after the selection; measured apart, so no
        // kerning applies across the selection's edges.
        const std::uint32_t from = std::max(settings_.selection_start, begin.index);
        const std::uint32_t to = std::min(settings_.selection_end, end.index);
        const CharT* selected = first + (from - begin.index);
        const CharT* after = first + (to - begin.index);
        const bool runs_drawn = !background_pass || colour != no_background;
        if (runs_drawn) draw_part(font, colour, background_pass, x, y, pitch, spacing, first, selected);
        x += measure(font, first, selected);
        const std::uint32_t selection_colour =
            background_pass ? settings_.selection.background : settings_.selection.text;
        draw_part(font, selection_colour, background_pass, x, y, pitch, spacing, selected, after);
        x += measure(font, selected, after);
        if (runs_drawn) draw_part(font, colour, background_pass, x, y, pitch, spacing, after, last);
        return width;
    }

    // The width of [first, last): advances, with the kerning of the pairs
    // inside the range and surrogate pairs as one glyph.
    static std::int32_t measure(font_type& font, const CharT* first, const CharT* last)
    {
        std::int32_t total = 0;
        for_each_glyph(font, first, last, [&](const CharT*, std::size_t, std::int32_t advance) { total += advance; });
        return total;
    }

private:
    static constexpr CharT space = CharT(' ');

    // The values a segment draws with.
    struct segment_look {
        font_type* font;
        font_type* next_font; // the font of the character after the segment on its line
        std::uint32_t text_colour;
        bool has_background;
        std::uint32_t background_colour;
    };

    void draw_pass(const line_record<CharT>& line, std::int32_t y, bool background_pass)
    {
        const std::uint32_t line_end = content_.origin.held_text(line.end_pos);
        text_iterator s = text_at(content_.origin.held_text(line.begin_pos));
        if (s.index >= line_end) return;
        const std::int32_t pitch = static_cast<std::int32_t>(line.pitch());
        const line_spacing spacing = line.spacing();

        std::int32_t x = background_pass ? settings_.effects_offset() : 0;
        const std::int32_t effective_width = line.width + settings_.effects_width();
        std::optional<justification> justified;
        if (settings_.view.alignment() == view_style::justify && line.wraps) {
            // A line as wide as the text area has a negative spare: it stays left.
            const std::int64_t spare = std::int64_t{settings_.view.text_width()} - effective_width - 1;
            const std::uint32_t spaces = count_spaces(s, line_end);
            if (spaces > 0 && spare >= 0) justified.emplace(spaces, static_cast<std::uint32_t>(spare));
        } else if (settings_.view.alignment() != view_style::justify) {
            x += line_start_x(settings_.view, effective_width);
        }

        style_iterator record = style_at(content_.origin.held_style(line.style_index));
        std::uint32_t e = segment_end(record, s.index, line_end);
        while (s.index < line_end) {
            const segment_look look = look_of(record, s.index, e, line_end);
            text_iterator next = s;
            next += static_cast<std::ptrdiff_t>(e - s.index);
            const std::uint32_t colour = pass_colour(look, background_pass);
            if (!test_ && !background_pass) device_.select_font(*look.font);
            if (justified) {
                x = draw_pieces(look, colour, background_pass, x, y, pitch, spacing, s, next, line_end, *justified);
            } else {
                x += draw_segment(*look.font, colour, background_pass, x, y, pitch, spacing, s, next);
                if (e != line_end) {
                    text_iterator before = next;
                    --before;
                    const std::int32_t gap = junction_spacing(*before, *next, *look.font, look.next_font);
                    if (gap > 0 && background_pass) fill_junction(look, x, y, gap, pitch, before);
                    x += gap;
                }
            }
            s = next;
            if (!record.is_end() && end_of(*record) == e) ++record;
            e = segment_end(record, s.index, line_end);
        }
    }

    // The pieces of a segment of a justified line, each ending just after a
    // space or at the segment's end. Returns the pen position after them.
    std::int32_t draw_pieces(const segment_look& look, std::uint32_t colour, bool background_pass, std::int32_t x,
                             std::int32_t y, std::int32_t pitch, line_spacing spacing, text_iterator s,
                             text_iterator e, std::uint32_t line_end, justification& spread)
    {
        text_iterator piece = s;
        while (piece.index < e.index) {
            text_iterator piece_end = piece;
            CharT last = 0;
            while (piece_end.index < e.index) {
                last = *piece_end;
                ++piece_end;
                if (last == space) break;
            }
            x += draw_segment(*look.font, colour, background_pass, x, y, pitch, spacing, piece, piece_end);
            std::int32_t gap = 0;
            if (piece_end.index != line_end) {
                font_type* following = piece_end.index == e.index ? look.next_font : look.font;
                gap = junction_spacing(last, *piece_end, *look.font, following);
            }
            if (last == space) gap += spread.next_space();
            if (gap > 0 && background_pass) {
                text_iterator before = piece_end;
                --before;
                fill_junction(look, x, y, gap, pitch, before);
            }
            x += gap;
            piece = piece_end;
        }
        return x;
    }

    // The gap after the character at p: the selection colour when p is
    // selected and the selection shows, else the run's background if any. In
    // a point test the gap belongs to the character before it.
    void fill_junction(const segment_look& look, std::int32_t x, std::int32_t y, std::int32_t gap,
                       std::int32_t pitch, text_iterator p)
    {
        const std::int32_t margin = settings_.view.margin;
        const paint_rect rect{margin + x, margin + y, margin + x + gap, margin + y + pitch};
        if (test_) {
            if (rect.contains(test_->point.x, test_->point.y)) test_->hit = p;
            return;
        }
        const bool selected = settings_.selection.shown && settings_.selection_start <= p.index &&
                              p.index < settings_.selection_end;
        if (selected)
            device_.fill(rect, settings_.selection.background);
        else if (look.has_background)
            device_.fill(rect, look.background_colour);
    }

    void draw_part(font_type& font, std::uint32_t colour, bool background_pass, std::int32_t x, std::int32_t y,
                   std::int32_t pitch, line_spacing spacing, const CharT* first, const CharT* last)
    {
        if (first == last) return;
        if (background_pass) {
            fill_text_background(font, colour, x, y, pitch, first, last);
            return;
        }
        // An effect that would vanish against what it surrounds takes the inverse.
        const std::uint32_t outline = settings_.outline_colour == colour ? inverse_colour(colour)
                                                                         : settings_.outline_colour;
        const std::uint32_t shadow_against = settings_.outline ? outline : colour;
        const std::uint32_t shadow = settings_.shadow_colour == shadow_against ? inverse_colour(shadow_against)
                                                                               : settings_.shadow_colour;
        const bool placed = device_.places_characters(font);
        if (placed) unit_advances(font, first, last);
        const auto copy = [&](std::uint32_t c, std::int32_t dx, std::int32_t dy) {
            draw_text(font, c, x + dx, y + dy, pitch, spacing, first, last, placed);
        };
        struct offset {
            std::int32_t dx, dy;
        };
        if (settings_.outline && settings_.shadow) {
            copy(shadow, 0, 3);
            for (const offset o : {offset{1, 0}, offset{2, 0}, offset{3, 0}, offset{1, 1}, offset{3, 1}, offset{1, 2},
                                   offset{2, 2}, offset{3, 2}})
                copy(outline, o.dx, o.dy);
            copy(colour, 2, 1);
        } else if (settings_.outline) {
            for (const offset o : {offset{0, 0}, offset{1, 0}, offset{2, 0}, offset{0, 1}, offset{2, 1}, offset{0, 2},
                                   offset{1, 2}, offset{2, 2}})
                copy(outline, o.dx, o.dy);
            copy(colour, 1, 1);
        } else if (settings_.shadow) {
            copy(shadow, 0, 1);
            copy(colour, 1, 0);
        } else {
            copy(colour, 0, 0);
        }
    }

    // One copy of [first, last) with its bottom on the bottom of the line's
    // own height (below the spacing before it), so runs of different sizes
    // share one bottom edge. Uses the advances unit_advances left.
    void draw_text(font_type& font, std::uint32_t colour, std::int32_t x, std::int32_t y, std::int32_t pitch,
                   line_spacing spacing, const CharT* first, const CharT* last, bool placed)
    {
        const std::int32_t margin = settings_.view.margin;
        const auto count = static_cast<std::size_t>(last - first);
        if (!placed) {
            device_.text_out(x + margin, y + margin, colour, first, count, nullptr);
            return;
        }
        const std::int32_t line_height = font.text_height() + settings_.effects_height();
        const std::int32_t top = y + margin + pitch - (line_height + spacing.after);
        device_.text_out(x + margin, top, colour, first, count, advances_.data());
    }

    // The box of [first, last) over the whole line box, spacing included; the
    // pixels that outline and shadow add to the text are not covered.
    void fill_text_background(font_type& font, std::uint32_t colour, std::int32_t x, std::int32_t y,
                              std::int32_t pitch, const CharT* first, const CharT* last)
    {
        if (!device_.places_characters(font)) return;
        const std::int32_t margin = settings_.view.margin;
        const std::int32_t width = measure(font, first, last);
        device_.fill(paint_rect{x + margin, y + margin, x + margin + width, y + margin + pitch}, colour);
    }

    // The number of units before the character whose cell holds the test
    // point, or -1.
    std::int32_t test_text_point(font_type& font, std::int32_t x, std::int32_t y, std::int32_t pitch,
                                 const CharT* first, const CharT* last)
    {
        const client_point point = test_->point;
        const std::int32_t margin = settings_.view.margin;
        const std::int32_t top = y + margin;
        if (point.y < top || point.y >= top + pitch) return -1;
        std::int32_t left = x + margin;
        std::int32_t found = -1;
        for_each_glyph(font, first, last, [&](const CharT* at, std::size_t, std::int32_t advance) {
            if (found < 0 && left <= point.x && point.x < left + advance) found = static_cast<std::int32_t>(at - first);
            left += advance;
        });
        return found;
    }

    // One advance per code unit into advances_; the low unit of a surrogate
    // pair gets 0.
    void unit_advances(font_type& font, const CharT* first, const CharT* last)
    {
        advances_.assign(static_cast<std::size_t>(last - first), 0);
        for_each_glyph(font, first, last, [&](const CharT* at, std::size_t, std::int32_t advance) {
            advances_[static_cast<std::size_t>(at - first)] = advance;
        });
    }

    // Calls visit(glyph start, units, advance) for each glyph of [first, last).
    template <typename Visit>
    static void for_each_glyph(font_type& font, const CharT* first, const CharT* last, Visit&& visit)
    {
        for (const CharT* at = first; at != last;) {
            const CharT c = *at;
            const CharT* next = at + 1;
            if constexpr (measures_surrogate_pairs<CharT>) {
                if (is_high_surrogate(c) && next != last && is_low_surrogate(*next)) {
                    visit(at, 2, font.pair_width(c, *next));
                    at = next + 1;
                    continue;
                }
            }
            std::int32_t advance = font.char_width(c);
            if (next != last) advance += font.kerning(c, *next);
            visit(at, 1, advance);
            at = next;
        }
    }

    std::uint32_t count_spaces(text_iterator it, std::uint32_t line_end) const
    {
        std::uint32_t spaces = 0;
        for (; it.index < line_end; ++it) spaces += *it == space;
        return spaces;
    }

    std::uint32_t begin_of(const style_record<CharT>& record) const
    {
        return content_.origin.held_text(record.begin_pos);
    }
    std::uint32_t end_of(const style_record<CharT>& record) const { return content_.origin.held_text(record.end_pos); }

    bool inside(const style_iterator& record, std::uint32_t pos) const
    {
        return !record.is_end() && begin_of(*record) <= pos && pos < end_of(*record);
    }

    // Where the segment that starts at s ends: at the end of the record it
    // lies in, at the start of the next record, or at the line's end.
    std::uint32_t segment_end(const style_iterator& record, std::uint32_t s, std::uint32_t line_end) const
    {
        if (record.is_end()) return line_end;
        if (inside(record, s)) return std::min(end_of(*record), line_end);
        if (s < begin_of(*record) && begin_of(*record) < line_end) return begin_of(*record);
        return line_end;
    }

    // Iterators for the lines drawn, which come in text order: each walks on
    // from the previous one rather than from an end of its sequence.
    text_iterator text_at(std::uint32_t index)
    {
        if (text_cursor_.is_end() || index < text_cursor_.index) return text_cursor_ = content_.text.at(index);
        text_cursor_ += static_cast<std::ptrdiff_t>(index) - static_cast<std::ptrdiff_t>(text_cursor_.index);
        return text_cursor_;
    }

    style_iterator style_at(std::uint32_t index)
    {
        if (style_cursor_.is_end() || index < style_cursor_.index) return style_cursor_ = content_.styles.at(index);
        style_cursor_ += static_cast<std::ptrdiff_t>(index) - static_cast<std::ptrdiff_t>(style_cursor_.index);
        return style_cursor_;
    }

    segment_look look_of(const style_iterator& record, std::uint32_t s, std::uint32_t e, std::uint32_t line_end)
    {
        if (inside(record, s)) {
            style_iterator following = record;
            ++following;
            const bool followed = e != line_end && inside(following, e);
            return {&fonts_.for_style(record->font_style),
                    followed ? &fonts_.for_style(following->font_style) : &fonts_.base(), record->text_colour,
                    record->has_background != 0, record->background_colour};
        }
        const bool followed = e != line_end && inside(record, e);
        return {&fonts_.base(), followed ? &fonts_.for_style(record->font_style) : &fonts_.base(),
                settings_.default_text_colour, false, no_background};
    }

    static std::uint32_t pass_colour(const segment_look& look, bool background_pass)
    {
        if (background_pass) return look.has_background ? look.background_colour : no_background;
        if (look.has_background && look.text_colour == look.background_colour)
            return inverse_colour(look.background_colour);
        return look.text_colour;
    }

    painted_text<CharT> content_;
    const line_table<CharT>& lines_;
    FontSet& fonts_;
    Device& device_;
    const paint_settings& settings_;
    std::vector<CharT>& segment_;
    point_test<CharT>* test_;
    std::vector<std::int32_t> advances_;
    text_iterator text_cursor_;
    style_iterator style_cursor_;
};

} // namespace vellix
