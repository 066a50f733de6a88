// The keyword manager: typed text cut into one keyword per word for New and
// Properties, rows that follow the list, and keywords.xml rewritten after
// every change, with one warning when it cannot be.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "appearance/image_lists.h"
#include "dialogs/manage_keywords_dialog.h"
#include "foundation/text_conversion.h"
#include "foundation/stored_file.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"
#include "services/keyword_file.h"
#include "stored_list_fixture.h"
#include "support/temp_folder.h"

namespace {

using namespace dialog_test;
using texts = std::vector<std::string>;

class KeywordManager : public StoredListTest {
protected:
    // The folder path ends in a separator, so a file name can be appended to it directly. Pointing
    // data_folder at it keeps the test's keywords.xml inside the temporary folder.
    KeywordManager() : vellix_(LoadLibraryW(L"Vellix.dll")) { core.data_folder = utf16_to_utf8(folder_.path()); }
    ~KeywordManager() override { FreeLibrary(vellix_); }

    // A fatal assertion cannot be used in a constructor, so the library loaded there is checked
    // here, and a failure skips the test body.
    void SetUp() override { ASSERT_NE(vellix_, nullptr) << "the keyword editor's preview"; }

    // play_sound stays at its default, which lets the Properties test tell an untouched entry from
    // one the editor wrote.
    static keyword_entry stored(const char* text, bool enabled = true)
    {
        keyword_entry entry;
        entry.keyword = text;
        entry.enabled = enabled;
        entry.foreground = 0x0000FF;
        return entry;
    }

    // Gives the list's own order, which differs from the order of the manager's rows.
    static texts keywords_of(const keyword_list& keywords)
    {
        texts words;
        for (const keyword_entry& entry : keywords.entries()) words.push_back(entry.keyword);
        return words;
    }

    // The keywords that keywords.xml holds, in its order.
    texts file_keywords() const
    {
        // Reading into a fresh list makes the result depend on the disk alone and not on what
        // `list` holds.
        keyword_list read;
        load_keywords(read, core.data_folder, {}, 0);
        return keywords_of(read);
    }
    std::wstring file() const { return folder_.path() + L"keywords.xml"; }

    // Opens the manager; `act` works it, with the editor answered by typing
    // the text, ticking the sound box with a file, and OK.
    void manage(const wchar_t* typed, const std::function<void(HWND)>& act)
    {
        // Both answers are registered before DoModal because it returns only once the manager has
        // ended. The editor's answer returns still_open since its click on OK is what should end
        // the dialog.
        answers.on(IDD_EDIT_KEYWORD, [typed](HWND editor) {
            type_text(editor, IDC_KEYWORD, typed);
            click(editor, IDC_PLAY_SOUND);
            type_text(editor, IDC_SOUND_FILE, L"C:\\ding.wav");
            click(editor, IDOK);
            return still_open;
        });
        answers.on(IDD_MANAGE_KEYWORDS, [&](HWND manager) {
            act(manager);
            return IDOK;
        });
        CManageKeywordsDialog(list, &env.main()).DoModal();
    }

