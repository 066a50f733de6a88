/*
 * Checks two helpers that ready text for display. visible_name spells control and direction
 * characters as <U+XXXX> and passes other bytes through; one_line folds line breaks into blanks.
 * Each test runs a table of input and expected text through them.
 */
#include "foundation/visible_text.h"

#include "foundation/text_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(VisibleName, ShowsWhatWouldActOnTheTextAroundAndKeepsEverythingElseByteForByte)
{
    struct name_case {
        std::string name;
        std::string shown;
    };
    // Literals are split after an escape where the next character is a hex digit: "\x03" "4" is
    // byte 3 and a 4, while "\x034" would be one escape.
    const name_case cases[] = {
        {"bob", "bob"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},  // not the narrow form's one byte
        {"caf\xE9", "caf\xE9"},
        {"\xE2\x80\xAE" "evil", "<U+202E>evil"},
        {"\xE2\x81\xA7" "x\xE2\x81\xA9", "<U+2067>x<U+2069>"},
        {"red\x03" "4", "red<U+0003>4"},
        {std::string("a\0b", 3), "a<U+0000>b"},
    };
    for (const name_case& c : cases) {
        std::string storage;
        EXPECT_EQ(visible_name(c.name, storage), c.shown) << c.shown;
        EXPECT_EQ(visible_name(c.name), utf8_to_utf16(c.shown)) << c.shown;
    }
}

TEST(VisibleName, AnOrdinaryNameIsItself)
{
    const std::string name = "a_rather_long_nick_name";
    std::string storage;
    // Equal data pointers prove that the result views the caller's own string, so nothing was
    // copied and storage stayed unused.
    EXPECT_EQ(visible_name(name, storage).data(), name.data());
    EXPECT_TRUE(storage.empty());
}

TEST(OneLine, EachRunOfLineBreaksIsOneBlankAndNoneIsLeftAtEitherEnd)
{
    struct line_case {
        std::string text;
        std::string line;
    };
    const line_case cases[] = {
        {"A network error occurred.\n\nConnection refused (error 10061)",
         "A network error occurred. Connection refused (error 10061)"},
        {"<Bob> hello\r\n", "<Bob> hello"},
        {"\r\n\nfirst\rsecond\n", "first second"},
        {"\r\n", ""},
        {"tab\tstays", "tab\tstays"},
    };
    for (const line_case& c : cases) EXPECT_EQ(one_line(c.text), c.line) << c.line;
}

}  // namespace
