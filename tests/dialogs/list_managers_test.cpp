// The list-view managers of the ignore, notify and auto-mode lists: rows that
// follow the list, New, Properties and Delete, and what each adds.

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/notify_dialogs.h"
#include "dialogs/stored_list_managers.h"
#include "foundation/text_conversion.h"
#include "framework/module_state.h"
#include "irc/chat_target.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"
#include "stored_list_fixture.h"
#include "support/scripted_peer.h"
#include "support/temp_folder.h"

namespace {

using namespace dialog_test;
using rows = std::vector<std::vector<std::wstring>>;

// User and host default to the wildcard, so mask_of("bob") reads bob!*@*. The mask is built with
// the RFC 1459 casemapping, which counts nicks differing in case as the same.
hostmask mask_of(const std::string& nick, const std::string& user = "*", const std::string& host = "*")
{
    hostmask mask(casemapping_rfc1459);
    mask.nick = nick;
    mask.user = user;
    mask.host = host;
    return mask;
}

class ListManagers : public StoredListTest {};

// The handler runs while the manager is open and changes the list behind its back, so each check
// proves that the open window follows the list without being reopened.
TEST_F(ListManagers, IgnoreRowsFollowEveryChangeOfTheList)
{
    ignore_list& list = core.ignore_list();
    list.add({"Net", "Peer"}, mask_of("bob"));
    answers.on(IDD_IGNORE_LIST, [&](HWND manager) {
        EXPECT_EQ(list_columns(manager, IDC_ENTRY_LIST), 4);
        EXPECT_EQ(list_rows(manager, IDC_ENTRY_LIST), (rows{{L"bob", L"bob!*@*", L"Net", L"Peer"}}));

        list.add({"Alpha", "*"}, mask_of("*", "~a", "a.host"));
        EXPECT_EQ(list_rows(manager, IDC_ENTRY_LIST),
                  (rows{{L"*", L"*!~a@a.host", L"Alpha", L"*"}, {L"bob", L"bob!*@*", L"Net", L"Peer"}}));

        // The entries keep the order they were added in while the rows are sorted: the front entry
        // is still bob, although his row is now the second. The change is made on a copy, because
        // modify takes the stored entry and its replacement separately.
        ignore_entry renamed = list.entries().front();
        renamed.user = mask_of("abe");
        list.modify(list.entries().front(), renamed);
        EXPECT_EQ(list_rows(manager, IDC_ENTRY_LIST),
                  (rows{{L"*", L"*!~a@a.host", L"Alpha", L"*"}, {L"abe", L"abe!*@*", L"Net", L"Peer"}}));

        // The back entry is the Alpha one, added last but shown first, so its removal leaves the
        // abe row.
        list.remove(list.entries().back());
        EXPECT_EQ(list_rows(manager, IDC_ENTRY_LIST), (rows{{L"abe", L"abe!*@*", L"Net", L"Peer"}}));
        return IDOK;
    });
    show_ignore_list(&env.main());
}

// With no window activated yet, the editors offer the server of the identity, Alpha/a2. Once a
// channel window of a session on Net/Peer is marked as the last one activated, that server wins in
// all three managers.
TEST_F(ListManagers, ANewEntryStartsOnTheServerOfTheWindowLookedAtLast)
{
    add_identity(core, "Zed", {"Alpha", "a2"}, true);
    // Opens a manager, whose handler clicks New; that opens the editor, whose handler copies the
    // two preselected choices. They are read inside the handler because the editor window is gone
    // once show returns. Cancelling the editor keeps the lists empty for the checks at the end.
    const auto server_offered = [&](UINT list_template, UINT editor_template, const std::function<void()>& show) {
        std::wstring group, name;
        answers.on(editor_template, [&](HWND editor) {
            group = choice(editor, IDC_SERVER_GROUP);
            name = choice(editor, IDC_SERVER_NAME);
            return IDCANCEL;
        });
        answers.on(list_template, [](HWND manager) {
            click(manager, IDC_NEW);
            return IDOK;
        });
        show();
        return group + L"/" + name;
    };
    // Runs the three managers in turn and returns one "group/name" text for each, so a single
    // comparison with three equal strings covers them together.
    const auto offered_everywhere = [&] {
        return std::vector<std::wstring>{
            server_offered(IDD_IGNORE_LIST, IDD_EDIT_IGNORE, [&] { show_ignore_list(&env.main()); }),
            server_offered(IDD_NOTIFY_LIST, IDD_EDIT_NOTIFY, [&] { show_notify_list(&env.main()); }),
            server_offered(IDD_AUTO_MODE_LIST, IDD_EDIT_AUTO_BAN_KICK,
                           [&] { show_auto_mode_list(auto_mode_type::ban_kick, &env.main()); }),
        };
    };

    EXPECT_EQ(offered_everywhere(), (std::vector<std::wstring>(3, L"Alpha/a2")));

    test_support::scripted_peer peer;
    session* s = join_tea(core, peer);
    ASSERT_NE(s, nullptr) << peer.failure();
    // Being connected is not what the test relies on: the target is marked explicitly as the last
    // one activated, and the second round is compared after that.
    core.sessions().set_last_activated(s->find_target("#tea"));
    EXPECT_EQ(offered_everywhere(), (std::vector<std::wstring>(3, L"Net/Peer")));
    EXPECT_TRUE(core.ignore_list().empty());
    EXPECT_TRUE(core.notify_list().empty());
    EXPECT_TRUE(core.auto_mode_list().empty());
    // The sessions are closed while the peer they talk to still exists, as it is a local of this
    // test.
    close_sessions(core);
}

// The typed BOB equals the stored bob because nicks are compared without regard to case. The
// duplicate is dropped silently here, whereas the notify list answers one with a warning box.
TEST_F(ListManagers, AnIgnoreMaskAlreadyStoredAddsNoRowAndNoBox)
{
    // The identity makes Net/Peer the server a new entry starts on. Without the same server, the
    // typed mask would not be a duplicate of the stored one.
    add_identity(core, "Zed", {"Net", "Peer"}, true);
    core.ignore_list().add({"Net", "Peer"}, mask_of("bob"));
    // The handler presses OK itself and so returns still_open rather than a button id, leaving the
    // outcome to the dialog's own OK handling.
    answers.on(IDD_EDIT_IGNORE, [](HWND editor) {
        type_text(editor, IDC_USER_NAME, L"BOB");
        click(editor, IDOK);
        return still_open;
    });
    // The rows can be counted only while the manager window exists, so the number is carried out
    // of the handler and checked afterwards.
    std::size_t rows_after = 0;
    answers.on(IDD_IGNORE_LIST, [&](HWND manager) {
        click(manager, IDC_NEW);
        rows_after = list_rows(manager, IDC_ENTRY_LIST).size();
        return IDOK;
    });
    show_ignore_list(&env.main());
    EXPECT_EQ(rows_after, 1U);
    EXPECT_EQ(core.ignore_list().size(), 1U);
    EXPECT_TRUE(env.boxes.empty());
}

// A manager filled with entries of nicks a, b, c and d.
struct filled_manager {
    const char* name;
    // The name that on_written reports when this list is saved.
    const char* file;
    UINT template_id;
    // The add, show and size functions hide the different interfaces of the three lists, so one
    // test body can fill, open and count any of them.
    std::function<void(client_core&, const std::string& nick)> add;
    std::function<void(CWnd*)> show;
    std::function<std::size_t(client_core&)> size;
};

// The auto-mode row adds and shows the same type, voice, since a window lists the entries of its
// own type alone; with two different types its rows would stay empty. The ignore list has to stay
// first, because the test of the single write picks its larger row count by that position.
const filled_manager filled_managers[] = {
    {"ignore", "ignore_list.xml", IDD_IGNORE_LIST,
     [](client_core& core, const std::string& nick) { core.ignore_list().add({"Net", "Peer"}, mask_of(nick)); },
     [](CWnd* parent) { show_ignore_list(parent); }, [](client_core& core) { return core.ignore_list().size(); }},
    {"notify", "notify_list.xml", IDD_NOTIFY_LIST,
     [](client_core& core, const std::string& nick) {
         notify_entry entry;
         entry.server = {"Net", "Peer"};
         entry.user = mask_of(nick);
         core.notify_list().add_entry(entry);
     },
     [](CWnd* parent) { show_notify_list(parent); }, [](client_core& core) { return core.notify_list().size(); }},
    {"auto-voice", "auto_mode_list.xml", IDD_AUTO_MODE_LIST,
     [](client_core& core, const std::string& nick) {
         core.auto_mode_list().add({"Net", "Peer"}, mask_of(nick), "#tea", auto_mode_type::voice, "");
     },
     [](CWnd* parent) { show_auto_mode_list(auto_mode_type::voice, parent); },
     [](client_core& core) { return core.auto_mode_list().size(); }},
};

TEST_F(ListManagers, DeleteRemovesEverySelectedRowAndPropertiesWantsExactlyOne)
{
    for (const filled_manager& kind : filled_managers) {
        SCOPED_TRACE(kind.name);
        // The nicks are added out of order, but the rows are sorted: a, b, c, d. Row 1 is
        // therefore b, and rows 0, 2 and 3 are a, c and d, whose deletion leaves b alone.
        for (const char* nick : {"d", "b", "a", "c"}) kind.add(core, nick);
        std::vector<std::wstring> left;
        answers.on(kind.template_id, [&](HWND manager) {
            EXPECT_FALSE(enabled(manager, IDC_DELETE));
            EXPECT_FALSE(enabled(manager, IDC_PROPERTIES));
            select_rows(manager, IDC_ENTRY_LIST, {1});
            EXPECT_TRUE(enabled(manager, IDC_DELETE));
            EXPECT_TRUE(enabled(manager, IDC_PROPERTIES));
            // This replaces the earlier selection of row 1 instead of adding to it; otherwise b
            // would be deleted as well. With three rows selected, Properties goes grey while
            // Delete stays usable.
            select_rows(manager, IDC_ENTRY_LIST, {0, 2, 3});
            EXPECT_TRUE(enabled(manager, IDC_DELETE));
            EXPECT_FALSE(enabled(manager, IDC_PROPERTIES));
            // The user's Delete has the keyboard focus as it goes grey: the
            // list takes it, so Escape and Enter still reach the dialog.
            SetFocus(GetDlgItem(manager, IDC_DELETE));
            EXPECT_EQ(GetFocus(), GetDlgItem(manager, IDC_DELETE));
            click(manager, IDC_DELETE);
            // Copies the nick column of the surviving rows, to be compared after the manager has
            // closed.
            for (const auto& row : list_rows(manager, IDC_ENTRY_LIST)) left.push_back(row[0]);
            EXPECT_FALSE(enabled(manager, IDC_DELETE));
            EXPECT_EQ(GetFocus(), GetDlgItem(manager, IDC_ENTRY_LIST));
            // The second round deletes the last remaining row, so the focus has to move to the
            // list even when it has no row left to select.
            select_rows(manager, IDC_ENTRY_LIST, {0});
            SetFocus(GetDlgItem(manager, IDC_DELETE));
            click(manager, IDC_DELETE);
            EXPECT_TRUE(list_rows(manager, IDC_ENTRY_LIST).empty());
            EXPECT_EQ(GetFocus(), GetDlgItem(manager, IDC_ENTRY_LIST)) << "the list emptied";
            return IDOK;
        });
        kind.show(&env.main());
        EXPECT_EQ(left, std::vector<std::wstring>{L"b"});
        EXPECT_EQ(kind.size(core), 0U);
        EXPECT_TRUE(env.boxes.empty());
    }
}

// A deletion has to be saved as one change however many rows it covers. If each row were saved by
// itself, the ignore list alone would report a thousand writes instead of one.
TEST_F(ListManagers, DeletingManyRowsWritesTheFileOnce)
{
    const temp_folder folder;
    for (const filled_manager& kind : filled_managers) {
        SCOPED_TRACE(kind.name);
        // A thousand rows as the user had them; the managers share their Delete.
        const int rows = &kind == &filled_managers[0] ? 1000 : 20;
        core.data_folder.clear();  // filling the list writes nothing
        for (int row = 0; row < rows; ++row) kind.add(core, "n" + std::to_string(row));
        // The folder is set after the list has been filled and before the callback is installed,
        // so the names collected below come from the deletion and not from the adding.
        core.data_folder = utf16_to_utf8(folder.path());
        std::vector<std::string> written;
        core.stored_files().on_written = [&](std::string_view name) { written.emplace_back(name); };
        answers.on(kind.template_id, [&](HWND manager) {
            LVITEMW every{};
            every.stateMask = every.state = LVIS_SELECTED;
            // For LVM_SETITEMSTATE the index -1 means all items, so one message selects the whole
            // list. The state mask limits the change to the selection bit.
            SendDlgItemMessageW(manager, IDC_ENTRY_LIST, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(&every));
            click(manager, IDC_DELETE);
            EXPECT_TRUE(list_rows(manager, IDC_ENTRY_LIST).empty());
            return IDOK;
        });
        kind.show(&env.main());
        // The callback holds a reference to this iteration's local vector, so it has to be removed
        // before that vector goes out of scope; the next round fills its list before installing a
        // new one.
        core.stored_files().on_written = nullptr;
        EXPECT_EQ(kind.size(core), 0U);
        EXPECT_EQ(written, std::vector<std::string>{kind.file});
    }
    // Ends saving into the temporary folder before that folder's object is destroyed at the end of
    // the test.
    core.data_folder.clear();
}

TEST_F(ListManagers, ANewNotifyEntryStartsOnJoinsAndANoticeAndTheSoundFollowsItsRadio)
{
    add_identity(core, "Zed", {"Net", "Peer"}, true);
    // One way of filling in the editor: act clicks and types, while action, events and data are
    // what the stored entry must then hold.
    struct typed_entry {
        const char* name;
        std::function<void(HWND)> act;
        std::int32_t action;
        std::int32_t events;
        const char* data;
    };
    // Join is ticked when the editor opens, so clicking it clears it. The first case ticks Message
    // and clears Join, leaving Message alone; the second ticks Part and leaves Join, so both bits
    // are stored. The first also leaves the sound path in the greyed box, yet stores empty data,
    // since the path belongs to the sound action.
    const typed_entry cases[] = {
        {"sound chosen, then a popup",
         [](HWND editor) {
             click(editor, IDC_ACTION_SOUND);
             EXPECT_TRUE(enabled(editor, IDC_SOUND_FILE));
             EXPECT_TRUE(enabled(editor, IDC_BROWSE_SOUND));
             type_text(editor, IDC_SOUND_FILE, L"C:\\ding.wav");
             click(editor, IDC_ACTION_POPUP);
             EXPECT_FALSE(enabled(editor, IDC_SOUND_FILE));
             EXPECT_FALSE(enabled(editor, IDC_BROWSE_SOUND));
             EXPECT_EQ(item_text(editor, IDC_SOUND_FILE), L"C:\\ding.wav");
             click(editor, IDC_EVENT_MESSAGE);
             click(editor, IDC_EVENT_JOIN);
         },
         notify_action_popup, notify_event_message, ""},
        {"sound",
         [](HWND editor) {
             click(editor, IDC_ACTION_SOUND);
             type_text(editor, IDC_SOUND_FILE, L"C:\\ding.wav");
             click(editor, IDC_EVENT_PART);
         },
         notify_action_sound, notify_event_join | notify_event_part, "C:\\ding.wav"},
    };
    for (const typed_entry& c : cases) {
        SCOPED_TRACE(c.name);
        answers.on(IDD_EDIT_NOTIFY, [&](HWND editor) {
            EXPECT_EQ(text_of(editor), L"New Notify List Entry");
            EXPECT_EQ(item_text(editor, IDC_MASK), L"!*@*");
            EXPECT_EQ(item_text(editor, IDC_CHANNEL), L"*");
            EXPECT_TRUE(checked(editor, IDC_EVENT_JOIN));
            EXPECT_FALSE(checked(editor, IDC_EVENT_PART));
            EXPECT_FALSE(checked(editor, IDC_EVENT_MESSAGE));
            EXPECT_TRUE(checked(editor, IDC_ACTION_NOTICE));
            EXPECT_FALSE(checked(editor, IDC_ACTION_POPUP));
            EXPECT_FALSE(checked(editor, IDC_ACTION_SOUND));
            EXPECT_FALSE(enabled(editor, IDC_SOUND_FILE));
            EXPECT_FALSE(enabled(editor, IDC_BROWSE_SOUND));
            type_text(editor, IDC_USER_NAME, L"bob");
            // An emptied channel box does not store an empty channel: the entry is expected to
            // hold *, the same as the text the box started with.
            type_text(editor, IDC_CHANNEL, L"");
            c.act(editor);
            click(editor, IDOK);
            return still_open;
        });
        answers.on(IDD_NOTIFY_LIST, [](HWND manager) {
            click(manager, IDC_NEW);
            return IDOK;
        });
        // Both cases enter the same mask, so the entry of the case before has to go for the size
        // check to count just the new one.
        core.notify_list().discard_all();
        show_notify_list(&env.main());
        ASSERT_EQ(core.notify_list().size(), 1U);
        const notify_entry& stored = *core.notify_list().entries().front();
        EXPECT_EQ(stored.user.mask_text(), "bob!*@*");
        EXPECT_EQ(stored.channel, "*");
        EXPECT_EQ(stored.action, c.action);
        EXPECT_EQ(stored.event, c.events);
        EXPECT_EQ(stored.data, c.data);
    }
}

// The hook takes the place of the system's file dialog, records what the editor asked for and
// plays the user's answer, first a chosen file and then a cancel.
TEST_F(ListManagers, TheSoundBrowserOffersWaveFilesFromTheWindowsMediaFolder)
{
    std::vector<std::wstring> filter;
    std::wstring folder, proposed;
    // Shared by reference between the hook and the editor handler, which turns it to FALSE between
    // its two clicks on Browse.
    BOOL answer = TRUE;
    fw::current_ui_hooks().file_dialog = [&](OPENFILENAMEW& request, fw::file_dialog_kind kind) {
        EXPECT_EQ(kind, fw::file_dialog_kind::open);
        filter.clear();
        // The filter is a run of null-terminated strings closed by an empty one. Each step skips
        // the text and its terminator, so the description and the pattern *.wav come out as two
        // elements.
        for (const wchar_t* part = request.lpstrFilter; part && *part; part += wcslen(part) + 1) filter.push_back(part);
        folder = request.lpstrInitialDir ? request.lpstrInitialDir : L"";
        // Each call overwrites the captured values, so the checks at the end see the second
        // request. That one proposes C:\sounds\ding.wav, the file picked by the first, which shows
        // that the box's present text is handed to the dialog.
        proposed = request.lpstrFile;
        if (answer) wcscpy_s(request.lpstrFile, request.nMaxFile, L"C:\\sounds\\ding.wav");
        return answer;
    };
    std::vector<std::wstring> sound_texts;
    answers.on(IDD_EDIT_NOTIFY, [&](HWND editor) {
        click(editor, IDC_ACTION_SOUND);
        type_text(editor, IDC_SOUND_FILE, L"old.wav");
        click(editor, IDC_BROWSE_SOUND);
        sound_texts.push_back(item_text(editor, IDC_SOUND_FILE));
        answer = FALSE;
        click(editor, IDC_BROWSE_SOUND);
        // After the cancelled dialog the box has to keep the file chosen before, hence two equal
        // texts in the expectation.
        sound_texts.push_back(item_text(editor, IDC_SOUND_FILE));
        return IDCANCEL;
    });
    CEditNotifyDialog(core.notify_list(), nullptr, &env.main()).DoModal();

    // The Windows folder differs between machines, so the expected Media path is built from the
    // running system.
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_EQ(filter, (std::vector<std::wstring>{L"Wave Files (*.wav)", L"*.wav"}));
    EXPECT_EQ(folder, std::wstring(windows) + L"\\Media");
    EXPECT_EQ(proposed, L"C:\\sounds\\ding.wav");
    EXPECT_EQ(sound_texts, (std::vector<std::wstring>{L"C:\\sounds\\ding.wav", L"C:\\sounds\\ding.wav"}));
}

// The duplicate rule is not symmetric for channels: a stored * already covers a new #x, which is
// refused, but a new * reaches further than a stored #x and is added. For servers a wildcard on
// either side is enough to refuse. Channel names match regardless of case.
TEST_F(ListManagers, ANotifyEntryEqualToAStoredOneIsRefusedWithAWarning)
{
    add_identity(core, "Zed", {"Net", "Peer"}, true);
    struct duplicate_case {
        const char* name;
        const char* stored_server;
        const char* stored_channel;
        // The text picked in the server box, where the wildcard is worded "* (Any)", while
        // stored_server holds the plain * of an entry.
        const wchar_t* new_server;
        const wchar_t* new_channel;
        bool refused;
    };
    const duplicate_case cases[] = {
        {"channel in another case", "Peer", "#Chat", L"Peer", L"#chat", true},
        {"stored any channel", "Peer", "*", L"Peer", L"#x", true},
        {"new any channel", "Peer", "#x", L"Peer", L"*", false},
        {"stored any server", "*", "#x", L"Peer", L"#x", true},
        {"new any server", "Peer", "#x", L"* (Any)", L"#x", true},
        {"another server", "Peer", "#x", L"Other", L"#x", false},
    };
    for (const duplicate_case& c : cases) {
        SCOPED_TRACE(c.name);
        notify_list& list = core.notify_list();
        list.discard_all();
        // The recorded boxes outlast a round of the loop, so a warning from an earlier case would
        // spoil the count of this one.
        env.boxes.clear();
        notify_entry stored;
        stored.server = {"Net", c.stored_server};
        stored.user = mask_of("bob");
        stored.channel = c.stored_channel;
        ASSERT_TRUE(list.add_entry(stored));

        answers.on(IDD_EDIT_NOTIFY, [&](HWND editor) {
            type_text(editor, IDC_USER_NAME, L"bob");
            choose(editor, IDC_SERVER_NAME, c.new_server);
            type_text(editor, IDC_CHANNEL, c.new_channel);
            click(editor, IDOK);
            return still_open;
        });
        std::size_t rows_after = 0;
        answers.on(IDD_NOTIFY_LIST, [&](HWND manager) {
            click(manager, IDC_NEW);
            rows_after = list_rows(manager, IDC_ENTRY_LIST).size();
            return IDOK;
        });
        show_notify_list(&env.main());
        EXPECT_EQ(list.size(), c.refused ? 1U : 2U);
        EXPECT_EQ(rows_after, list.size());
        if (c.refused) {
            ASSERT_EQ(env.boxes.size(), 1U);
            EXPECT_EQ(env.boxes[0].text, L"This notify list entry already exists.");
            // The box type also carries button bits, and the mask leaves just the icon to compare.
            EXPECT_EQ(env.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        } else {
            EXPECT_TRUE(env.boxes.empty());
        }
    }
}

// A stored action that matches none of the three radios must not be shown as one of them. The
// value 5 stands for such an entry, and a double click on its row opens it in the editor.
TEST_F(ListManagers, ANotifyActionOutsideTheRadiosTicksNone)
{
    notify_entry odd;
    odd.server = {"Net", "Peer"};
    odd.user = mask_of("bob");
    odd.action = 5;
    core.notify_list().add_entry(odd);
    std::vector<bool> radios;
    answers.on(IDD_EDIT_NOTIFY, [&](HWND editor) {
        radios = {checked(editor, IDC_ACTION_NOTICE), checked(editor, IDC_ACTION_POPUP),
                  checked(editor, IDC_ACTION_SOUND)};
        EXPECT_EQ(text_of(editor), L"Edit Notify List Entry");
        return IDCANCEL;
    });
    answers.on(IDD_NOTIFY_LIST, [](HWND manager) {
        double_click_row(manager, IDC_ENTRY_LIST, 0);
        return IDOK;
    });
    show_notify_list(&env.main());
    EXPECT_EQ(radios, (std::vector<bool>{false, false, false}));
}

TEST_F(ListManagers, EachAutoModeWindowShowsTheEntriesOfItsTypeAlone)
{
    auto_mode_list& list = core.auto_mode_list();
    list.add({"Net", "Peer"}, mask_of("opal"), "#tea", auto_mode_type::op, "");
    list.add({"Net", "Peer"}, mask_of("vera"), "#tea", auto_mode_type::voice, "");
    list.add({"Net", "Peer"}, mask_of("bart"), "#tea", auto_mode_type::ban_kick, "go");
    const struct {
        std::int32_t type;
        const wchar_t* title;
        const wchar_t* shown;
    } windows[] = {
        {auto_mode_type::op, L"Auto-Op List", L"opal"},
        {auto_mode_type::voice, L"Auto-Voice List", L"vera"},
        {auto_mode_type::ban_kick, L"Auto-Ban/Kick List", L"bart"},
    };
    for (const auto& window : windows) {
        SCOPED_TRACE(window.type);
        answers.on(IDD_AUTO_MODE_LIST, [&](HWND manager) {
            EXPECT_EQ(text_of(manager), window.title);
            EXPECT_EQ(list_columns(manager, IDC_ENTRY_LIST), 5);
            EXPECT_EQ(list_rows(manager, IDC_ENTRY_LIST),
                      (rows{{window.shown, std::wstring(window.shown) + L"!*@*", L"Net", L"Peer", L"#tea"}}));
            // An entry of another type arrives, and one of this type.
            const std::int32_t other = (window.type + 1) % 3;
            list.add({"Net", "Peer"}, mask_of("zz" + std::to_string(other)), "#tea", other, "");
            list.add({"Net", "Peer"}, mask_of("aa"), "#tea", window.type, "");
            // One row was there and two entries arrived, but just the one of this type may show,
            // which makes two rows. The nick aa sorts before opal, vera and bart, so it has to be
            // row 0.
            const rows now = list_rows(manager, IDC_ENTRY_LIST);
            EXPECT_EQ(now.size(), 2U);
            EXPECT_EQ(now.at(0).at(0), L"aa");
            // Entries are added at the back, so the two removals take away aa and then the zz
            // entry. The next window thus starts again from the three original entries.
            list.remove(list.entries().back());
            list.remove(list.entries().back());
            EXPECT_EQ(list_rows(manager, IDC_ENTRY_LIST).size(), 1U);
            return IDOK;
        });
        show_auto_mode_list(window.type, &env.main());
    }
}

TEST_F(ListManagers, TheKickReasonIsStoredForBansAlone)
{
    auto_mode_list& list = core.auto_mode_list();
    // An op entry has no use for a kick reason, yet this one carries some text. Saving it from the
    // editor, which has no reason box for this type, has to clear that text.
    list.add({"Net", "Peer"}, mask_of("opal"), "#tea", auto_mode_type::op, "left over");
    answers.on(IDD_EDIT_AUTO_MODE, [](HWND editor) {
        EXPECT_EQ(text_of(editor), L"Edit Auto-Op List Entry");
        EXPECT_EQ(GetDlgItem(editor, IDC_KICK_REASON), nullptr);
        type_text(editor, IDC_CHANNEL, L"#coffee");
        click(editor, IDOK);
        return still_open;
    });
    answers.on(IDD_AUTO_MODE_LIST, [](HWND manager) {
        select_rows(manager, IDC_ENTRY_LIST, {0});
        click(manager, IDC_PROPERTIES);
        return IDOK;
    });
    show_auto_mode_list(auto_mode_type::op, &env.main());
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list.entries().front().channel, "#coffee");
    EXPECT_EQ(list.entries().front().data, "");

    // The ban/kick type opens an editor template of its own, the one with the reason box.
    answers.on(IDD_EDIT_AUTO_BAN_KICK, [](HWND editor) {
        EXPECT_EQ(text_of(editor), L"New Auto-Ban/Kick List Entry");
        type_text(editor, IDC_USER_NAME, L"eve");
        type_text(editor, IDC_KICK_REASON, L"flooding");
        click(editor, IDOK);
        return still_open;
    });
    answers.on(IDD_AUTO_MODE_LIST, [](HWND manager) {
        click(manager, IDC_NEW);
        return IDOK;
    });
    show_auto_mode_list(auto_mode_type::ban_kick, &env.main());
    ASSERT_EQ(list.size(), 2U);
    // The new entry is at the back, behind the op entry. Its channel box was not touched, so it
    // keeps the starting *.
    const auto_mode_entry& ban = list.entries().back();
    EXPECT_EQ(ban.type, auto_mode_type::ban_kick);
    EXPECT_EQ(ban.user.mask_text(), "eve!*@*");
    EXPECT_EQ(ban.channel, "*");
    EXPECT_EQ(ban.data, "flooding");
}

TEST_F(ListManagers, ATranslationWithMoreColumnTitlesKeepsFiveColumns)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.find_last_of(L'\\') + 1);
    const HMODULE language = LoadLibraryW((folder + L"dialog_test_language.dll").c_str());
    ASSERT_NE(language, nullptr);
    // From here on the dialogs take their resources, and with them the column titles, from the
    // loaded library.
    AfxSetResourceHandle(language);

    std::vector<std::wstring> titles;
    answers.on(IDD_AUTO_MODE_LIST, [&](HWND manager) {
        // The list's columns are counted and read from its header control, which holds the titles
        // really shown. Each title is copied into a buffer of 64 characters including the
        // terminator.
        const HWND header = reinterpret_cast<HWND>(SendDlgItemMessageW(manager, IDC_ENTRY_LIST, LVM_GETHEADER, 0, 0));
        const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
        for (int column = 0; column < count; ++column) {
            wchar_t text[64] = {};
            HDITEMW item{};
            item.mask = HDI_TEXT;
            item.pszText = text;
            item.cchTextMax = 64;
            SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
            titles.push_back(text);
        }
        return IDOK;
    });
    show_auto_mode_list(auto_mode_type::op, &env.main());
    // The resource handle is put back before the library is unloaded; the other way round, it
    // would for a moment name a module that is gone.
    AfxSetResourceHandle(nullptr);
    FreeLibrary(language);
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"One", L"Two", L"Three", L"Four", L"Five"}));
}

}  // namespace
