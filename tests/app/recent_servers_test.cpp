// The File menu's recent servers: the list's order, its menu items, what an
// entry opens, and the profile values it leaves.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/chat_window_fixture.h"
#include "app/recent_server_list.h"
#include "framework/cmd_target.h"
#include "framework/registry_key.h"
#include "irc/session_manager.h"
#include "res/app_ids.h"

namespace {

using namespace app_test;

// Goes over all slots from the top. Unused slots come out as empty strings, so the result has as
// many elements as GetSize().
std::vector<std::wstring> entries(const CRecentFileList& list)
{
    std::vector<std::wstring> names;
    for (int index = 0; index < list.GetSize(); ++index) names.push_back(list[index].GetString());
    return names;
}

TEST(RecentServerList, AddMovesToTheTopAndDropsTheOldest)
{
    CRecentServerList list(4);
    for (const wchar_t* entry : {L"Ann on A - one", L"Ann on B - two", L"Ann on C - three", L"Ann on D - four"})
        list.Add(entry);
    // Four entries fill the list as D, C, B, A from the top. Adding C again in another case takes
    // its old place away and gives C, D, B, A; nothing is dropped, as the count stays at four.
    list.Add(L"ANN on c - THREE");
    EXPECT_EQ(entries(list),
              (std::vector<std::wstring>{L"ANN on c - THREE", L"Ann on D - four", L"Ann on B - two", L"Ann on A - one"}))
        << "a case variant moves to the top in its new case";
    // A fifth different entry pushes out the last one, A.
    list.Add(L"Bob on E - five");
    EXPECT_EQ(entries(list),
              (std::vector<std::wstring>{L"Bob on E - five", L"ANN on c - THREE", L"Ann on D - four", L"Ann on B - two"}));
}

TEST(RecentServerList, EntriesAreReadAtTheFirstSeparatorAndDash)
{
    // Traced for "Ann on My - Group - Peer": " on " ends the nick "Ann", the first " - " ends the
    // group "My", and all the rest, "Group - Peer", is the name. With no dash, as in "Ann on
    // Test", only the nick is filled.
    const struct {
        const char* entry;
        recent_server expected;
    } cases[] = {
        {"Ann on Test - Peer", {"Ann", "Test", "Peer"}},
        {"Test - Peer", {"", "Test", "Peer"}},                       // no " on ": no nick
        {"Ann on My - Group - Peer", {"Ann", "My", "Group - Peer"}},  // " - " in the group
        {"Ann on Test", {"Ann", "", ""}},
        {"A&n on T&G - P", {"A&n", "T&G", "P"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const recent_server parsed = parse_recent_server_entry(c.entry, " on ");
        EXPECT_EQ(parsed.nick, c.expected.nick);
        EXPECT_EQ(parsed.server_group, c.expected.server_group);
        EXPECT_EQ(parsed.server_name, c.expected.server_name);
    }
}

class RecentServers : public ChatWindows {
protected:
    CRecentFileList& list() { return *app.m_pRecentFileList; }
    // Empties the strings in place and leaves the number of slots alone. Tests call it first
    // because the fixture's own server window has already put an entry on top.
    void clear_list()
    {
        for (int index = 0; index < list().GetSize(); ++index) list()[index].Empty();
    }
    // The File popup as the user opens it.
    std::vector<std::wstring> open_file_menu()
    {
        // A maximised chat window puts its system menu first: File is the popup with Connect.
        const HMENU bar = app.m_pMainWnd->GetMenu();
        // The popup is found by a command it contains, not by position. GetSubMenu gives null for
        // an item without a popup, and GetMenuState gives -1 when the command is not there.
        HMENU file = nullptr;
        for (int position = 0; position < GetMenuItemCount(bar) && !file; ++position) {
            const HMENU popup = GetSubMenu(bar, position);
            if (popup && GetMenuState(popup, ID_FILE_NEW, MF_BYCOMMAND) != static_cast<UINT>(-1)) file = popup;
        }
        EXPECT_NE(file, nullptr);
        // Sent just as Windows does before showing a popup, so the items are brought up to date
        // without a menu appearing on screen.
        app.m_pMainWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
        std::vector<std::wstring> items;
        for (int position = 0; position < GetMenuItemCount(file); ++position) {
            const UINT id = GetMenuItemID(file, position);
            // Keeps the four recent-server commands. Separators and submenus have ids outside this
            // range and are skipped.
            if (id < ID_FILE_MRU_FILE1 || id > ID_FILE_MRU_FILE1 + 3) continue;
            wchar_t text[256]{};
            GetMenuStringW(file, position, text, 256, MF_BYPOSITION);
            // The state is added to the text, so one string comparison covers both.
            const bool grey = (GetMenuState(file, position, MF_BYPOSITION) & MF_GRAYED) != 0;
            items.push_back(std::wstring(text) + (grey ? L" (grey)" : L""));
        }
        return items;
    }
    // Adds one identity and two servers that both lead to the fixture's peer, each with a port
    // range of a single port. The second group contains " - " itself, so an entry for it is split
    // too early and names a group that is not in the list.
    void know_ann_and_peer()
    {
        identity ann;
        ann.nick = "Ann";
        app.core().identities().add(ann);
        app.core().servers().push_back({"Test", "Peer", "127.0.0.1", false, {{peer.port(), peer.port()}}});
        app.core().servers().push_back({"My - Group", "Peer", "127.0.0.1", false, {{peer.port(), peer.port()}}});
    }
};

TEST_F(RecentServers, OpeningAServerWindowPutsItsEntryOnTop)
{
    EXPECT_EQ(list()[0], CString(L"Ann on Test - Peer"));
    // An empty second slot shows that opening the window added a single entry.
    EXPECT_EQ(list()[1], CString(L"")) << "once";
}

TEST_F(RecentServers, TheFileMenuShowsTheEntriesNumberedAndOnce)
{
    clear_list();
    const std::vector<std::wstring> empty = open_file_menu();
    // With every slot empty one item remains in the menu.
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_NE(empty[0].find(L"(grey)"), std::wstring::npos) << "the placeholder, greyed";

    list().Add(L"B&b on Test - Peer");
    list().Add(L"Ann on Test - Peer");
    // The first opening's result is thrown away; the second must rebuild the items without adding
    // to those already there. Ann was added last and is number 1. The "&" in "B&b" is doubled
    // because a single one would mark a menu shortcut.
    open_file_menu();
    EXPECT_EQ(open_file_menu(), (std::vector<std::wstring>{L"&1 Ann on Test - Peer", L"&2 B&&b on Test - Peer"}))
        << "\"&\" doubled, no duplicates after opening File twice";
}

TEST_F(RecentServers, AnEntryNamingNoIdentityOrServerWarnsAndIsDropped)
{
    know_ann_and_peer();
    const struct {
        const wchar_t* entry;
        UINT warning;
    } cases[] = {
        {L"Test - Peer", IDS_IDENTITY_NOT_FOUND},          // no " on ": the empty nick
        {L"Nobody on Test - Peer", IDS_IDENTITY_NOT_FOUND},
        {L"Ann on My - Group - Peer", IDS_SERVER_NOT_FOUND},  // split at the group's own " - "
        {L"Ann on Test - Elsewhere", IDS_SERVER_NOT_FOUND},
    };
    // Compared again after the loop: none of the failing entries may leave a session behind.
    const std::size_t sessions = app.core().sessions().sessions().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        clear_list();
        list().Add(c.entry);
        // Boxes from the previous case must go, or the count and the text at index 0 would belong
        // to the wrong entry.
        app.boxes.clear();
        // The first menu command stands for slot 0, which holds the case's entry because the list
        // was cleared just before it was added.
        app.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1);
        ASSERT_EQ(app.boxes.size(), 1u);
        CString expected;
        // The expected text comes from the same string resource, so the test does not depend on
        // its wording.
        expected.LoadString(c.warning);
        EXPECT_EQ(app.boxes[0].text, expected.GetString());
        EXPECT_TRUE(list()[0].IsEmpty()) << "removed";
    }
    EXPECT_EQ(app.core().sessions().sessions().size(), sessions);
}

TEST_F(RecentServers, AnOpenWindowComesForwardAndADisconnectedSessionReconnects)
{
    know_ann_and_peer();
    CQuillmereDoc* const window = document_of(*s->get_server_target(false));
    ASSERT_NE(window, nullptr);
    const std::size_t sessions = app.core().sessions().sessions().size();

    // The same document pointer has to come back, so a new window with the same contents would not
    // pass.
    EXPECT_EQ(app.OpenDocumentFile(L"ann on Test - Peer"), window) << "nicks compare without case";
    EXPECT_EQ(app.core().sessions().sessions().size(), sessions) << "no second connection";
    // The main window comes back from the task bar; filling the screen, it keeps filling it.
    const HWND main = app.m_pMainWnd->GetSafeHwnd();
    // After SW_MINIMIZE the window must be neither iconic nor zoomed; after SW_MAXIMIZE it must
    // still be zoomed. Restoring it without looking at its state would pass the first round and
    // fail the second.
    for (const int shown : {SW_MINIMIZE, SW_MAXIMIZE}) {
        ShowWindow(main, shown);
        EXPECT_EQ(app.OpenDocumentFile(L"Ann on Test - Peer"), window);
        EXPECT_FALSE(IsIconic(main));
        EXPECT_EQ(IsZoomed(main) != FALSE, shown == SW_MAXIMIZE);
    }
    // Opening an entry also records its server with the identity, as separate group and name.
    const server_id remembered = app.core().identities().entries().front().last_server_used;
    EXPECT_EQ(remembered.server_group, "Test");
    EXPECT_EQ(remembered.server_name, "Peer");

    // The server goes away; the session stays with its windows.
    app.core().sessions().set_reconnect_enabled(false);
    // The session is told directly that its connection closed, so the test need not wait for the
    // network. The connection pointer becomes null while the session count stays the same.
    s->closed(s->server_connection());
    ASSERT_EQ(s->server_connection(), nullptr);
    ASSERT_EQ(app.core().sessions().sessions().size(), sessions);
    // The window is still open but its session has no connection: the same document is returned,
    // and the existing session connects again instead of a second one being added.
    EXPECT_EQ(app.OpenDocumentFile(L"Ann on Test - Peer"), window);
    EXPECT_NE(s->server_connection(), nullptr) << "connecting again";
    EXPECT_EQ(app.core().sessions().sessions().size(), sessions);
}

TEST_F(RecentServers, TheEntriesAreWrittenAtExit)
{
    clear_list();
    // Added from oldest to newest, so "three" ends on top and is stored as Server1.
    for (const wchar_t* entry : {L"Ann on A - one", L"Ann on B - two", L"Ann on C - three"}) list().Add(entry);
    // The list is written while the application ends, so the registry is read only after this
    // call.
    app.end();
    const auto section =
        fw::registry_key::open(HKEY_CURRENT_USER, (std::wstring(program_key) + L"\\Recent Server List").c_str());
    ASSERT_TRUE(section);
    const struct {
        const wchar_t* name;
        const wchar_t* value;
    } expected[] = {{L"Server1", L"Ann on C - three"}, {L"Server2", L"Ann on B - two"}, {L"Server3", L"Ann on A - one"}};
    for (const auto& e : expected) {
        const std::optional<CString> value = section.read_string(e.name);
        ASSERT_TRUE(value) << e.name;
        EXPECT_EQ(*value, CString(e.value));
    }
    // clear_list left the fourth slot empty, and an empty slot gets no value.
    EXPECT_FALSE(section.read_string(L"Server4"));
}

}  // namespace
