/*
 * Tests how control codes in an IRC text become style runs. process_irc_control_codes gets a mode,
 * the text and a list whose last run is the base; in display mode it takes the codes out of the
 * text and replaces the base with runs for the stretches between them. The tables write a code as
 * [n], which coded() turns into the character. described() turns the resulting runs into styled
 * values for comparison.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "appearance/irc_control_codes.h"

#ifdef _WIN32
#include "vellix/vellix.h"
using run = text_style_run;
#else
#include "support/plain_style_run.h"
using run = plain_style_run;
#endif

namespace {

// "[n]" stands for the control character n.
std::string coded(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A bracket that is never closed stays plain text. A closed one must hold a decimal
        // number, since std::stoi throws otherwise: "[31]" becomes the single character 31.
        const std::size_t close = text.find(']', i);
        if (text[i] == '[' && close != std::string::npos) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, close - i - 1)));
            i = close;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Widens byte by byte, which is right for ASCII alone; the test with other digits spells out its
// wide text instead.
std::wstring widened(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

constexpr colour_ref base_colour = 0x123456;
constexpr colour_ref base_background = 0xABCDEF;  // carried although has_background is off
constexpr std::int32_t base_category = category_notice;

// The length is that of the input with its codes, while the runs made from it count the text
// without them.
run base_run(std::size_t length, std::uint32_t style = 0)
{
    return {0, static_cast<std::uint32_t>(length), base_category, style, base_colour, 0, base_background};
}

colour_ref palette(int i)
{
    return irc_colour_palette[static_cast<std::size_t>(i)].colour;
}

// What a test states of a run; the category stays the base's throughout.
struct styled {
    std::uint32_t begin, end, style;
    colour_ref colour = base_colour;
    bool has_background = false;
    colour_ref background = base_background;

    bool operator==(const styled&) const = default;
};

// GoogleTest finds this by its name and uses it in failure messages. The background colour is
// printed even when off, because it is compared then too.
void PrintTo(const styled& s, std::ostream* out)
{
    *out << "[" << s.begin << "," << s.end << ") style " << s.style << " colour " << std::hex << s.colour
         << (s.has_background ? " on " : " bg off ") << s.background << std::dec;
}

std::vector<styled> described(const std::vector<run>& runs)
{
    std::vector<styled> out;
    for (const run& r : runs) {
        EXPECT_EQ(r.category, base_category);
        out.push_back({r.begin, r.end, r.font_style, r.text_colour, r.has_background != 0, r.background_colour});
    }
    return out;
}

struct display_case {
    const char* input;
    const char* text;
    std::vector<styled> runs;
};

// Styles are bits: [2] toggles 1, [22] sets 2 and [31] sets 4, so [2][31] gives 5 and another [2]
// leaves 4. A colour takes at most two digits, so [3]123 is colour 12 and the text "3". Numbers
// wrap at 16: 99 = 6 * 16 + 3 gives colour 3.
const display_case display_cases[] = {
    {"plain", "plain", {{0, 5, 0}}},
    {"a[2]b[2]c", "abc", {{0, 1, 0}, {1, 2, 1}, {2, 3, 0}}},
    {"[2]x", "x", {{0, 1, 1}}},
    {"[2][31]x", "x", {{0, 1, 5}}},
    {"[2][31]x[2]y", "xy", {{0, 1, 5}, {1, 2, 4}}},
    {"[22]i", "i", {{0, 1, 2}}},
    {"[3]4x", "x", {{0, 1, 0, palette(4)}}},
    {"[3]04x", "x", {{0, 1, 0, palette(4)}}},
    {"[3]123", "3", {{0, 1, 0, palette(12)}}},
    {"[3]4,2x", "x", {{0, 1, 0, palette(4), true, palette(2)}}},
    {"[3]4,2x[3]5y", "xy", {{0, 1, 0, palette(4), true, palette(2)}, {1, 2, 0, palette(5), true, palette(2)}}},
    {"[3]4,2x[3]5,y", "xy", {{0, 1, 0, palette(4), true, palette(2)}, {1, 2, 0, palette(5), true, palette(2)}}},
    {"[3]4,x", "x", {{0, 1, 0, palette(4)}}},
    {"[3],4", ",4", {{0, 2, 0}}},
    {"[3]99x", "x", {{0, 1, 0, palette(3)}}},
    {"[3]16x", "x", {{0, 1, 0, palette(0)}}},
    {"[3]4,1a[3]b[3]5c",
     "abc",
     {{0, 1, 0, palette(4), true, palette(1)},
      {1, 2, 0, base_colour, true, palette(1)},
      {2, 3, 0, palette(5), false, palette(1)}}},
    {"[2]a[15]b", "ab", {{0, 1, 1}, {1, 2, 0}}},
    {"[15]x", "x", {{0, 1, 0}}},
    {"[3]4,2a[15]b[3]3c", "abc", {{0, 1, 0, palette(4), true, palette(2)}, {1, 2, 0}, {2, 3, 0, palette(3)}}},
    // A code at the very end: the text is never read past.
    {"a[3]", "a", {{0, 1, 0}, {1, 1, 0}}},
    {"a[3]4", "a", {{0, 1, 0}, {1, 1, 0, palette(4)}}},
    {"a[3]4,", "a", {{0, 1, 0}, {1, 1, 0, palette(4)}}},
    {"a[3]12,", "a", {{0, 1, 0}, {1, 1, 0, palette(12)}}},
    {"a[2]", "a", {{0, 1, 0}, {1, 1, 1}}},
};

// A new text colour keeps the background in force. A bare [3] returns to the base colour with the
// background still on, and the colour code after it switches the background off but keeps its
// value. [15] restores the whole base. A code at the start leaves no empty run before it, one at
// the end leaves an empty run after it.
TEST(IrcControlCodes, DisplayModeRecordsRunsNarrowAndWide)
{
    for (const display_case& c : display_cases) {
        SCOPED_TRACE(c.input);
        const std::string input = coded(c.input);

        std::string narrow = input;
        std::vector<run> narrow_runs{base_run(input.size())};
        process_irc_control_codes(formatting_display, narrow, narrow_runs);
        EXPECT_EQ(narrow, c.text);
        EXPECT_EQ(described(narrow_runs), c.runs);

        std::wstring wide = widened(input);
        std::vector<run> wide_runs{base_run(input.size())};
        process_irc_control_codes(formatting_display, wide, wide_runs);
        EXPECT_EQ(wide, widened(c.text));
        EXPECT_EQ(described(wide_runs), c.runs);
    }
}

TEST(IrcControlCodes, OnlyAsciiDigitsAreColourNumbers)
{
    std::string narrow = coded("[3]\xB9x[3]\xEF\xBC\x91y");  // superscript one; U+FF11 in UTF-8
    std::vector<run> narrow_runs{base_run(narrow.size())};
    process_irc_control_codes(formatting_display, narrow, narrow_runs);
    EXPECT_EQ(narrow, "\xB9x\xEF\xBC\x91y");
    for (const run& r : narrow_runs) EXPECT_EQ(r.text_colour, base_colour);

    // The literal is split so that the ASCII 1 does not join the hex escape. That 1 stays in the
    // text too, because the full-width digit before it has already ended the colour code.
    std::wstring wide = L"\x03\xFF11" L"1\x03\x0661x";  // full-width and Arabic-Indic one
    std::vector<run> wide_runs{base_run(wide.size())};
    process_irc_control_codes(formatting_display, wide, wide_runs);
    EXPECT_EQ(wide, L"\xFF11" L"1\x0661x");
    EXPECT_EQ(described(wide_runs), (std::vector<styled>{{0, 2, 0}, {2, 4, 0}}));
}

// Mode 0 alone keeps the codes; 1 strips them, and so do 5 and -1. Mode 2 with an empty list
// strips as well and adds no run.
TEST(IrcControlCodes, OtherModesStripOrLeaveAlone)
{
    const std::string input = coded("[2]bo[3]4,5ld[2][15][22][31]");
    const struct {
        formatting_mode mode;
        bool with_run;
        std::string text;
    } cases[] = {
        {0, true, input}, {1, true, "bold"}, {5, true, "bold"}, {-1, true, "bold"}, {2, false, "bold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::string text = input;
        std::vector<run> runs;
        if (c.with_run) runs.push_back(base_run(input.size(), 1));
        process_irc_control_codes(c.mode, text, runs);
        EXPECT_EQ(text, c.text);
        if (c.with_run) {
            ASSERT_EQ(runs.size(), 1u);
            // The run is left as it was, so its end stays at 13, the length with codes, although
            // the text is now 4 long.
            EXPECT_EQ(described(runs), (std::vector<styled>{{0, static_cast<std::uint32_t>(input.size()), 1}}));
        } else {
            EXPECT_TRUE(runs.empty());
        }
    }
}

// The base gives way to three runs, which makes four with the earlier one, and their positions
// start at 0 again.
TEST(IrcControlCodes, TheLastRunIsTheBase)
{
    const run earlier{0, 0, category_kick, 2, 0x0000FF, 1, 0x00FF00};
    std::string text = coded("a[2]b[15]c");
    std::vector<run> runs{earlier, base_run(text.size())};
    process_irc_control_codes(formatting_display, text, runs);
    EXPECT_EQ(text, "abc");
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].category, category_kick) << "runs before the base are left alone";
    EXPECT_EQ(runs[0].font_style, 2u);
    EXPECT_EQ(described({runs.begin() + 1, runs.end()}), (std::vector<styled>{{0, 1, 0}, {1, 2, 1}, {2, 3, 0}}));
}

// The codes 4, 27 and 29 are control characters as well but do not count. The byte B9 is negative
// where char is signed, so a check for values below 32 would wrongly catch it.
TEST(IrcControlCodes, ContainsOnlyTheFiveCodes)
{
    EXPECT_FALSE(contains_irc_control_codes(""));
    EXPECT_FALSE(contains_irc_control_codes("plain \x04\x1D\x1B text \xB9"));
    for (const char code : {'\x02', '\x03', '\x0F', '\x16', '\x1F'}) {
        EXPECT_TRUE(contains_irc_control_codes(std::string("text ") + code)) << int(code);
    }
}

}  // namespace
