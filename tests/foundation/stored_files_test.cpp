// The rule every save of a stored file goes through: what loading found decides
// whether this run may write the file, the saves of one action are written
// together, all of them or none, and whoever listens hears once of a user's
// change that did not reach its file.

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/desktop.h"
#include "foundation/stored_file.h"
#include "foundation/stored_files.h"
#include "foundation/text_conversion.h"
#include "support/taken_copy_names.h"
#include "support/temp_folder.h"

namespace {

// Runs stored_files with writers that touch no file: they count their calls and answer as told.
// What the listeners hear is kept as text, so a test can compare whole reports.
class StoredFiles : public testing::Test {
protected:
    StoredFiles()
    {
        // Turns a report into one line: name, "held" or "failed", path, then "+name" for each file
        // kept back with it. "(kept in memory)" is added when the change was not taken back.
        files.on_unsaved = [this](const unsaved_file& file) {
            std::string text = file.name + (file.reason == unsaved_file::reason_type::held ? " held " : " failed ") +
                               file.path;
            for (const std::string& kept : file.kept_back) text += " +" + kept;
            if (!file.taken_back) text += " (kept in memory)";
            heard.push_back(text);
        };
        files.on_written = [this](std::string_view name) { replaced.emplace_back(name); };
    }

    // Saves through the rule with a writer that answers `writes` and counts its calls.
    void save(const char* name, bool writes = true)
    {
        // Captures writes by value, because inside an action the writer runs only when the
        // outermost scope ends, long after save() has returned.
        files.save(name, [=, this](const std::string& given) {
            ++written;
            EXPECT_EQ(given, folder);
            return writes;
        });
    }

