#pragma once
// IRC in-band formatting: single control characters that toggle bold, italic
// and underline, reset everything, or pick colours by number from a 16-colour
// palette. process_irc_control_codes removes them from a chat line and, when
// asked, records their effect as style runs for a text view window.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "appearance/appearance.h"
#include "appearance/window_settings.h"

struct irc_colour {
    colour_ref colour;
    const char* name;
};

// Indexed by IRC colour number.
inline constexpr std::array<irc_colour, 16> irc_colour_palette{{
    {make_colour(255, 255, 255), "White"},
    {make_colour(0, 0, 0), "Black"},
    {make_colour(0, 0, 128), "Navy Blue"},
    {make_colour(0, 128, 0), "Green"},
    {make_colour(255, 0, 0), "Red"},
    {make_colour(128, 64, 64), "Brown"},
    {make_colour(128, 0, 255), "Purple"},
    {make_colour(255, 128, 0), "Orange"},
    {make_colour(255, 255, 0), "Yellow"},
    {make_colour(0, 255, 0), "Lime Green"},
    {make_colour(0, 128, 128), "Teal"},
    {make_colour(0, 255, 255), "Aqua Light"},
    {make_colour(0, 0, 255), "Royal Blue"},
    {make_colour(255, 0, 255), "Hot Pink"},
    {make_colour(128, 128, 128), "Dark Gray"},
    {make_colour(192, 192, 192), "Light Gray"},
}};

enum irc_control_code : int {
    irc_code_bold = 2,
    irc_code_colour = 3,
    irc_code_reset = 15,
    irc_code_italic = 22,
    irc_code_underline = 31,
};

template <typename Char>
constexpr bool is_irc_control_code(Char c)
{
    return c == Char(irc_code_bold) || c == Char(irc_code_colour) || c == Char(irc_code_reset) ||
           c == Char(irc_code_italic) || c == Char(irc_code_underline);
}

// True when the text holds any of the five codes.
bool contains_irc_control_codes(const std::string& text);

namespace irc_codes_detail {

// Only 0-9 count: a byte of 0x80 and up, or a full-width digit, is text.
template <typename Char>
constexpr int digit_value(Char c)
{
    return c >= Char('0') && c <= Char('9') ? static_cast<int>(c - Char('0')) : -1;
}

// The font style bit a toggle code flips, or 0 for another character.
template <typename Char>
constexpr unsigned toggled_bit(Char c)
{
    if (c == Char(irc_code_bold)) return font_style_bold;
    if (c == Char(irc_code_italic)) return font_style_italic;
    if (c == Char(irc_code_underline)) return font_style_underline;
    return 0;
}

}  // namespace irc_codes_detail

// Mode 0 leaves text and runs alone. Any other mode removes the codes with
// their colour numbers, in place. Mode 2 with a run list also records their
// effect: the list's last run is the base (its value on entry is what a reset
// restores), and from the first code on it is split so that every run covers
// the text it styles, offsets counted after removal (bytes in the narrow form,
// UTF-16 units in the wide one), the last run ending at the end of the text.
// Run is any record with text_style_run's fields.
template <typename Char, typename Run>
void process_irc_control_codes(formatting_mode mode, std::basic_string<Char>& text, std::vector<Run>& runs)
{
    using irc_codes_detail::digit_value;
    using offset = decltype(Run::begin);
    if (mode == formatting_ignore) return;

    const bool recording = mode == formatting_display && !runs.empty();
    const Run base = recording ? runs.back() : Run{};
    bool background_on = false;  // lives across the codes of one line
    int background = 0;
    bool styled = false;

    const std::size_t length = text.size();
    std::size_t read = 0;
    std::size_t write = 0;  // every character kept is moved down to here

    // Ends the last run here and, unless it is still empty, starts a copy of it.
    const auto start_run = [&] {
        runs.back().end = static_cast<offset>(write);
        if (runs.back().begin != static_cast<offset>(write)) runs.push_back(runs.back());
        runs.back().begin = static_cast<offset>(write);
        styled = true;
    };
    const auto take_digit = [&](int& number) {
        if (read < length && digit_value(text[read]) >= 0) {
            number = number * 10 + digit_value(text[read++]);
            return true;
        }
        return false;
    };

    while (read < length) {
        const Char c = text[read];
        if (const unsigned bit = irc_codes_detail::toggled_bit(c)) {
            ++read;
            if (recording) {
                start_run();
                runs.back().font_style ^= bit;
            }
        } else if (c == Char(irc_code_reset)) {
            ++read;
            if (recording) {
                runs.back().end = static_cast<offset>(write);
                if (runs.back().begin == static_cast<offset>(write))
                    runs.back() = base;
                else
                    runs.push_back(base);
                runs.back().begin = static_cast<offset>(write);
                styled = true;
            }
            background_on = false;
        } else if (c == Char(irc_code_colour)) {
            ++read;
            if (recording) start_run();
            int foreground = 0;
            if (!take_digit(foreground)) {
                // No number: back to the base colour; the run keeps the background it copied.
                if (recording) runs.back().text_colour = base.text_colour;
                background_on = false;
                continue;
            }
            take_digit(foreground);
            if (read < length && text[read] == Char(',')) {
                ++read;
                int number = 0;
                if (take_digit(number)) {
                    take_digit(number);
                    background_on = true;
                    background = number;
                }
            }
            if (recording) {
                Run& run = runs.back();
                run.text_colour = irc_colour_palette[static_cast<std::size_t>(foreground % 16)].colour;
                run.has_background = background_on;
                if (background_on)
                    run.background_colour = irc_colour_palette[static_cast<std::size_t>(background % 16)].colour;
            }
        } else {
            text[write++] = text[read++];
        }
    }
    text.resize(write);
    if (styled) runs.back().end = static_cast<offset>(write);
}
