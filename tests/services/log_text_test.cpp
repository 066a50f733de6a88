// Log file names and the date line.

#include "services/log_text.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "foundation/text_conversion.h"
#include "foundation/visible_text.h"
#include "foundation/windows_file_name.h"
#include "support/ill_formed_utf8.h"

namespace {

TEST(LogFileName, NamesFromTheNetworkStayPlainFileNames)
{
    const struct {
        std::string conversation, group, file;
    } cases[] = {
        {"#a/b", "x:y", "#a b (x y).txt"},
        {"bob", "G", "bob (G).txt"},
        {"bob|away", "G", "bob away (G).txt"},
        {"#why?", "G", "#why (G).txt"},
        {"dots...", "G", "dots (G).txt"},
        {"end. . ", "G", "end (G).txt"},
        {"..", "G", " (G).txt"},
        {"..\\..\\up", "G", ".. .. up (G).txt"},
        {"a:stream", "G", "a stream (G).txt"},
        {"<*\"x\">", "G", "   x (G).txt"},
        {std::string("tab\there\x01", 9) + std::string(1, '\0') + "z", "G", "tab here  z (G).txt"},
        {"#caf\xC3\xA9.", "N\xE9t.", "#caf\xC3\xA9 (N\xE9t.).txt"},
        {"nul.x", "G", "_nul.x (G).txt"},
        {"COM1 .x", "G", "_COM1 .x (G).txt"},
        {"lpt\xC2\xB9.x", "G", "_lpt\xC2\xB9.x (G).txt"},
        {"con", "G", "con (G).txt"},
        {"COM10.x", "G", "COM10.x (G).txt"},
        {"aux", "x.y", "aux (x.y).txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(log_file_name(c.conversation, c.group), c.file) << c.conversation;
}

// A folder shows a name with a bidirectional control in another order
// ("cv<RLO>fdp.exe" reads "cvexe.pdf"): each format character becomes a space,
// in the conversation's name and the group's, in whatever form it came, and
// before the length is judged, so a name that fits still fits.
TEST(LogFileName, NamesReadInAFolderAsTheyAreWritten)
{
    const std::string rlo = "\xE2\x80\xAE";
    const struct {
        std::string conversation, group, file;
    } cases[] = {
        {rlo + "evil", "G", " evil (G).txt"},
        {"cv" + rlo + "fdp.exe", "G", "cv fdp.exe (G).txt"},
        {"#a\xE2\x81\xA6" "b\xE2\x81\xA7" "c\xE2\x81\xA8" "d\xE2\x81\xA9" "e", "G", "#a b c d e (G).txt"},
        {"x\xE2\x80\x8E" "y\xE2\x80\x8F" "z\xD8\x9C" "w", "G", "x y z w (G).txt"},
        {"#\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD" "q", "G", "#    q (G).txt"},
        {"zero\xE2\x80\x8Bwidth\xEF\xBB\xBF", "G", "zero width (G).txt"},
        {"tag\xF3\xA0\x81\x81" "s", "G", "tag s (G).txt"},
        // A byte of no sequence stands for itself: a lone 0xAD is a soft hyphen.
        {"soft\xAD" "hy\xC2\xAD" "phen", "G", "soft hy phen (G).txt"},
        {"bob", "Net" + rlo + "ten", "bob (Net ten).txt"},
        {rlo + rlo + rlo + rlo + rlo, "G", " (G).txt"},
        {"nul" + rlo + ".x", "G", "_nul .x (G).txt"},
        // Ordinary names keep the files they have.
        {"#caf\xC3\xA9", "G", "#caf\xC3\xA9 (G).txt"},
        {"#\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "G", "#\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D (G).txt"},
        {"#\xF0\x9F\x98\x80", "G", "#\xF0\x9F\x98\x80 (G).txt"},
        {"#it\x92s", "G", "#it\x92s (G).txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(log_file_name(c.conversation, c.group), c.file) << visible_text(c.conversation);

    // Names at the limit, five times over in format characters and in bytes of no
    // sequence (each of which the system's form writes in two bytes): never
    // longer than the limit, nor holding a format character.
    std::string mixed;
    while (mixed.size() < 5 * longest_log_file_name) mixed += "\xFF" + rlo + "\xAD\xC0\xAF";
    for (const std::string& name : {mixed, std::string(5 * longest_log_file_name, '\xAD'), "#" + mixed}) {
        for (const std::string& group : {std::string("G"), mixed}) {
            const std::string file = log_file_name(name, group);
            EXPECT_LE(file.size(), longest_log_file_name);
            EXPECT_EQ(visible_text(file).find("<U+"), std::string::npos) << visible_text(file);
        }
    }
    // The "_" before a device name counts towards the limit.
    const std::string device = "nul." + std::string(longest_log_file_name - 12, 'd');
    ASSERT_EQ((device + " (G).txt").size(), longest_log_file_name);
    EXPECT_LE(log_file_name(device, "G").size(), longest_log_file_name);
    EXPECT_TRUE(log_file_name(device, "G").starts_with("_nul.")) << log_file_name(device, "G");
}

TEST(LogFileName, ALongNameIsShortenedAndStaysItsOwn)
{
    const std::string long_channel = "#" + std::string(299, 'c');
    const std::string name = log_file_name(long_channel, "Net");
    EXPECT_LE(name.size(), longest_log_file_name);
    EXPECT_TRUE(name.starts_with("#ccc")) << name;
    EXPECT_TRUE(name.ends_with(" (Net).txt")) << name;
    EXPECT_TRUE(std::regex_search(name, std::regex("c~[0-9A-F]{8} \\(Net\\)\\.txt$"))) << name;

    // One character apart past the cut, another server group: other files.
    EXPECT_NE(log_file_name(long_channel + "d", "Net"), name);
    EXPECT_NE(log_file_name(long_channel, "Other"), name);
    // Windows compares file names without regard to case, and so does the hash.
    std::string upper = long_channel;
    for (char& c : upper) c = static_cast<char>(c == 'c' ? 'C' : c);
    const std::string upper_name = log_file_name(upper, "NET");
    EXPECT_EQ(upper_name.substr(upper_name.find('~')), name.substr(name.find('~'), 9) + " (NET).txt");

    // A long group keeps its start, and the cut never splits a character.
    const std::string group(100, 'g');
    const std::string both = log_file_name("#" + std::string(100, 'c'), group);
    EXPECT_LE(both.size(), longest_log_file_name);
    EXPECT_TRUE(both.ends_with(" (" + std::string(40, 'g') + ").txt")) << both;
    std::string accents;
    while (accents.size() < 300) accents += "\xC3\xA9";
    const std::string cut = log_file_name("#" + accents, "Net");
    const std::size_t tilde = cut.find('~');
    EXPECT_EQ((tilde - 1) % 2, 0u) << "whole two-byte characters before the tag";

    // Names that fit stay as they were.
    const std::string fits = "#" + std::string(longest_log_file_name - 11, 'f');
    EXPECT_EQ(log_file_name(fits, "Net"), fits + " (Net).txt");
}

// What reaches the system is the name's UTF-16 form: it must stay one file of
// the log folder whatever bytes the network sent.
TEST(LogFileName, IllFormedUtf8NamesStayOneFileOfTheLogFolder)
{
    const std::wstring folder = L"C:\\logs\\channels\\";
    const auto stays_in_folder = [&](const std::string& name) {
        const std::wstring wide = utf8_to_utf16(name);
        return is_plain_file_name(wide) && is_plain_file_path(folder + wide);
    };
    // Twenty folders up within a name of 150 bytes: kept whole, and no folder at all.
    const std::string climbing = test_support::overlong_climbing_channel(20);
    EXPECT_EQ(log_file_name(climbing, "Net"), climbing + " (Net).txt");
    EXPECT_TRUE(stays_in_folder(log_file_name(climbing, "Net")));
    EXPECT_TRUE(stays_in_folder(log_file_name(test_support::overlong_climbing_channel(60), "Net")));

    for (const auto& row : test_support::ill_formed_utf8_sequences()) {
        SCOPED_TRACE(row.what);
        for (const std::string& conversation : {row.bytes, "#" + row.bytes + "x", "#a" + row.bytes + row.bytes}) {
            EXPECT_TRUE(stays_in_folder(log_file_name(conversation, "Net")));
            EXPECT_TRUE(stays_in_folder(log_file_name(conversation, row.bytes)));
            EXPECT_TRUE(stays_in_folder(log_file_name(conversation + std::string(200, 'x'), row.bytes)));
        }
    }
}

TEST(LogDateLine, NamesDayAndMonthWithoutLeadingZeroes)
{
    // 2024-03-05 12:00:00 UTC: the 5th or the 6th wherever the test runs.
    const std::string line = log_date_line(1709640000);
    EXPECT_TRUE(std::regex_match(line, std::regex("-- \\S+ \\S+ [56] \\d\\d:\\d\\d:\\d\\d 2024 --\r\n"))) << line;
    EXPECT_EQ(log_date_line(-1), "");
}

}  // namespace