    std::string folder = "C:\\Users\\Tom\xE1\xC5\xA1\\AppData\\";
    // Built from folder, so folder has to be declared first: members are initialised in the order
    // of their declaration.
    stored_files files{folder};
    std::vector<std::string> heard;
    std::vector<std::string> replaced;
    int written = 0;
};

TEST_F(StoredFiles, AFileNotReadWholeAtStartUpIsHeldAndEveryOtherIsWritten)
{
    struct load_case {
        list_load_result result;
        bool held;
    };
    // Loading that ended with a whole, absent or reset file leaves it free to be written. The
    // three results that may leave content on disk which memory lacks hold it.
    for (const load_case c : {load_case{list_load_result::loaded, false}, load_case{list_load_result::missing, false},
                              load_case{list_load_result::damaged_reset, false},
                              load_case{list_load_result::unreadable, true},
                              load_case{list_load_result::damaged_kept, true},
                              load_case{list_load_result::reset_failed, true}}) {
        SCOPED_TRACE(static_cast<int>(c.result));
        heard.clear();
        written = 0;
        files.loaded("themes.xml", c.result);
        EXPECT_EQ(files.held("themes.xml"), c.held);
        save("themes.xml");
        // For a held file the writer is not even called, so it cannot damage what the file still
        // contains.
        EXPECT_EQ(written, c.held ? 0 : 1);
        if (c.held)
            EXPECT_EQ(heard, std::vector<std::string>{"themes.xml held " + folder + "themes.xml (kept in memory)"});
        else
            EXPECT_TRUE(heard.empty());
    }
    EXPECT_FALSE(files.held("servers.dat")) << "one file's state is its own";
}

TEST_F(StoredFiles, AFailedWriteIsHeardEachTimeAndLeavesNothingHeld)
{
    save("servers.dat", false);
    save("servers.dat", false);
    EXPECT_EQ(heard, (std::vector<std::string>{"servers.dat failed " + folder + "servers.dat (kept in memory)",
                                               "servers.dat failed " + folder + "servers.dat (kept in memory)"}));
    EXPECT_FALSE(files.held("servers.dat"));
    save("servers.dat");
    // Counts calls, not successes: two that failed and one that wrote. replaced lists only the
    // last.
    EXPECT_EQ(written, 3);
    EXPECT_EQ(replaced, std::vector<std::string>{"servers.dat"});
}

TEST_F(StoredFiles, WithoutADataFolderNothingIsWrittenAndNobodyTold)
{
    // files was given this string when it was built, and the test relies on it seeing the change.
    // The unreadable file shows that even a held save goes unreported without a folder.
    folder.clear();
    files.loaded("identities.xml", list_load_result::unreadable);
    save("identities.xml");
    {
        const stored_files::action action(files);
        save("keywords.xml");
    }
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(heard.empty());
}

TEST_F(StoredFiles, AnActionWritesEachFileOnceWhenItsOutermostScopeEnds)
{
    {
        const stored_files::action outer(files);
        for (int row = 0; row < 1000; ++row) save("ignore_list.xml");
        {
            const stored_files::action inner(files, change_origin::program);
            save("notify_list.xml");
            save("ignore_list.xml");
        }
        // The inner scope has ended by now, and that alone must not write anything.
        EXPECT_EQ(written, 0) << "nothing before the end of the action";
    }
    // 1001 saves of ignore_list.xml and one of notify_list.xml come to two writer calls.
    EXPECT_EQ(written, 2);
    EXPECT_EQ(replaced, (std::vector<std::string>{"ignore_list.xml", "notify_list.xml"}));
}

// What memory holds of a file: a text, remembered when it agrees with the file.
struct memory_of final : file_content {
    std::string now = "old";
    // Has no value of its own until remember_stored() runs, so the tests rely on attach() having
    // it called before the first change.
    std::string stored;
    void remember_stored() override { stored = now; }
    void restore_stored() override { now = stored; }
};

// Three files of one action in a real folder: what keeps one of them from
// being written keeps all three as they were, and what memory holds of them
// goes back to that.
struct action_case {
    // Also the suffix of the generated test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    // What becomes of b.xml after start-up; c.xml's writer fails with "writer";
    // a.xml cannot be put back after c.xml could not be replaced with
    // "stuck"; the action is left by an exception with "thrown".
    enum { nothing, held, read_only, a_folder, writer, stuck, thrown } trouble;
    // A change by the program is taken back like a user's, but nobody is told of it.
    change_origin origin;
    std::vector<std::string> heard;  // {} when all three are written or nobody is told
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// action_case. Without it a failure would show the parameter as raw bytes.
void PrintTo(const action_case& c, std::ostream* out)
{
    *out << c.name;
}

class StoredFilesAction : public testing::TestWithParam<action_case> {};

TEST_P(StoredFilesAction, WritesAllItsFilesOrNoneTakesItBackAndTellsOnceOfAUsersChange)
{
    const action_case& c = GetParam();
    const temp_folder temp;
    const std::string folder = utf16_to_utf8(temp.path());
    const char* const names[] = {"a.xml", "b.xml", "c.xml"};
    for (const char* name : names) ASSERT_TRUE(rewrite_stored_file(folder + name, "old"));
    const std::wstring b = temp.path() + L"b.xml";
    stored_files files(folder);
    memory_of memory[3];
    for (int i = 0; i < 3; ++i) files.attach(names[i], memory[i]);
    // The other files get no loading result at all, and a file without one is not held.
    if (c.trouble == action_case::held) files.loaded("b.xml", list_load_result::unreadable);
    if (c.trouble == action_case::read_only) {
        ASSERT_TRUE(SetFileAttributesW(b.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    if (c.trouble == action_case::a_folder) {
        ASSERT_TRUE(DeleteFileW(b.c_str()));
        ASSERT_TRUE(CreateDirectoryW(b.c_str(), nullptr));
    }
    HANDLE other = INVALID_HANDLE_VALUE;
    if (c.trouble == action_case::stuck) {
        // The copies of a, b and c come first; a's old bytes then find no room.
        take_copy_names(temp.path() + L"a.xml", next_copy_serial(temp.path()) + 3);
        // Opened before the action, yet the copy of c.xml can still be made beside it; only
        // replacing c.xml fails. By then a.xml already has its new text.
        other = CreateFileW((temp.path() + L"c.xml").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
    }
    std::vector<std::string> heard;
    files.on_unsaved = [&](const unsaved_file& file) {
        EXPECT_TRUE(file.taken_back);
        std::string text = file.name + (file.reason == unsaved_file::reason_type::held ? " held" : " failed");
        for (const std::string& kept : file.kept_back) text += " +" + kept;
        // "!" marks a file that had been replaced and could not be put back, as in "c.xml failed
        // +b.xml !a.xml".
        for (const std::string& stuck : file.not_put_back) text += " !" + stuck;
        heard.push_back(text);
    };
    int settled = 0;
    files.on_settled = [&] { ++settled; };

    // The action ends with this block, so the writers run at its closing brace. An exception ends
    // it during unwinding, before the handler, when all three saves have been asked for but none
    // written.
    try {
        const stored_files::action action(files, c.origin);
        for (int i = 0; i < 3; ++i) {
            const char* name = names[i];
            memory[i].now = "new";
            const bool fails = c.trouble == action_case::writer && std::string(name) == "c.xml";
            // name, i and fails are copied because the loop has moved on when the writer runs.
            // memory is taken by reference, so the text is read at the time of writing; it
            // outlives the action.
            files.save(name, [=, &memory](const std::string& to) {
                return !fails && rewrite_stored_file(to + name, memory[i].now);
            });
        }
        if (c.trouble == action_case::thrown) throw std::runtime_error("half way");
    } catch (const std::runtime_error&) {
    }
    // c.xml is read below, which this handle would prevent.
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);

    const bool written = c.trouble == action_case::nothing;
    for (int i = 0; i < 3; ++i) {
        const std::string name = names[i];
        // With "stuck", a.xml keeps the new text on disk, so memory must keep it too. Going back
        // to "old" there would make the two disagree.
        const bool changed = written || (c.trouble == action_case::stuck && name == "a.xml");
        EXPECT_EQ(memory[i].now, changed ? "new" : "old") << name << " in memory";
        // After a success this needs remember_stored() to have run again; after a take-back, now
        // has returned to stored.
        EXPECT_EQ(memory[i].stored, memory[i].now) << name << " agrees with its file";
        std::string content;
        // b.xml is a folder here and has no content to read. Its memory has been checked above.
        if (c.trouble == action_case::a_folder && name == "b.xml") continue;
        EXPECT_TRUE(read_stored_file(folder + name, content));
        EXPECT_EQ(content, changed ? "new" : "old") << name;
    }
    EXPECT_EQ(heard, c.heard);
    // Called once per action however it ends, the exception included.
    EXPECT_EQ(settled, 1);
    SetFileAttributesW(b.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Left out for "stuck", where copy names of a.xml were taken in this folder on purpose.
    if (c.trouble != action_case::stuck) {
        EXPECT_EQ(folder_listing(temp.path()), L"a.xml;b.xml;c.xml;") << "no copy is left behind";
    }
}

// One row for each trouble with a user's change, then two repeated for the program, where the
// expected reports are empty. In "LastWriterFails" the writers of a.xml and b.xml have already
// succeeded when c.xml's fails, yet both files stay old.
INSTANTIATE_TEST_SUITE_P(
    Troubles, StoredFilesAction,
    testing::Values(action_case{"Nothing", action_case::nothing, change_origin::user, {}},
                    action_case{"Held", action_case::held, change_origin::user, {"b.xml held +a.xml +c.xml"}},
                    action_case{"ReadOnly", action_case::read_only, change_origin::user,
                                {"b.xml failed +a.xml +c.xml"}},
                    action_case{"AFolder", action_case::a_folder, change_origin::user,
                                {"b.xml failed +a.xml +c.xml"}},
                    action_case{"LastWriterFails", action_case::writer, change_origin::user,
                                {"c.xml failed +a.xml +b.xml"}},
                    action_case{"NotPutBack", action_case::stuck, change_origin::user, {"c.xml failed +b.xml !a.xml"}},
                    action_case{"Thrown", action_case::thrown, change_origin::user, {}},
                    action_case{"HeldForTheProgram", action_case::held, change_origin::program, {}},
                    action_case{"FailedForTheProgram", action_case::writer, change_origin::program, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A change that reaches a list whose file could not be read whole is refused
// even where memory held nothing it changed: the file may hold it.
TEST_F(StoredFiles, AHeldFileAnActionReachesStopsItWithoutChangingIt)
{
    memory_of identities;
    memory_of favourites;
    files.attach("identities.xml", identities);
    files.attach("favorites.xml", favourites);
    files.loaded("favorites.xml", list_load_result::unreadable);
    int settled = 0;
    files.on_settled = [&] { ++settled; };
    for (const bool favourites_held : {true, false}) {
        SCOPED_TRACE(favourites_held);
        // A later loading result replaces the earlier one and so lifts the hold for the second
        // pass.
        if (!favourites_held) files.loaded("favorites.xml", list_load_result::loaded);
        heard.clear();
        written = 0;
        {
            const stored_files::action deletion(files);
            identities.now = "without Ann";
            save("identities.xml");
            // Names a file the action concerns without saving it. In the second pass only
            // identities.xml is therefore written, and the count is 1.
            files.involve("favorites.xml");
        }
        EXPECT_EQ(written, favourites_held ? 0 : 1);
        EXPECT_EQ(identities.now, favourites_held ? "old" : "without Ann");
        if (favourites_held) {
            // The path is not followed by "(kept in memory)", because the change to identities was
            // taken back.
            EXPECT_EQ(heard, std::vector<std::string>{"favorites.xml held " + folder + "favorites.xml +identities.xml"});
        } else {
            EXPECT_TRUE(heard.empty());
        }
        identities.now = "old";
    }
    // One call for each of the two passes, the refused one as well as the written one.
    EXPECT_EQ(settled, 2);

    {
        const stored_files::action unignore(files);
        // The hold comes while the action is already open and still counts when it ends.
        files.loaded("ignore_list.xml", list_load_result::unreadable);
        files.involve("ignore_list.xml");
    }
    EXPECT_EQ(heard.back(), "ignore_list.xml held " + folder + "ignore_list.xml")
        << "told though memory held nothing to remove";
}

}  // namespace
