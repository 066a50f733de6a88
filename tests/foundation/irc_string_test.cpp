/*
 * Checks how names compare, fold and are searched under the ascii, rfc1459 and strict-rfc1459
 * mappings, and that ci_string and ci_wstring ignore ASCII case. An irc_string carries a mapping
 * of its own, which compare_scoped uses, while compare follows a shared stack that a
 * casemapping_scope changes for its lifetime. One table of expected signs drives the string
 * methods and the free functions together, so that they cannot drift apart.
 */
#include "foundation/ci_string.h"
#include "foundation/irc_string.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

namespace {

// The library fixes just the direction of a ci_string comparison, not its size, so a result is
// brought to -1, 0 or 1 before it is checked.
int sign(int v) { return (v > 0) - (v < 0); }

// Expected sign of compare(a, b) under ascii, rfc1459 and strict-rfc1459.
struct mapping_case {
    const char* a;
    const char* b;
    int ascii, rfc1459, strict;
};

// In ascii, [ (0x5B) sorts below { (0x7B), so Nick[a] comes first; under both rfc mappings the two
// count as one character and give 0. Strict-rfc1459 still keeps ^ and ~ apart, as the Foo^ row
// shows.
const mapping_case mapping_cases[] = {
    {"Nick[a]", "nick{A}", -1, 0, 0},
    {"Foo^", "FOO~", -1, 0, -1},
    {"a|b", "A\\B", 1, 0, 0},
    {"x}", "X]", 1, 0, 0},
    {"ABC", "abc", 0, 0, 0},
    {"abc", "abcd", -1, -1, -1},
    {"abcd", "ABC", 1, 1, 1},
    {"{x", "abc", 1, -1, -1},    // the brackets sort as [ \ ] under the rfc mappings
    {"{x", "zzz", 1, -1, -1},
    {"\xC3\xA9", "a", -1, -1, -1},  // bytes of 0x80 and above sort first (signed)
    {"\xC3\x89", "\xC3\xA9", -1, -1, -1},  // and never fold: capital and small accented letters differ
    {"", "", 0, 0, 0},
    {"", "a", -1, -1, -1},
};

TEST(CaseMapping, CompareTable)
{
    const casemapping mappings[] = {casemapping_ascii, casemapping_rfc1459, casemapping_strict_rfc1459};
    for (const mapping_case& c : mapping_cases) {
        const int expected[] = {c.ascii, c.rfc1459, c.strict};
        for (int m = 0; m < 3; ++m) {
            const irc_string a(c.a, mappings[m]);
            const irc_string b(c.b, mappings[m]);
            EXPECT_EQ(a.compare_scoped(b), expected[m]) << c.a << " vs " << c.b << " under " << m;
            // Swapped operands must give the exact negative, or an ordering built on the
            // comparison would be inconsistent.
            EXPECT_EQ(b.compare_scoped(a), -expected[m]) << c.b << " vs " << c.a << " under " << m;
            EXPECT_EQ(a.equals(c.b), expected[m] == 0) << c.a << " equals " << c.b << " under " << m;
            EXPECT_EQ(a == b, expected[m] == 0);
            // The table-driven folds agree with the scoped comparison.
            EXPECT_EQ(fold_name(mappings[m], c.a) == fold_name(mappings[m], c.b), expected[m] == 0);
            EXPECT_EQ(name_less(mappings[m], c.a, c.b), expected[m] < 0) << c.a << " < " << c.b << " under " << m;
            EXPECT_EQ(names_equal(mappings[m], c.a, c.b), expected[m] == 0);
        }
    }
}

TEST(CaseMapping, HighBytesNeverFold)
{
    for (int m = -1; m <= 3; ++m) {
        for (int c = 0x80; c <= 0xFF; ++c)
            EXPECT_EQ(static_cast<unsigned char>(casemapping_fold(m, c)), c) << "byte " << c << " mapping " << m;
        EXPECT_EQ(casemapping_fold(m, 'Q'), 'q');
        EXPECT_EQ(casemapping_fold(m, 'q'), 'q');
        // Folding turns { into [ and, under rfc1459, ^ into ~, so ~ and [ are already in folded
        // form and stay as they are.
        EXPECT_EQ(casemapping_fold(m, '~'), '~');
        EXPECT_EQ(casemapping_fold(m, '['), '[');
    }
    // Any value other than the two rfc mappings behaves like ascii.
    EXPECT_EQ(casemapping_fold(7, '{'), '{');
    for (int m = -1; m <= 3; ++m) {
        // The lookup table must agree with the function for all 256 byte values; ASSERT stops at
        // the first mismatch.
        for (int c = 0; c <= 0xFF; ++c) ASSERT_EQ(casemapping_table(m)[static_cast<std::size_t>(c)], casemapping_fold(m, c));
    }
}

TEST(CaseMapping, ScopesDecideTheMappingInForce)
{
    const irc_string caret("a^", casemapping_ascii);
    const irc_string tilde("A~", casemapping_rfc1459);
    ASSERT_EQ(casemapping_stack().size(), 1u);
    EXPECT_EQ(current_casemapping(), casemapping_rfc1459);

    EXPECT_EQ(caret.compare(tilde), 0);  // no scope open: rfc1459
    EXPECT_NE(caret.compare_scoped(tilde), 0);  // this string's ascii alone
    EXPECT_EQ(tilde.compare_scoped(caret), 0);
    {
        const casemapping_scope outer(casemapping_strict_rfc1459);
        EXPECT_NE(caret.compare(tilde), 0);
        {
            const casemapping_scope inner(casemapping_rfc1459);
            EXPECT_EQ(caret.compare(tilde), 0);
        }
        EXPECT_NE(caret.compare(tilde), 0);
    }
    // Position 5 lies past the end of the two-character string, so compare_range throws while the
    // scope is open. Unwinding must still take the scope's entry off the stack.
    try {
        const casemapping_scope scope(casemapping_ascii);
        (void)caret.compare_range(5, 1, "x", 1);
        ADD_FAILURE() << "no out_of_range";
    } catch (const std::out_of_range&) {
    }
    EXPECT_EQ(casemapping_stack().size(), 1u);
    EXPECT_EQ(current_casemapping(), casemapping_rfc1459);
}

TEST(CaseMapping, MapsOrderByTheKeysMapping)
{
    std::map<irc_string, int> names;
    names[irc_string("Nick[a]", casemapping_rfc1459)] = 1;
    names[irc_string("{x", casemapping_rfc1459)] = 2;
    names[irc_string("abc", casemapping_rfc1459)] = 3;
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(names.at(irc_string("NICK{A}", casemapping_rfc1459)), 1);
    // { folds to [ (0x5B), below a (0x61), so {x leads. In ascii order { is 0x7B and abc would
    // come first.
    EXPECT_EQ(names.begin()->first.str(), "{x");
}

TEST(CaseMapping, FindFoldsAndKeepsTheEdges)
{
    const casemapping_scope scope(casemapping_rfc1459);
    const irc_string text("Hello^World{}", casemapping_rfc1459);
    // The text has 13 characters. An empty needle is found at its start position up to 13, the
    // end, but not at 14. D[]x from 10 needs four characters where three remain.
    struct find_case {
        const char* needle;
        std::size_t pos;
        std::size_t expected;
    } cases[] = {
        {"~world", 0, 5}, {"[]", 0, 11}, {"HELLO", 1, irc_string::npos}, {"l", 3, 3},
        {"", 4, 4}, {"", 13, 13}, {"", 14, irc_string::npos}, {"d", 14, irc_string::npos},
        {"D[]x", 10, irc_string::npos},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text.find(c.needle, c.pos, std::char_traits<char>::length(c.needle)), c.expected)
            << c.needle << " from " << c.pos;
    }
    EXPECT_EQ(text.find_string(irc_string("O^w", casemapping_ascii)), 4u);
    // A count past the end is cut to what is there: 100 from position 5 becomes 8. With 3 the
    // range is ^Wo, a shorter prefix of the other text, hence -1.
    EXPECT_EQ(text.compare_range(5, 100, "~WORLD[]", 8), 0);
    EXPECT_EQ(text.compare_range(5, 3, "~WORLD[]", 8), -1);
}

TEST(CiString, FoldsAsciiOnly)
{
    EXPECT_EQ(ci_string("PRIVMSG"), ci_string("privmsg"));
    EXPECT_EQ(sign(ci_string("PrivMsg").compare("PRIVMSGX")), -1);
    EXPECT_NE(ci_string("\xC3\x89"), ci_string("\xC3\xA9"));
    // As a signed char 0xC3 is negative, so it sorts before A.
    EXPECT_LT(ci_string("\xC3\xA9"), ci_string("A"));
    EXPECT_NE(ci_string("[a]"), ci_string("{A}"));
    EXPECT_EQ(ci_string("CaseMapping=RFC1459").find("casemapping"), 0u);

    for (int c = 0; c <= 0xFF; ++c) {
        const char ch = static_cast<char>(c);
        const char expected = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : ch;
        EXPECT_EQ(ascii_to_lower(ch), expected);
    }

    EXPECT_EQ(ci_wstring(L"Keyword"), ci_wstring(L"KEYWORD"));
    EXPECT_EQ(ci_wstring(L"some Keyword here").find(L"KEYWORD"), 5u);
    EXPECT_LT(ci_wstring(L"a"), ci_wstring(L"\x4E2D"));  // 16-bit units compare unsigned
}

} // namespace
