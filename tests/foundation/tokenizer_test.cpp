/*
 * Checks how tokenize() splits text, where it stops and what it does when the output is full. One
 * table drives the string overload, which returns an offset, and the iterator overload, which
 * returns a position, and both must agree. The other tests cover output that already has elements,
 * output of fixed capacity and wide characters.
 */
#include "foundation/irc_string.h"
#include "foundation/lib/tokenizer.h"
#include "foundation/lib/vecarray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct tokenize_case {
    std::string text;
    std::string delimiters;
    // 0 means no limit.
    std::uint32_t max_tokens;
    bool skip_empty;
    // If true, the whole delimiter string is one separator; if false, each of its characters is.
    // Splitting x\r\ny at \r\n without it gives x, an empty token and y.
    bool sequence;
    std::vector<std::string> tokens;
    std::size_t stop;  // offset of the returned position
};

// Each delimiter closes a token, and text after the last delimiter counts only if it is not empty:
// "," gives one empty token, ",," two, and "a," just a. When the limit is reached, the stop lies
// past the one delimiter that closed the last token: "a  b" with limit 1 stops at 2, on the second
// space, and the prefix line stops at 18, on the colon of the trailing part.
const tokenize_case tokenize_cases[] = {
    {"a b c", " ", 0, true, false, {"a", "b", "c"}, 5},
    {"a,,b", ",", 0, false, false, {"a", "", "b"}, 4},
    {"a,,b", ",", 0, true, false, {"a", "b"}, 4},
    {",a", ",", 0, false, false, {"", "a"}, 2},
    {",a", ",", 0, true, false, {"a"}, 2},
    {"a,", ",", 0, false, false, {"a"}, 2},
    {"a,", ",", 0, true, false, {"a"}, 2},
    {",", ",", 0, false, false, {""}, 1},
    {",", ",", 0, true, false, {}, 1},
    {",,", ",", 0, false, false, {"", ""}, 2},
    {"", ",", 0, false, false, {}, 0},
    {"abc", ",", 0, false, false, {"abc"}, 3},
    {"abc", "", 0, false, false, {"abc"}, 3},
    {"abc", "", 0, false, true, {"abc"}, 3},  // an empty delimiter string matches nowhere
    {"a b c", " ", 2, true, false, {"a", "b"}, 4},
    {"a  b", " ", 1, true, false, {"a"}, 2},
    {"a b", " ", 2, true, false, {"a", "b"}, 3},
    {"a b", " ", 1, true, false, {"a"}, 2},
    {"x\r\n\r\ny", "\r\n", 0, false, true, {"x", "", "y"}, 6},
    {"x\r\ny", "\r\n", 0, false, false, {"x", "", "y"}, 4},
    {"x\r\ny", "\r\n", 0, true, false, {"x", "y"}, 4},
    {"x\r\n", "\r\n", 0, false, true, {"x"}, 3},
    {"nick!user@host", "!@", 3, false, false, {"nick", "user", "host"}, 14},
    {"nick!@host", "!@", 3, false, false, {"nick", "", "host"}, 10},
    {":prefix CMD param :trailing text", " ", 3, true, false, {":prefix", "CMD", "param"}, 18},
};

TEST(Tokenize, EdgeTable)
{
    for (const tokenize_case& c : tokenize_cases) {
        const std::string label = "'" + c.text + "' at '" + c.delimiters + "'";
        std::vector<std::string> tokens;
        const std::size_t stop = tokenize(c.text, c.delimiters, tokens, c.max_tokens, c.skip_empty, c.sequence);
        EXPECT_EQ(tokens, c.tokens) << label;
        EXPECT_EQ(stop, c.stop) << label;

        // Ranges see the same tokens, pointing into the text.
        std::vector<token_range> ranges;
        const char* text = c.text.data();
        const char* end = tokenize(text, text + c.text.size(), c.delimiters.begin(), c.delimiters.end(), ranges,
                                   c.max_tokens, c.skip_empty, c.sequence);
        EXPECT_EQ(static_cast<std::size_t>(end - text), c.stop) << label;
        ASSERT_EQ(ranges.size(), c.tokens.size()) << label;
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            EXPECT_EQ(ranges[i].str(), c.tokens[i]) << label;
            // A range owns no characters, so it must lie within the text and is usable only as
            // long as the text lives.
            EXPECT_TRUE(ranges[i].first >= text && ranges[i].last <= text + c.text.size()) << label;
        }
    }
}

TEST(Tokenize, AppendsWithoutClearing)
{
    std::vector<std::string> tokens{"kept"};
    // The output is only appended to, so a caller that reuses a vector has to clear it first.
    tokenize(std::string("a b"), std::string(" "), tokens, 0, true, false);
    EXPECT_EQ(tokens, (std::vector<std::string>{"kept", "a", "b"}));
}

TEST(Tokenize, FixedOutputOverflowsAtTheTokenThatDoesNotFit)
{
    const char* const space = " ";
    const std::string text = "a b c";
    lib::vecarray<std::string, 2> out;
    // No limit is set, so the third token meets a full output and throws; the two tokens stored
    // before it remain.
    EXPECT_THROW(tokenize(text.data(), text.data() + text.size(), space, space + 1, out, 0, true, false),
                 lib::vecarray_overflow);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], "a");
    EXPECT_EQ(out[1], "b");

    lib::vecarray<irc_text, 2> parts;
    const std::string line = "NICK new extra";
    // With the limit equal to the capacity, splitting stops after "new" and the rest of the line
    // cannot overflow the output.
    tokenize(line.data(), line.data() + line.size(), space, space + 1, parts, 2, true, false);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], irc_text("nick"));  // compared under the mapping in force
}

TEST(Tokenize, WideText)
{
    const std::wstring text = L"1, 2, 0";
    const std::wstring delimiters = L", ";
    lib::vecarray<std::wstring, 3> parts;
    // Comma and space each separate, which leaves an empty token between them; skip_empty drops
    // it, so three slots are enough.
    const wchar_t* stop = tokenize(text.data(), text.data() + text.size(), delimiters.begin(), delimiters.end(), parts,
                                   3, true, false);
    EXPECT_EQ(stop, text.data() + text.size());
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[2], L"0");

    std::vector<wtoken_range> ranges;
    tokenize(text.data(), text.data() + text.size(), delimiters.begin(), delimiters.end(), ranges, 0, false, false);
    EXPECT_EQ(ranges.size(), 5u);  // "1", "", "2", "", "0"
}

} // namespace