    // The shell's own list, the same object the dialog is given, so a test can change it behind an
    // open manager.
    keyword_list& list = env.shell.keywords();

private:
    HMODULE vellix_;
    temp_folder folder_;
};

TEST_F(KeywordManager, NewStoresOneKeywordPerWordWithTheSameSettings)
{
    struct new_case {
        const wchar_t* typed;
        texts before;
        texts after;
    };
    // Commas, blanks and brackets separate words and are dropped. In the last row "ALICE" matches
    // the stored "alice" despite its case, takes over its place with the new spelling, and "bob"
    // is appended, so two entries result and not three.
    const new_case cases[] = {
        {L"alice, bob", {}, {"alice", "bob"}},
        {L"(alice)", {}, {"alice"}},
        {L",,,", {}, {}},
        {L"ALICE bob", {"alice"}, {"ALICE", "bob"}},  // the word that repeats a keyword updates it
    };
    for (const new_case& c : cases) {
        SCOPED_TRACE(to_narrow(c.typed));
        list.discard_all();
        for (const std::string& word : c.before) list.add(stored(word.c_str()));
        // The file starts out equal to the list. For ",,," nothing gets stored, so the file could
        // otherwise still hold "alice" from the case before.
        ASSERT_TRUE(save_keywords(list, core.data_folder));
        manage(c.typed, [](HWND manager) { click(manager, IDC_NEW); });
        EXPECT_EQ(keywords_of(list), c.after);
        EXPECT_EQ(file_keywords(), c.after);
        for (const keyword_entry& entry : list.entries()) {
            // The editor's colours and style are not fixed by this test, so entries are compared
            // with the first one. In the last case this sets the updated "ALICE" against the new
            // "bob".
            const keyword_entry& first = list.entries().front();
            EXPECT_TRUE(entry.play_sound);
            EXPECT_EQ(entry.sound_file, "C:\\ding.wav");
            EXPECT_EQ(entry.foreground, first.foreground);
            EXPECT_EQ(entry.background, first.background);
            EXPECT_EQ(entry.style, first.style);
        }
    }
    EXPECT_TRUE(env.boxes.empty());
}

TEST_F(KeywordManager, PropertiesKeepsOneWordAsTypedAndReplacesTheKeywordByAnyOtherCount)
{
    struct edit_case {
        const wchar_t* typed;
        texts after;
    };
    // The list starts as alice, zed, so the order shows what happened: alice still in front means
    // modified in place, alice behind zed means removed and added at the end. "alice!" keeps its
    // punctuation here, whereas New stores "(alice)" as "alice".
    const edit_case cases[] = {
        {L"alice", {"alice", "zed"}},             // modified in place
        {L"alice!", {"zed", "alice!"}},           // one word: the text as typed
        {L"alice bob", {"zed", "alice", "bob"}},  // removed, then each word added
        {L"!!", {"zed"}},                         // no word: removed
    };
    for (const edit_case& c : cases) {
        SCOPED_TRACE(to_narrow(c.typed));
        list.discard_all();
        list.add(stored("alice"));
        list.add(stored("zed"));
        std::vector<std::vector<std::wstring>> shown;
        manage(c.typed, [&](HWND manager) {
            // Rows are sorted by name, so row 0 is alice. The rows are read after the editor has
            // closed but with the manager still open, which shows that the view followed the
            // change.
            double_click_row(manager, IDC_KEYWORD_LIST, 0);
            shown = list_rows(manager, IDC_KEYWORD_LIST);
        });
        EXPECT_EQ(keywords_of(list), c.after);
        EXPECT_EQ(file_keywords(), c.after);
        EXPECT_EQ(shown.size(), c.after.size());
        for (const keyword_entry& entry : list.entries())
            EXPECT_EQ(entry.play_sound, entry.keyword != "zed") << entry.keyword << " has the editor's settings";
    }
}

TEST_F(KeywordManager, RowsMarkADisabledKeywordAndDeleteWritesWhatIsLeft)
{
    // The words go in unsorted so that row numbers and list positions differ: alice is row 0 but
    // the second entry.
    for (const char* word : {"dave", "alice", "eve", "bob", "carol"}) list.add(stored(word));
    list.add(stored("frank", false));
    manage(L"", [&](HWND manager) {
        EXPECT_EQ(list_rows(manager, IDC_KEYWORD_LIST),
                  (std::vector<std::vector<std::wstring>>{
                      {L"alice"}, {L"bob"}, {L"carol"}, {L"dave"}, {L"eve"}, {L"frank (disabled)"}}));
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        // Row 5 is frank, the last by name. A disabled keyword is marked in its text and still has
        // the ordinary keyword icon.
        item.iItem = 5;
        SendDlgItemMessageW(manager, IDC_KEYWORD_LIST, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(item.iImage, icon_keyword);

        // The change goes straight into the list and not through the dialog, so the row can lose
        // its "(disabled)" only if the open manager follows the list.
        keyword_entry enabled = *list.find("frank");
        enabled.enabled = true;
        list.modify(*list.find("frank"), enabled);
        EXPECT_EQ(list_rows(manager, IDC_KEYWORD_LIST).back(), std::vector<std::wstring>{L"frank"});

        // Rows 0, 2 and 4 are alice, carol and eve. Taken as list positions the same numbers would
        // mean dave, eve and carol, so a mix-up of the two would leave the wrong keywords.
        select_rows(manager, IDC_KEYWORD_LIST, {0, 2, 4});
        click(manager, IDC_DELETE);
        EXPECT_EQ(list_rows(manager, IDC_KEYWORD_LIST),
                  (std::vector<std::vector<std::wstring>>{{L"bob"}, {L"dave"}, {L"frank"}}));
    });
    // What is left keeps the order in which it was added, not the sorted order of the rows.
    EXPECT_EQ(keywords_of(list), (texts{"dave", "bob", "frank"}));
    EXPECT_EQ(file_keywords(), (texts{"dave", "bob", "frank"}));
    EXPECT_TRUE(env.boxes.empty()) << "Delete does not ask";
}

TEST_F(KeywordManager, AFileThatCannotBeWrittenIsReportedAndTheListKeepsTheChange)
{
    const std::string folder = core.data_folder;
    // The folder does not exist, so writing keywords.xml into it fails while the list itself can
    // still change.
    core.data_folder = folder + "no such folder\\";
    manage(L"alice bob", [](HWND manager) { click(manager, IDC_NEW); });
    EXPECT_EQ(keywords_of(list), (texts{"alice", "bob"}));
    // The application tells the user once per action; the dialog itself shows nothing.
    EXPECT_TRUE(env.boxes.empty());
    EXPECT_EQ(env.shell.unsaved, std::vector<std::string>{"keywords.xml failed"}) << "two words, one action";

    // A file the start-up could not read still holds the user's keywords.
    env.shell.unsaved.clear();
    core.data_folder = folder;
    // The root element is never closed, so this is not well-formed XML, yet it still names a
    // keyword worth keeping.
    const std::string unread = "<keywords><entry keyword=\"kept\"/>";
    ASSERT_TRUE(rewrite_stored_file(file(), unread));
    // Records the result that a failed load would have left behind. From then on a save must hold
    // back: the list gains carol, the report says "held" instead of "failed", and the file keeps
    // its exact content.
    core.stored_files().loaded(keywords_file_name, list_load_result::unreadable);
    manage(L"carol", [](HWND manager) { click(manager, IDC_NEW); });
    EXPECT_EQ(keywords_of(list), (texts{"alice", "bob", "carol"}));
    EXPECT_EQ(env.shell.unsaved, std::vector<std::string>{"keywords.xml held"});
    std::string content;
    ASSERT_TRUE(read_stored_file(file(), content));
    EXPECT_EQ(content, unread);
}

}  // namespace
