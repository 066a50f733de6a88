// The favourite editor's preselection and checks, the folder editor, and the
// folder picker that follows the favourite list and ends with its channel.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/favourite_dialogs.h"
#include "irc/chat_target.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"
#include "stored_list_fixture.h"
#include "support/poll_until.h"
#include "support/scripted_peer.h"

namespace {

using namespace dialog_test;
using test_support::scripted_peer;

// Servers: Alpha {a1, a2}, Net {Peer, Other}. Ann last used Alpha, Bob Net;
// Bob is the default identity.
class FavouriteDialogs : public StoredListTest {
protected:
    // Bob is the default although Ann is added first, and their last servers lie in different
    // groups. The choice by chat window (Ann, Alpha) and the choice by default identity (Bob, Net)
    // therefore never look the same.
    FavouriteDialogs()
    {
        add_identity(core, "Ann", {"Alpha", "a1"}, false);
        add_identity(core, "Bob", {"Net", "Peer"}, true);
    }

    favourite_list& favourites = env.shell.favourites();
};

struct shown_choices {
    std::wstring identity, group, server;
};

struct favourite_case {
    const char* name;
    std::optional<favourite_entry> edited;  // none: a new favourite
    bool after_chat_window;                 // Ann's #tea window was activated last
    std::function<void(HWND)> user;         // what the user does before OK
    shown_choices before;                   // shown when the dialog opens
    std::optional<favourite_entry> saved;   // none: OK keeps the dialog open
};

// A server name of "*" means any server of the group and is shown as "* (Any)". The type is 0,
// which the editor test expects to get back unchanged.
favourite_entry entry(const char* group, const char* name, const char* nick, const char* channel)
{
    return favourite_entry({group, name}, nick, channel, 0);
}

// Each case opens the editor, checks what it preselected, lets the user act and presses OK. The
// result is read from the dialog with GetFavourite and compared field by field; the entry handed
// in is const and serves only as the starting point.
TEST_F(FavouriteDialogs, EditorPreselectsAndSavesTheWorkingCopy)
{
    // Returns a callback that types the given channel. It keeps only the pointer, which is fine
    // for the string literals passed here.
    const auto type = [](const wchar_t* channel) { return [=](HWND d) { type_text(d, IDC_CHANNEL, channel); }; };
    const favourite_case cases[] = {
        {"new after a chat window: its identity, that identity's group, any server", std::nullopt, true,
         type(L"#x"), {L"Ann", L"Alpha", L"* (Any)"}, entry("Alpha", "*", "Ann", "#x")},
        {"new without a window: the default identity", std::nullopt, false, type(L"#y"),
         {L"Bob", L"Net", L"* (Any)"}, entry("Net", "*", "Bob", "#y")},
        {"a favourite of one server", entry("Net", "Other", "Ann", "#tea"), false, nullptr,
         {L"Ann", L"Net", L"Other"}, entry("Net", "Other", "Ann", "#tea")},
        {"a favourite of any server", entry("Net", "*", "Bob", "#a"), false, nullptr, {L"Bob", L"Net", L"* (Any)"},
         entry("Net", "*", "Bob", "#a")},
        {"its server left the list", entry("Net", "Gone", "Bob", "#a"), false, nullptr,
         {L"Bob", L"Net", L"* (Any)"}, entry("Net", "*", "Bob", "#a")},
        {"another identity brings its group and any server", entry("Net", "Peer", "Bob", "#a"), false,
         [](HWND d) { choose(d, IDC_IDENTITY, L"Ann"); }, {L"Bob", L"Net", L"Peer"},
         entry("Alpha", "*", "Ann", "#a")},
        {"another server of the group", entry("Alpha", "*", "Ann", "#a"), false,
         [](HWND d) { choose(d, IDC_SERVER_NAME, L"a2"); }, {L"Ann", L"Alpha", L"* (Any)"},
         entry("Alpha", "a2", "Ann", "#a")},
        {"an empty channel stays open", entry("Net", "Peer", "Bob", "#a"), false, type(L""),
         {L"Bob", L"Net", L"Peer"}, std::nullopt},
    };

    scripted_peer peer;
    session* s = join_tea(core, peer);
    ASSERT_NE(s, nullptr) << peer.failure();
    for (const favourite_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for every case, to null as well, or the window activated for the first case would
        // still decide the identity in the second.
        core.sessions().set_last_activated(c.after_chat_window ? s->find_target("#tea") : nullptr);
        CEditFavouriteDialog dialog(c.edited ? &*c.edited : nullptr, &env.main());
        answers.on(IDD_EDIT_FAVOURITE, [&](HWND d) {
            EXPECT_EQ(choice(d, IDC_IDENTITY), c.before.identity);
            EXPECT_EQ(choice(d, IDC_SERVER_GROUP), c.before.group);
            EXPECT_EQ(choice(d, IDC_SERVER_NAME), c.before.server);
            EXPECT_EQ(text_of(d), c.edited ? L"Edit Favourite" : L"New Favourite");
            EXPECT_EQ(focused_control(d), IDC_CHANNEL);
            EXPECT_EQ(SendDlgItemMessageW(d, IDC_CHANNEL, EM_GETLIMITTEXT, 0, 0), 50);
            // An empty std::function throws when called, so the cases without a user step are
            // skipped here.
            if (c.user) c.user(d);
            click(d, IDOK);
            if (!c.saved) {
                EXPECT_EQ(focused_control(d), IDC_CHANNEL);
            }
            return still_open;
        });
        const INT_PTR result = dialog.DoModal();
        // A refused OK has no favourite to read, so the case ends once the result and, in the
        // callback, the focus are checked.
        if (!c.saved) {
            EXPECT_EQ(result, still_open);
            continue;
        }
        ASSERT_EQ(result, IDOK);
        favourite_entry out;
        dialog.GetFavourite(out);
        EXPECT_EQ(out.server_group, c.saved->server_group);
        EXPECT_EQ(out.server_name, c.saved->server_name);
        EXPECT_EQ(out.nick_name, c.saved->nick_name);
        EXPECT_EQ(out.channel, c.saved->channel);
        EXPECT_EQ(out.type, 0);
    }
    // The refused empty channel is answered by moving the focus alone, with no message box.
    EXPECT_TRUE(env.boxes.empty());
    // The sessions are closed while peer, a local of this test, still exists.
    close_sessions(core);
}

TEST_F(FavouriteDialogs, WithoutIdentitiesOkIsRefusedOnTheIdentityBox)
{
    while (!core.identities().empty()) core.identities().remove(&core.identities().entries().front());
    CEditFavouriteDialog dialog(nullptr, &env.main());
    answers.on(IDD_EDIT_FAVOURITE, [](HWND d) {
        // With the channel filled in, the identity is the only thing lacking, so the focus on its
        // box shows which check refused the OK.
        type_text(d, IDC_CHANNEL, L"#x");
        click(d, IDOK);
        EXPECT_EQ(focused_control(d), IDC_IDENTITY);
        return still_open;
    });
    EXPECT_EQ(dialog.DoModal(), still_open);
    EXPECT_TRUE(env.boxes.empty());
}

// The folder editor only hands back a name in m_name; it leaves the folder itself alone. The cases
// depend on that: "rename" ends with "Songs" accepted for music, yet the next case still expects
// the dialog to open showing "Music".
TEST_F(FavouriteDialogs, FolderEditorNamesANewFolderAndRefusesAnEmptyName)
{
    favourite_folder& music = favourites.add_folder(favourites.root(), "Music");
    struct folder_case {
        const char* name;
        const favourite_folder* folder;
        const wchar_t* caption;
        const wchar_t* shown;
        const wchar_t* typed;
        INT_PTR result;
    };
    const folder_case cases[] = {
        {"new", nullptr, L"New Folder", L"", L"Films", IDOK},
        {"rename", &music, L"Edit Folder", L"Music", L"Songs", IDOK},
        {"empty", &music, L"Edit Folder", L"Music", L"", still_open},
    };
    for (const folder_case& c : cases) {
        SCOPED_TRACE(c.name);
        CEditFolderDialog dialog(c.folder, &env.main());
        answers.on(IDD_EDIT_FOLDER, [&](HWND d) {
            EXPECT_EQ(text_of(d), c.caption);
            EXPECT_EQ(item_text(d, IDC_FOLDER_NAME), c.shown);
            type_text(d, IDC_FOLDER_NAME, c.typed);
            click(d, IDOK);
            if (c.result == still_open) {
                EXPECT_EQ(focused_control(d), IDC_FOLDER_NAME);
            }
            return still_open;
        });
        ASSERT_EQ(dialog.DoModal(), c.result);
        if (c.result == IDOK) {
            EXPECT_EQ(dialog.m_name, c.typed);
        }
    }
    EXPECT_TRUE(env.boxes.empty());
}

// Adds a joined #tea channel, which the picker is built from, and a small tree with favourites
// mixed in among the folders. The kept pointers refer to entries owned by the favourite list and
// are used after further additions, so the list has to leave existing entries where they are.
class SelectFolder : public FavouriteDialogs {
protected:
    void SetUp() override
    {
        s = join_tea(core, peer);
        ASSERT_NE(s, nullptr) << peer.failure();
        // Root: Music {Jazz, a favourite}, a favourite, Films.
        music = &favourites.add_folder(favourites.root(), "Music");
        favourites.add_folder(*music, "Jazz");
        favourites.add_favourite(*music, {"Net", "*"}, "Bob", "#jazz", 0);
        tea = &favourites.add_favourite(favourites.root(), {"Net", "*"}, "Bob", "#tea", 0);
        films = &favourites.add_folder(favourites.root(), "Films");
    }
    // The framework calls this even when the assertion in SetUp failed, so it works from core and
    // does not touch s. The sessions go before the base class tears down and before the member
    // peer is destroyed.
    void TearDown() override
    {
        close_sessions(core);
        FavouriteDialogs::TearDown();
    }

