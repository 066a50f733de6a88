/*
 * Runs the load and save functions of the stored lists against real files in a test folder. A load
 * reports whether the file was missing, loaded or damaged; for a damaged one it asks a question
 * through a callback, and the answer decides between keeping what was read and resetting both list
 * and file. The fixture's question() builds that callback and asked collects the question numbers,
 * so tests can check that the right question was put, and how often. Saves are checked by loading
 * the file again, and failed saves by finding the old content untouched.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/stored_file.h"
#include "foundation/text_conversion.h"
#include "model/auto_join_list_file.h"
#include "model/auto_mode_list_file.h"
#include "client/client_core.h"
#include "model/connection_script_file.h"
#include "model/identity_file.h"
#include "model/ignore_list_file.h"
#include "model/notify_list_file.h"
#include "support/data_folder_test.h"
#include "support/temp_folder.h"

namespace {

// Passed to load_ignore_list and expected back in asked, which ties the question to the list being
// loaded.
constexpr unsigned ignore_question = 187;
constexpr unsigned identities_question = 142;

const char* const one_ignore_entry =
    "<ignore_list>\r\n\t<entry>\r\n\t\t<user value=\"*!*@host.example\" />\r\n"
    "\t\t<server_group value=\"Net\" />\r\n\t\t<server_name value=\"*\" />\r\n\t</entry>\r\n</ignore_list>";

// Cut short inside its second entry: what was read before the damage is the
// first entry and a second one without fields.
const char* const damaged_ignore_list =
    "<ignore_list>\r\n\t<entry>\r\n\t\t<user value=\"bob!*@*\" />\r\n\t</entry>\r\n\t<entry>\r\n\t\t<user val";

class list_file_test : public data_folder_test {};

std::vector<std::string> masks_of(const ignore_list& list)
{
    std::vector<std::string> masks;
    for (const ignore_entry& e : list.entries()) masks.push_back(e.user.to_string());
    return masks;
}

// One load of ignore_list.xml: the file and the answer going in, then what must be true of the
// list, the file and its damaged copy. An empty file_after means that the content is not compared.
struct load_case {
    const char* what;
    std::optional<std::string> file;  // none: no file
    std::optional<bool> answer;       // none: no callback
    list_load_result result;
    std::vector<std::string> masks;   // after loading onto a list holding "first!*@*"
    std::optional<std::string> file_after;
    bool asked;
    bool damaged_copy;
};

TEST_F(list_file_test, IgnoreListLoadTable)
{
    const std::string bare_root = "<ignore_list/>";
    // Answering yes drops the entries held before the load too and leaves a bare root, with the
    // old bytes in the copy. Answering no keeps "first" and adds what was read; the second entry,
    // cut off before its fields, shows up as *!*@*. With no callback the outcome is the same as
    // for no, except that nothing is asked. An empty file counts as loaded and stays empty. The
    // last row shows that the root's name does not matter and that loading skips the merging done
    // by add.
    const load_case cases[] = {
        {"missing file", std::nullopt, true, list_load_result::missing, {"first!*@*"}, std::nullopt, false, false},
        {"empty file", "", true, list_load_result::loaded, {"first!*@*"}, "", false, false},
        {"good file", one_ignore_entry, true, list_load_result::loaded, {"first!*@*", "*!*@host.example"},
         one_ignore_entry, false, false},
        {"damaged, yes", damaged_ignore_list, true, list_load_result::damaged_reset, {}, bare_root, true, true},
        {"damaged, no", damaged_ignore_list, false, list_load_result::damaged_kept, {"first!*@*", "bob!*@*", "*!*@*"},
         damaged_ignore_list, true, false},
        {"damaged, nobody to ask", damaged_ignore_list, std::nullopt, list_load_result::damaged_kept,
         {"first!*@*", "bob!*@*", "*!*@*"}, damaged_ignore_list, false, false},
        {"missing fields take defaults", "<ignore_list><entry><server_group value=\"Net\"/></entry></ignore_list>",
         true, list_load_result::loaded, {"first!*@*", "*!*@*"}, std::nullopt, false, false},
        {"duplicates all load",
         "<x><entry><user value=\"d!*@*\"/></entry><entry><user value=\"d!*@*\"/></entry></x>", true,
         list_load_result::loaded, {"first!*@*", "d!*@*", "d!*@*"}, std::nullopt, false, false},
    };
    for (const load_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each row, so that a .damaged copy from one row cannot satisfy the
        // check of a later one.
        const temp_folder folder;
        const std::string data_folder = utf16_to_utf8(folder.path());
        const std::wstring file = folder.path() + L"ignore_list.xml";
        if (c.file) {
            ASSERT_TRUE(rewrite_stored_file(file, *c.file));
        }
        asked.clear();

        ignore_list list;
        // Present before the load, to tell appending from replacing: this loader adds to the list.
        list.add({"Net", "*"}, read_stored_mask("first!*@*"));
        // Counts additions and changes, which a load must not announce. Removals are not counted,
        // so the reset row says nothing about them.
        struct silent final : ignore_list_observer {
            int events = 0;
            void added(ignore_entry&) override { ++events; }
            void changed(ignore_entry&) override { ++events; }
        } observer;
        list.add_observer(&observer);

        EXPECT_EQ(load_ignore_list(list, data_folder, question(c.answer), ignore_question), c.result);
        list.remove_observer(&observer);

        EXPECT_EQ(masks_of(list), c.masks);
        EXPECT_EQ(observer.events, 0);
        // The loading state must be over after each outcome, including a missing file and a reset.
        EXPECT_FALSE(list.loading());
        EXPECT_EQ(asked, c.asked ? std::vector<unsigned>{ignore_question} : std::vector<unsigned>{});

        std::string content;
        const bool exists = read_stored_file(file, content);
        EXPECT_EQ(exists, c.file.has_value()) << "a missing file is not created";
        if (c.file_after) {
            EXPECT_EQ(content, *c.file_after);
        }

        std::string copy;
        EXPECT_EQ(read_stored_file(file + L".damaged", copy), c.damaged_copy);
        if (c.damaged_copy) {
            EXPECT_EQ(copy, *c.file);
        }
    }
}

TEST_F(list_file_test, YesReplacesAnOlderDamagedCopy)
{
    write(L"ignore_list.xml", damaged_ignore_list);
    // The copy has one fixed name, so a new one has to overwrite what is already there.
    write(L"ignore_list.xml.damaged", "an older copy");
    ignore_list list;
    EXPECT_EQ(load_ignore_list(list, data_folder(), question(true), ignore_question), list_load_result::damaged_reset);
    EXPECT_EQ(read(L"ignore_list.xml.damaged"), damaged_ignore_list);
    EXPECT_EQ(read(L"ignore_list.xml"), "<ignore_list/>");
}

TEST_F(list_file_test, IgnoreListSurvivesASaveAndALoad)
{
    ignore_list list;
    list.add({"Net", "*"}, read_stored_mask("*!*@host.example"));
    // A bare nick gets "*" for user and host, so this entry comes back as bob!*@*.
    list.add({"Net", "irc.one"}, read_stored_mask("bob"));
    ASSERT_TRUE(save_ignore_list(list, data_folder()));

    ignore_list loaded;
    EXPECT_EQ(load_ignore_list(loaded, data_folder(), question(true), ignore_question), list_load_result::loaded);
    EXPECT_EQ(masks_of(loaded), (std::vector<std::string>{"*!*@host.example", "bob!*@*"}));
    const hostmask& host_only = loaded.entries().front().user;
    // The mask is stored as one text value; checking the parts one by one shows that it was split
    // at ! and @ again.
    EXPECT_EQ(host_only.nick + "|" + host_only.user + "|" + host_only.host, "*|*|host.example");
    EXPECT_EQ(loaded.entries().back().server.server_name, "irc.one");
    EXPECT_TRUE(asked.empty());
}

TEST_F(list_file_test, LoadingIdentitiesEmptiesTheListAndReturnsTheDefault)
{
    write(L"identities.xml",
          "<identities><identity><nick value=\"zed\"/></identity><identity><nick value=\"amy\"/></identity>"
          "<default value=\"amy\"/></identities>");
    identity_list list;
    // Must be gone after the load: identities replace the list, while ignore entries are appended
    // to it. Neither the removal nor the additions may reach the observer.
    list.add(identity{"stale", "", "", false, {}, {}});
    struct counter final : identity_list_observer {
        int events = 0;
        void added(identity&) override { ++events; }
        void removed(identity&) override { ++events; }
    } observer;
    list.add_observer(&observer);

    std::string default_nick;
    EXPECT_EQ(load_identities(list, data_folder(), default_nick, question(true), identities_question),
              list_load_result::loaded);
    list.remove_observer(&observer);

    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.entries().front().nick, "zed") << "file order until the next change";
    EXPECT_EQ(default_nick, "amy");
    EXPECT_EQ(observer.events, 0);

    // A second load with no file at all still empties the list first.
    ASSERT_TRUE(DeleteFileW(path(L"identities.xml").c_str()));
    EXPECT_EQ(load_identities(list, data_folder(), default_nick, question(true), identities_question),
              list_load_result::missing);
    EXPECT_TRUE(list.empty());
    // A missing file offers no default, so the nick from the first load stays.
    EXPECT_EQ(default_nick, "amy");
    EXPECT_EQ(listing(), L"");
}

TEST_F(list_file_test, DamagedIdentitiesAnsweredYesKeepTheCurrentDefaultNick)
{
    // Not well-formed in two ways: a bare & in the value, and a root element that is never closed.
    const std::string damaged = "<identities><identity><nick value=\"a&b\"/></identity>";
    write(L"identities.xml", damaged);
    identity_list list;
    std::string default_nick = "current";
    EXPECT_EQ(load_identities(list, data_folder(), default_nick, question(true), identities_question),
              list_load_result::damaged_reset);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(default_nick, "current");
    // The reset file still names the default the caller passed in, so this list does not shrink to
    // a bare root as the ignore list does.
    EXPECT_EQ(read(L"identities.xml"), "<identities>\r\n\t<default value=\"current\" />\r\n</identities>");
    EXPECT_EQ(read(L"identities.xml.damaged"), damaged);
    EXPECT_EQ(asked, std::vector<unsigned>{identities_question});
}

TEST_F(list_file_test, StartUpDefaultFallsBackToTheFirstIdentityAndOnlyThenAsksForARewrite)
{
    const std::string unsorted =
        "<identities><identity><nick value=\"zed\"/></identity><identity><nick value=\"amy\"/></identity>"
        "<default value=\"amy\"/></identities>";
    struct choice_case {
        const char* saved;
        const char* chosen;
        bool rewritten;
    };
    // The nick under test is c.saved, not the default read from the file, which goes into ignored.
    // AMY differs from amy in case and falls back to zed, the first entry in file order; sorted,
    // amy would come first.
    for (const choice_case& c : {choice_case{"amy", "amy", false}, choice_case{"AMY", "zed", true},
                                 choice_case{"", "zed", true}}) {
        SCOPED_TRACE(c.saved);
        write(L"identities.xml", unsorted);
        identity_list list;
        std::string ignored;
        load_identities(list, data_folder(), ignored, question(false), identities_question);

        identity chosen;
        // True means that a fallback was used and the saved default is out of date. The function
        // reports this but leaves the writing to its caller.
        EXPECT_EQ(choose_default_identity(list, c.saved, chosen), c.rewritten);
        EXPECT_EQ(chosen.nick, c.chosen);
        EXPECT_EQ(read(L"identities.xml"), unsorted) << "the caller writes, by the rule of the stored files";
    }

    // No identity: the default stays as it was and there is nothing to write.
    identity untouched{"keep", "", "", false, {}, {}};
    // With no identity to fall back on, the result is false and the output argument is not
    // written.
    EXPECT_FALSE(choose_default_identity(identity_list(), "", untouched));
    EXPECT_EQ(untouched.nick, "keep");
}

TEST_F(list_file_test, AFailedSaveLeavesTheOldFileAndSaysSo)
{
    ignore_list ignores;
    ignores.add({"Net", "*"}, read_stored_mask("bob"));
    identity_list identities;
    identities.add(identity{"bob", "", "", false, {}, {}});
    const std::string old_content = "old content";

    // A read-only file.
    write(L"ignore_list.xml", old_content);
    write(L"identities.xml", old_content);
    for (const wchar_t* name : {L"ignore_list.xml", L"identities.xml"})
        ASSERT_TRUE(SetFileAttributesW(path(name).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(save_ignore_list(ignores, data_folder()));
    EXPECT_FALSE(save_identities(identities, "bob", data_folder()));
    EXPECT_EQ(read(L"ignore_list.xml"), old_content);
    EXPECT_EQ(read(L"identities.xml"), old_content);
    // Windows refuses to delete a read-only file, so the attribute is cleared first. The name must
    // also be free for the folder created next.
    for (const wchar_t* name : {L"ignore_list.xml", L"identities.xml"}) {
        ASSERT_TRUE(SetFileAttributesW(path(name).c_str(), FILE_ATTRIBUTE_NORMAL));
        ASSERT_TRUE(DeleteFileW(path(name).c_str()));
    }

    // A folder where the file should be.
    ASSERT_TRUE(CreateDirectoryW(path(L"ignore_list.xml").c_str(), nullptr));
    EXPECT_FALSE(save_ignore_list(ignores, data_folder()));
    EXPECT_EQ(GetFileAttributesW(path(L"ignore_list.xml").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

    // No data folder at all.
    EXPECT_FALSE(save_ignore_list(ignores, data_folder() + "missing\\"));
    EXPECT_EQ(listing(), L"ignore_list.xml;") << "no temporary file is left behind";
}

TEST_F(list_file_test, DamagedAutoJoinAndScriptFilesAskTheirQuestions)
{
    identity_list identities;
    auto_join_list joins(identities);
    connection_script_list scripts(identities);
    // Hides the different list types behind two functions, so that one loop can test both files.
    // The number inside each load lambda must equal the question field, or the check of asked
    // fails.
    struct damaged_case {
        const wchar_t* file;
        std::string content;  // cut short inside its second entry
        unsigned question;
        std::function<list_load_result(const question_callback&)> load;
        std::function<std::size_t()> size;
        std::string reset_file;
    };
    const damaged_case cases[] = {
        {L"auto_join_list.xml", "<auto_join_list><entry><channel value=\"#a\"/></entry><entry><chan", 146,
         [&](const question_callback& ask) { return load_auto_join_list(joins, data_folder(), ask, 146); },
         [&] { return joins.size(); }, "<auto_join_list/>"},
        {L"connection_scripts.xml", "<connection_scripts><entry><script><line>a</line></script></entry><entry><scr",
         234, [&](const question_callback& ask) { return load_connection_scripts(scripts, data_folder(), ask, 234); },
         [&] { return scripts.size(); }, "<connection_scripts/>"},
    };
    for (const damaged_case& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(c.file));
        write(c.file, c.content);
        asked.clear();
        // Answering no leaves the damaged file in place, which is what lets the second load below
        // meet the same damage and ask again.
        EXPECT_EQ(c.load(question(false)), list_load_result::damaged_kept);
        EXPECT_EQ(c.size(), 2u) << "the entries read before the damage";
        EXPECT_EQ(read(c.file), c.content);

        // The list still holds the two entries of the first load; a reset has to clear those as
        // well.
        EXPECT_EQ(c.load(question(true)), list_load_result::damaged_reset);
        EXPECT_EQ(c.size(), 0u);
        EXPECT_EQ(read(c.file), c.reset_file);
        EXPECT_EQ(read((std::wstring(c.file) + L".damaged").c_str()), c.content);
        EXPECT_EQ(asked, (std::vector<unsigned>{c.question, c.question}));
    }
}

TEST_F(list_file_test, DamagedFileIsKeptWhenItsCopyCannotBeWritten)
{
    write(L"ignore_list.xml", damaged_ignore_list);
    // A folder under the copy's name makes writing the copy fail. Without a copy the original must
    // not be replaced, so the answer yes ends in reset_failed, and the list keeps the entries read
    // before the damage.
    ASSERT_TRUE(CreateDirectoryW(path(L"ignore_list.xml.damaged").c_str(), nullptr));
    ignore_list list;
    EXPECT_EQ(load_ignore_list(list, data_folder(), question(true), ignore_question), list_load_result::reset_failed);
    EXPECT_EQ(read(L"ignore_list.xml"), damaged_ignore_list);
    EXPECT_EQ(masks_of(list), (std::vector<std::string>{"bob!*@*", "*!*@*"}));
}

TEST_F(list_file_test, NotifyAndAutoModeFilesAskTheirOwnQuestions)
{
    client_core core;  // the notify list keeps one for its lookups

    // Cut short inside the second entry.
    write(L"notify_list.xml", "<notify_list><entry><user value=\"bob\"/><event value=\"7\"/></entry><entry><us");
    write(L"auto_mode_list.xml", "<auto_mode_list><entry><user value=\"bob\"/><type value=\"1\"/></entry><entry");
    notify_list notifies(core);
    EXPECT_EQ(load_notify_list(notifies, data_folder(), question(false), 190), list_load_result::damaged_kept);
    auto_mode_list auto_modes;
    EXPECT_EQ(load_auto_mode_list(auto_modes, data_folder(), question(false), 204), list_load_result::damaged_kept);
    EXPECT_EQ(asked, (std::vector<unsigned>{190, 204}));
    // Fatal on failure, since front() on an empty container is undefined.
    ASSERT_FALSE(notifies.empty());
    EXPECT_EQ(notifies.entries().front()->event, 7);
    ASSERT_FALSE(auto_modes.empty());
    EXPECT_EQ(auto_modes.entries().front().type, auto_mode_type::voice);

    // Saving after damaged_kept replaces the cut-off files with complete ones. The loads below
    // must then succeed without a question.
    ASSERT_TRUE(save_notify_list(notifies, data_folder()));
    ASSERT_TRUE(save_auto_mode_list(auto_modes, data_folder()));
    // New lists, so that the sizes compared below come from the saved files alone.
    notify_list notifies_again(core);
    auto_mode_list auto_modes_again;
    EXPECT_EQ(load_notify_list(notifies_again, data_folder(), question(true), 190), list_load_result::loaded);
    EXPECT_EQ(load_auto_mode_list(auto_modes_again, data_folder(), question(true), 204), list_load_result::loaded);
    EXPECT_EQ(notifies_again.size(), notifies.size());
    EXPECT_EQ(auto_modes_again.size(), auto_modes.size());
    // Still the two questions from the damaged loads, although the later loads were given a
    // callback as well.
    EXPECT_EQ(asked.size(), 2u);
}

}  // namespace
