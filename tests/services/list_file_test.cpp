// macros.xml and keywords.xml in a data folder of their own, and the macros
// the program ships.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "foundation/stored_file.h"
#include "foundation/text_conversion.h"
#include "list_events.h"
#include "macro_fixture.h"
#include "services/keyword_file.h"
#include "services/macro_file.h"
#include "support/temp_folder.h"

namespace {

using lines = std::vector<std::string>;

// The tests hand these ids to the loads themselves. check_loads expects the same id back through
// the question callback, once, and just for damaged content.
constexpr unsigned macros_question = 238;
constexpr unsigned keywords_question = 254;

// Copied beside the test.
std::string file_beside(const std::string& name)
{
    // Binary mode keeps CR LF as two characters, which a byte-for-byte comparison needs. The name
    // is relative, so the test has to run in the folder that holds the copy.
    std::ifstream in(name, std::ios::binary);
    // An ASSERT cannot be used in a function that returns a value. A file that does not open is
    // reported here and then reads as empty text.
    EXPECT_TRUE(in.is_open()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class list_file_test : public testing::Test {
protected:
    // The load and save functions take the folder in UTF-8, while the stored file helpers take a
    // wide path. The folder's path ends with its separator, so a name is simply appended.
    std::string data_folder() const { return utf16_to_utf8(folder_.path()); }
    std::wstring path(const wchar_t* name) const { return folder_.path() + name; }

    void write(const wchar_t* name, const std::string& content) const
    {
        // A failed ASSERT leaves this helper alone, not the test that called it, which goes on
        // with whatever file is there.
        ASSERT_TRUE(rewrite_stored_file(path(name), content));
    }
    std::optional<std::string> read(const wchar_t* name) const
    {
        std::string content;
        // No value, rather than empty text, lets a test tell a file that is not there from one
        // with nothing in it.
        if (!read_stored_file(path(name), content)) return std::nullopt;
        return content;
    }

    question_callback question(bool answer)
    {
        // The callback writes to this fixture's list of ids, so it must not be called after the
        // fixture is gone. Ids pile up across calls until a test clears them.
        return [this, answer](unsigned id) {
            asked.push_back(id);
            return answer;
        };
    }

    // One file content loaded into an empty list. The question is asked only
    // for the damaged content.
    struct load_case {
        const char* what;
        std::string file;
        bool answer;
        list_load_result result;
        lines entries;                          // as summarise writes them
        lines events;                           // what the load announced
        std::optional<std::string> file_after;  // none: as it was
    };

    // One driver serves both kinds of list: the load function and the summary are passed in, and
    // List supplies its observer type and key. Each case gets a new list and its own file content,
    // so no case depends on the one before it.
    template <typename List, typename Load, typename Summarise>
    void check_loads(const wchar_t* name, unsigned question_id, const std::vector<load_case>& cases,
                     const std::string& damaged, Load load, Summarise summarise)
    {
        for (const load_case& c : cases) {
            SCOPED_TRACE(c.what);
            // The ids belong to the fixture and would otherwise carry over from the previous case.
            asked.clear();
            write(name, c.file);
            List list;
            list_events<List> observer;
            list.add_observer(&observer);
            EXPECT_EQ(load(list, data_folder(), question(c.answer), question_id), c.result);
            // The observer is declared after the list and so is destroyed before it. Removing it
            // here keeps the list from being left with the address of a dead object.
            list.remove_observer(&observer);

            lines entries;
            for (const auto& e : list.entries()) {
                entries.push_back(summarise(e));
                // The addresses are compared, so find must lead to the very element that entries()
                // holds. The loop therefore has to go by reference: a copy would never match.
                EXPECT_EQ(list.find(List::key_of(e)), &e) << "the index follows what was loaded";
            }
            EXPECT_EQ(entries, c.entries);
            EXPECT_EQ(observer.events, c.events);
            EXPECT_FALSE(list.loading());
            // A case counts as damaged when its content equals the damaged text exactly. A new
            // damaged case with other content would be expected to ask nothing.
            EXPECT_EQ(asked, c.file == damaged ? std::vector<unsigned>{question_id} : std::vector<unsigned>{});
            EXPECT_EQ(read(name), c.file_after.value_or(c.file));
        }
    }

    std::vector<unsigned> asked;

private:
    temp_folder folder_;
};

// One macro as "name|description|script|enabled", CR LF shown as "/".
std::string summary(const macro_entry& m)
{
    std::string script = m.script;
    // "a\r\nb\r\n" becomes "a/b/": each search resumes at the slash just put in. A lone CR or LF
    // is left alone, so a wrong line ending shows up in the comparison.
    for (std::size_t at = script.find("\r\n"); at != std::string::npos; at = script.find("\r\n", at))
        script.replace(at, 2, "/");
    return m.name + "|" + m.description + "|" + script + "|" + (m.enabled ? "on" : "off");
}

template <typename List, typename Summarise>
lines summaries(const List& list, Summarise summarise)
{
    lines out;
    for (const auto& e : list.entries()) out.push_back(summarise(e));
    return out;
}

std::string entry(const std::string& fields)
{
    return "<entry>" + fields + "</entry>";
}

TEST_F(list_file_test, MacrosAreWrittenByteForByte)
{
    macro_list list;
    // Quotes, an ampersand and angle brackets need escaping in XML, and the script has an empty
    // line and no final line break. The second macro covers empty fields and the disabled state.
    list.add("/op", "Ops \"%1%\" & more", "/mode %C% +o %1%\r\n\r\nsay <done>", true);
    list.add("/off", "", "", false);
    ASSERT_TRUE(save_macros(list, data_folder()));
    EXPECT_EQ(read(L"macros.xml"), file_beside("macros_two.xml"));

    macro_list loaded;
    // The callback would agree to a reset, so the check below that nothing was asked also shows
    // that the saved file was accepted as intact.
    EXPECT_EQ(load_macros(loaded, data_folder(), question(true), macros_question), list_load_result::loaded);
    EXPECT_EQ(summaries(loaded, summary),
              (lines{"/op|Ops \"%1%\" & more|/mode %C% +o %1%/say <done>/|on", "/off|||off"}))
        << "empty lines are not kept, every line ends with CR LF";
    EXPECT_TRUE(asked.empty());
}

TEST_F(list_file_test, MacroLoadTable)
{
    // The text breaks off inside the second entry, after its name. Answering no keeps both "/a"
    // and the unfinished "/b"; answering yes empties the list and leaves "<macros/>" in the file.
    const std::string damaged = "<macros>" + entry("<macro value=\"/a\"/>") + "<entry><macro value=\"/b\"/><scr";
    // Names are matched without regard to case, so "/op" is dropped in favour of the earlier
    // "/Op". A missing enabled element means on, but one with no value or with "true" means off.
    // The root's name does not matter, and the lines of several scripts are joined: "a" and "c"
    // give "a/c/", without the stray "b".
    const std::vector<load_case> cases = {
        {"the first of two names wins",
         "<macros>" + entry("<macro value=\"/Op\"/><description value=\"1\"/>") +
             entry("<macro value=\"/op\"/><description value=\"2\"/>") + "</macros>",
         true, list_load_result::loaded, {"/Op|1||on"}, {}, std::nullopt},
        {"only exactly 1 enables",
         "<macros>" + entry("<macro value=\"/t\"/><enabled value=\"true\"/>") +
             entry("<macro value=\"/n\"/><enabled/>") + entry("<macro value=\"/y\"/>") + "</macros>",
         true, list_load_result::loaded, {"/t|||off", "/n|||off", "/y|||on"}, {}, std::nullopt},
        {"no name, another root, scripts and stray elements",
         "<list>" + entry("<script><line>a</line><x>b</x></script><script><line>c</line></script><other/>") +
             "<other/></list>",
         true, list_load_result::loaded, {"||a/c/|on"}, {}, std::nullopt},
        {"damaged, no", damaged, false, list_load_result::damaged_kept, {"/a|||on", "/b|||on"}, {}, std::nullopt},
        {"damaged, yes", damaged, true, list_load_result::damaged_reset, {}, {}, "<macros/>"},
    };
    check_loads<macro_list>(L"macros.xml", macros_question, cases, damaged, load_macros, summary);
}

TEST_F(list_file_test, NoMacroFileLeavesNothingBehind)
{
    macro_list list;
    // A missing file has a result of its own, and the load must not create the file, which the
    // last check confirms.
    EXPECT_EQ(load_macros(list, data_folder(), question(true), macros_question), list_load_result::missing);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(read(L"macros.xml"), std::nullopt);
}

std::string keyword_summary(const keyword_entry& k)
{
    // Each flag has a fixed place, with "-" for off: "-ws" is a disabled keyword that matches
    // whole words and plays a sound.
    return k.keyword + "|" + (k.enabled ? "e" : "-") + (k.whole_word ? "w" : "-") + (k.play_sound ? "s" : "-") + "|" +
           colour_to_hex(k.foreground) + "|" + colour_to_hex(k.background) + "|" + std::to_string(k.style) + "|" +
           k.sound_file;
}

TEST_F(list_file_test, KeywordsSurviveASaveAndALoad)
{
    keyword_list list;
    keyword_entry red;
    red.keyword = "alert & \"quoted\"";
    // The lowest byte is red, but the file writes red first: 0x000000FF becomes "FF0000", and
    // 0x00FF8000, with blue FF, green 80 and red 00, becomes "0080FF".
    red.foreground = 0x000000FF;
    red.background = 0x00FF8000;
    red.style = -6;
    // These flags, like the colours and the style, differ from what a load fills in for a missing
    // field, so a field lost on the way would change the summary.
    red.whole_word = false;
    red.play_sound = true;
    red.sound_file = "C:\\sounds\\ding.wav";
    list.add(red);
    ASSERT_TRUE(save_keywords(list, data_folder()));
    // With no file the text is empty, so the searches below fail instead of an empty optional
    // being read.
    const std::string file = read(L"keywords.xml").value_or("");
    EXPECT_NE(file.find("<foreground value=\"FF0000\" />"), std::string::npos) << file;
    EXPECT_NE(file.find("<background value=\"0080FF\" />"), std::string::npos) << file;

    keyword_list loaded;
    EXPECT_EQ(load_keywords(loaded, data_folder(), question(true), keywords_question), list_load_result::loaded);
    EXPECT_EQ(summaries(loaded, keyword_summary), summaries(list, keyword_summary));
    // Both summaries pass through the same colour conversion, which could hide an error, so the
    // raw value is checked as well.
    EXPECT_EQ(loaded.entries().front().foreground, 0x000000FFu);
    EXPECT_EQ(read(L"keywords.xml"), file) << "loading writes nothing";
}

TEST_F(list_file_test, KeywordLoadTable)
{
    // The cut comes after the second keyword's text, so a load that keeps the damaged content
    // yields both "a" and "b", the rest of "b" being defaults.
    const std::string damaged = "<keywords>" + entry("<keyword value=\"a\"/>") + "<entry><keyword value=\"b\"/><st";
    // Unlike macros, the later duplicate wins. The same spelling replaces in place and silently,
    // so "foo" stays ahead of "bar" with style 2. Another spelling removes "foo", which is
    // announced, and puts "Foo" at the end. Among the numbers, " -0x10" is read as hexadecimal
    // -16, whose low 24 bits are FFFFF0, while "xyz" and "abc" give 0.
    const std::vector<load_case> cases = {
        {"defaults for missing fields", "<keywords>" + entry("<keyword value=\"x\"/>") + "</keywords>", true,
         list_load_result::loaded, {"x|ew-|FFFFFF|000000|0|"}, {}, std::nullopt},
        {"unreadable numbers",
         "<k>" +
             entry("<keyword value=\"x\"/><foreground value=\"xyz\"/><background value=\" -0x10\"/>"
                   "<style value=\"abc\"/><enabled value=\"yes\"/><play_sound value=\"1\"/>") +
             "</k>",
         true, list_load_result::loaded, {"x|-ws|000000|FFFFF0|0|"}, {}, std::nullopt},
        {"the later of two wins",
         "<keywords>" + entry("<keyword value=\"foo\"/><style value=\"1\"/>") + entry("<keyword value=\"bar\"/>") +
             entry("<keyword value=\"foo\"/><style value=\"2\"/>") + "</keywords>",
         true, list_load_result::loaded, {"foo|ew-|FFFFFF|000000|2|", "bar|ew-|FFFFFF|000000|0|"}, {}, std::nullopt},
        {"another case replaces",
         "<keywords>" + entry("<keyword value=\"foo\"/>") + entry("<keyword value=\"bar\"/>") +
             entry("<keyword value=\"Foo\"/><style value=\"4\"/>") + "</keywords>",
         true, list_load_result::loaded, {"bar|ew-|FFFFFF|000000|0|", "Foo|ew-|FFFFFF|000000|4|"}, {"removed foo"},
         std::nullopt},
        {"damaged, no", damaged, false, list_load_result::damaged_kept,
         {"a|ew-|FFFFFF|000000|0|", "b|ew-|FFFFFF|000000|0|"}, {}, std::nullopt},
        {"damaged, yes", damaged, true, list_load_result::damaged_reset, {}, {}, "<keywords/>"},
    };
    check_loads<keyword_list>(L"keywords.xml", keywords_question, cases, damaged, load_keywords, keyword_summary);
}

}  // namespace

namespace engine_test {
namespace {

using shipped_macros = macro_fixture;

// The macros installed with the program, copied beside the test as it is.
TEST_F(shipped_macros, LoadWithoutAQuestionAndRunWithoutAnError)
{
    bool asked = false;
    // The assignment is also the return value, so a question is both noted and answered with yes.
    const question_callback ask = [&asked](unsigned) { return asked = true; };
    EXPECT_EQ(load_macros(macros, "shipped\\", ask, 238), list_load_result::loaded);
    EXPECT_FALSE(asked);
    // The loop below would pass without checking anything if the list were empty.
    ASSERT_GE(macros.size(), 5u);

    for (const macro_entry& m : macros.entries()) {
        SCOPED_TRACE(m.name);
        EXPECT_TRUE(m.enabled);
        EXPECT_FALSE(m.description.empty());
        // What an earlier macro showed must not count for this one.
        window->texts.clear();
        // The extra word gives a macro that needs an argument something to work with.
        const std::vector<std::string> sent = type(*help, m.name + " bob");
        EXPECT_FALSE(sent.empty() && window->texts.empty()) << "it sends or shows something";
    }
    // Errors gather over the whole loop, so this one check covers every macro that was run.
    EXPECT_TRUE(errors.reported.empty());
}

}  // namespace
}  // namespace engine_test