    scripted_peer peer;
    session* s = nullptr;
    favourite_folder* music = nullptr;
    favourite_folder* films = nullptr;
    favourite_entry* tea = nullptr;
};

// The outline indents by two spaces a level. The favourites #jazz and #tea have no row, and an OK
// without any selection made by the user gives the root, compared by address so that a copy would
// not pass.
TEST_F(SelectFolder, ShowsOnlyFoldersUnderTheSelectedRootAndChoosesTheRootUntouched)
{
    CSelectFolderDialog dialog(*s->find_target("#tea"), &env.main());
    answers.on(IDD_SELECT_FOLDER, [](HWND d) {
        EXPECT_EQ(tree_outline(d, IDC_FOLDER_TREE),
                  (std::vector<std::wstring>{L"Favourites", L"  Music", L"    Jazz", L"  Films"}));
        EXPECT_EQ(selected_tree_text(d, IDC_FOLDER_TREE), L"Favourites");
        click(d, IDOK);
        return still_open;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(&dialog.chosen_folder(), &favourites.root());
}

// Changes the list from inside the callback, while the picker is open, and reads the tree again
// after the changes: an added, moved, renamed and removed folder must each show up without
// reopening the dialog.
TEST_F(SelectFolder, FollowsTheListWhileOpenAndGivesTheFolderChosen)
{
    CSelectFolderDialog dialog(*s->find_target("#tea"), &env.main());
    favourite_folder* pop = nullptr;
    answers.on(IDD_SELECT_FOLDER, [&](HWND d) {
        // Behind the favourite that follows Music: after Music among the folders.
        favourite_folder& books = favourites.add_folder(favourites.root(), "Books");
        // The root now holds Music, #tea, Books, Films. Books is third in the list but second
        // among the folders, so a picker that used the list position directly would put it in the
        // wrong place.
        favourites.move(books, tea, false);
        pop = &favourites.add_folder(*music, "Pop");
        favourites.rename_folder(*films, "Movies");
        EXPECT_EQ(tree_outline(d, IDC_FOLDER_TREE),
                  (std::vector<std::wstring>{L"Favourites", L"  Music", L"    Jazz", L"    Pop", L"  Books",
                                             L"  Movies"}));
        // Takes Jazz and Pop along with Music, so three rows disappear at once. The fixture's
        // music pointer is not used after this.
        favourites.remove_folder(*music);
        EXPECT_EQ(tree_outline(d, IDC_FOLDER_TREE),
                  (std::vector<std::wstring>{L"Favourites", L"  Books", L"  Movies"}));
        EXPECT_TRUE(select_tree_item(d, IDC_FOLDER_TREE, {L"Favourites", L"Books"}));
        click(d, IDOK);
        return still_open;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.chosen_folder().name(), "Books");
}

// Nobody presses a button here. The callback returns still_open, so an IDCANCEL result can only
// come from the dialog ending itself when its channel went away.
TEST_F(SelectFolder, EndsWithCancelWhenItsChannelGoes)
{
    CSelectFolderDialog dialog(*s->find_target("#tea"), &env.main());
    answers.on(IDD_SELECT_FOLDER, [&](HWND) {
        s->quit(false);
        // Quitting finishes through the sockets, so they are polled inside the callback until the
        // session list is empty; the channel is then gone before the callback returns.
        EXPECT_TRUE(test_support::poll_until(core.sockets(), [&] { return core.sessions().sessions().empty(); }));
        return still_open;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The session has left the list, so the pointer is cleared rather than left pointing at it.
    s = nullptr;
}

}  // namespace
