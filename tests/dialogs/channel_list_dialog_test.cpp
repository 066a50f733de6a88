// The channel list dialog against a scripted server: it opens for every LIST
// that goes out, fills while the answer arrives, filters, and joins.

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "appearance/theme_manager.h"
#include "dialog_fixture.h"
#include "dialogs/channel_list_dialog.h"
#include "framework/cstring_text.h"
#include "framework/freed_memory_trap.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "prompt_answers.h"
#include "res/dialogs_ids.h"
#include "irc/name_check.h"
#include "support/heap_usage.h"
#include "support/hostile_names.h"
#include "support/scripted_peer.h"

namespace {

using namespace dialog_test;
using test_support::scripted_peer;
using rows = std::vector<std::vector<std::wstring>>;

// The first answer: three channels, not in name order; "PING :end" ends it.
void answer_list(scripted_peer& peer)
{
    // The closing 323 is held back until the cue, so a test can look at a list that has rows but
    // is still arriving. The rows come as gamma, alpha, beta, which makes sorting visible.
    peer.expect("LIST")
        .send_line(":peer.test 321 Ann Channel :Users  Name")
        .send_line(":peer.test 322 Ann #gamma 1 :misc")
        .send_line(":peer.test 322 Ann #alpha 5 :hello world")
        .send_line(":peer.test 322 Ann #beta 12 :[x]")
        .expect("PING :end")
        .send_line(":peer.test 323 Ann :End of LIST");
}

// Sends a LIST built by its kind instead of parsed from text, under the session's next message id.
// The dialog opens because this message goes out, not because of a direct call.
void send_list(session& s)
{
    irc_message list(static_cast<std::uint32_t>(s.next_message_id()), message_origin::local);
    list.kind = message_kinds::list;
    s.send(list);
}

HWND table_of(HWND dialog)
{
    return GetDlgItem(dialog, IDC_CHANNEL_TABLE);
}

// Reads the cells back from the control in display order, so comparing the result checks sorting
// and filtering as well as the texts.
rows rows_of(HWND dialog)
{
    const HWND table = table_of(dialog);
    rows shown;
    for (int row = 0; row < ListView_GetItemCount(table); ++row) {
        std::vector<std::wstring> cells;
        for (int column = 0; column < 3; ++column) {
            // Room for 127 characters and the terminator; a longer name or topic is cut, so
            // comparisons on long names can rely only on their beginning.
            wchar_t cell[128] = {};
            ListView_GetItemText(table, row, column, cell, 128);
            cells.emplace_back(cell);
        }
        shown.push_back(cells);
    }
    return shown;
}

std::vector<std::wstring> names_of(HWND dialog)
{
    std::vector<std::wstring> names;
    for (const std::vector<std::wstring>& row : rows_of(dialog)) names.push_back(row[0]);
    return names;
}

// What the dialog answers for the cursor over that control.
bool busy_over(HWND dialog, HWND control)
{
    // Starts from a known cursor, so a busy cursor left by an earlier call cannot be taken for
    // this answer.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    SendMessageW(dialog, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // System cursors are shared, so loading the same one again gives the same handle and comparing
    // handles is enough.
    return GetCursor() == LoadCursorW(nullptr, IDC_APPSTARTING);
}

// Counts lines equal to the whole text; a JOIN with a key or a second channel would not count.
int count_lines(const scripted_peer& peer, const std::string& line)
{
    const std::vector<std::string> lines = peer.received_lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

class ChannelList : public DialogTest {
protected:
    client_core& core = env.shell.core();
    // Declared after core because it is constructed from it. It records the windows that open and
    // counts the dialogs destroyed.
    prompt_answers answers{core, env.main()};

    // Runs before the members are destroyed, so answers still exists to count a dialog that goes
    // with its session.
    ~ChannelList() override { close_sessions(core); }

    // A session s in #tea whose LIST the peer has taken and not answered yet,
    // and the channel list it opened.
    void open_empty_list()
    {
        // The script stops after taking the LIST, which leaves the list open for lines the test
        // feeds in itself with serve_lines.
        s = join_tea(core, peer, [](scripted_peer& p) { p.expect("LIST"); });
        ASSERT_NE(s, nullptr) << peer.failure();
        send_list(*s);
        // Waits for both sides: the dialog has opened here, and the peer has taken the LIST.
        ASSERT_TRUE(serve_until(core, [&] { return answers.opened.size() == 1 && peer.done(); })) << peer.failure();
        // The permanent handle map gives the MFC object behind the window; the cast yields null if
        // some other dialog opened.
        list = dynamic_cast<CChannelListDialog*>(CWnd::FromHandlePermanent(answers.opened[0]));
        ASSERT_NE(list, nullptr);
    }

    scripted_peer peer;
    session* s = nullptr;
    // Not owned, and valid only while the dialog is open.
    CChannelListDialog* list = nullptr;
};

TEST_F(ChannelList, FillsWhileTheListArrivesInNameOrderFiltersAndJoins)
{
    // The theme is in place before the dialog opens, with a face and height that differ from the
    // search box's font, so the two can be told apart.
    theme large = env.shell.themes().current_theme();
    large.name = "Large";
    large.font_face = "Courier New";
    large.font_height = -20;
    env.shell.themes().add_theme(large, true);

    // These locals hide the fixture's peer and s, because this test needs a peer that answers the
    // LIST.
    scripted_peer peer;
    session* s = join_tea(core, peer, answer_list);
    ASSERT_NE(s, nullptr) << peer.failure();
    send_list(*s);
    // The size is tested first, so opened[0] is not read before a dialog exists. Three rows are
    // enough to go on, as the end of the list is still held back.
    ASSERT_TRUE(serve_until(core, [&] { return answers.opened.size() == 1 && rows_of(answers.opened[0]).size() == 3; }))
        << peer.failure();
    const HWND dialog = answers.opened[0];

    LOGFONTW table_font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(table_of(dialog), WM_GETFONT, 0, 0)), sizeof table_font,
               &table_font);
    EXPECT_STREQ(table_font.lfFaceName, L"Courier New");
    EXPECT_EQ(table_font.lfHeight, -20);
    LOGFONTW search_font{};
    GetObjectW(reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, IDC_CHANNEL_SEARCH, WM_GETFONT, 0, 0)),
               sizeof search_font, &search_font);
    // The search box keeps its own height of -13 while the table follows the theme's -20.
    EXPECT_EQ(search_font.lfHeight, -13);

    EXPECT_EQ(rows_of(dialog), (rows{{L"#alpha", L"5", L"hello world"},
                                     {L"#beta", L"12", L"[x]"},
                                     {L"#gamma", L"1", L"misc"}}));
    // Until the list has ended the busy cursor belongs to the table alone; the search box stays
    // usable.
    EXPECT_TRUE(busy_over(dialog, table_of(dialog)));
    EXPECT_FALSE(busy_over(dialog, GetDlgItem(dialog, IDC_CHANNEL_SEARCH)));
    send_cue(*s, "PING :end");
    ASSERT_TRUE(serve_until(core, [&] { return s->channel_list().list_ended(); }));
    EXPECT_FALSE(busy_over(dialog, table_of(dialog)));

    struct filter_case {
        const wchar_t* search;
        std::vector<std::wstring> names;
    };
    // Blanks separate words, and a row stays only if every word occurs in its name or topic,
    // whatever the case. "al wor" keeps #alpha, with "al" in the name and "wor" in "hello world";
    // "AL hello MISC" keeps nothing, because "misc" is found only in the row of #gamma.
    const filter_case filters[] = {
        {L"", {L"#alpha", L"#beta", L"#gamma"}},
        {L"   ", {L"#alpha", L"#beta", L"#gamma"}},
        {L"al wor", {L"#alpha"}},       // one word in the name, one in the topic
        {L"AL hello MISC", {}},
        {L"{", {L"#beta"}},             // "{" is "[" under rfc1459
        {L"zzz", {}},
        {L"a\tm", {}},                  // a tab is no separator
        {L" #  ", {L"#alpha", L"#beta", L"#gamma"}},
    };
    for (const filter_case& f : filters) {
        SCOPED_TRACE(to_utf8(CString(f.search)));
        type_text(dialog, IDC_CHANNEL_SEARCH, f.search);
        // Read straight after typing, with no serving in between: a list of three entries is
        // filtered within the keystroke itself.
        EXPECT_EQ(names_of(dialog), f.names);
    }

    type_text(dialog, IDC_CHANNEL_SEARCH, L"");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_CHANNEL_JOIN)));
    // Row 1 is #beta by name order, although it was the last to arrive; the JOIN checked below
    // shows that the row was matched to the right channel.
    ListView_SetItemState(table_of(dialog), 1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_CHANNEL_JOIN)));
    click(dialog, IDC_CHANNEL_JOIN);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(answers.destructions, 1);
    ASSERT_TRUE(serve_until(core, [&] { return count_lines(peer, "JOIN #beta") > 0; }));
    // The condition never holds, so this simply serves for 100 ms, giving a second JOIN time to
    // arrive before the count is taken as final.
    serve_until(core, [] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(count_lines(peer, "JOIN #beta"), 1);
}

TEST_F(ChannelList, ANewListEmptiesAndRefillsEveryOpenDialogAndEachGoesItsOwnWay)
{
    const fw_test::freed_memory_trap trap;
    scripted_peer peer;
    session* s = join_tea(core, peer, [](scripted_peer& p) {
        answer_list(p);
        p.expect("LIST")
            .send_line(":peer.test 321 Ann Channel :Users  Name")
            .send_line(":peer.test 322 Ann #delta 3 :new")
            .expect("PING :end")
            .send_line(":peer.test 323 Ann :End of LIST");
    });
    ASSERT_NE(s, nullptr) << peer.failure();
    send_list(*s);
    // Sent at once after the LIST; the peer handles the two in order, so the cue cannot end the
    // list before its entries were sent.
    send_cue(*s, "PING :end");
    // The order of the conditions matters: opened[0] is read only after the list has ended, and by
    // then its LIST has opened the dialog.
    ASSERT_TRUE(serve_until(core, [&] {
        return s->channel_list().list_ended() && s->channel_list().entries().size() == 3 &&
               rows_of(answers.opened[0]).size() == 3;
    })) << peer.failure();

    send_list(*s);
    ASSERT_TRUE(serve_until(core, [&] { return answers.opened.size() == 2; }));
    const HWND first = answers.opened[0];
    const HWND second = answers.opened[1];
    EXPECT_EQ(rows_of(second).size(), 3u) << "the list it opens on is the last one";
    // The first reply of the new list empties both tables and the #delta row follows, so each
    // dialog passes from three rows to one.
    ASSERT_TRUE(serve_until(core, [&] { return names_of(first).size() == 1 && names_of(second).size() == 1; }));
    EXPECT_EQ(rows_of(first), (rows{{L"#delta", L"3", L"new"}}));
    EXPECT_EQ(rows_of(second), rows_of(first));
    // The peer is still waiting for its second "PING :end", so the new list has not ended.
    EXPECT_TRUE(busy_over(second, table_of(second)));

    // Closing one dialog must leave the other working, which the search below confirms.
    click(first, IDOK);
    EXPECT_FALSE(IsWindow(first));
    type_text(second, IDC_CHANNEL_SEARCH, L"zzz");
    EXPECT_TRUE(names_of(second).empty());

    // The server window goes with its session: the dialog goes with it.
    close_sessions(core);
    EXPECT_TRUE(serve_until(core, [&] { return answers.destructions == 2; }));
    EXPECT_FALSE(IsWindow(second));
}

TEST_F(ChannelList, AFloodOfEntriesStaysBoundedAndAKeystrokeFiltersABoundedPartAtATime)
{
    // A fatal assertion in a helper only leaves the helper; this wrapper stops the test too, so
    // list is not used while null.
    ASSERT_NO_FATAL_FAILURE(open_empty_list());
    const HWND dialog = list->m_hWnd;

    // 200,000 entries, each with the longest name kept and a topic longer than kept.
    constexpr std::size_t sent = 200'000;
    const std::string topic(3 * channel_list::max_topic_bytes / 2, 't');
    const std::uint64_t heap_before = test_support::live_heap_bytes();
    for (std::size_t first = 0; first < sent; first += 10'000) {
        std::vector<std::string> lines;
        for (std::size_t i = first; i < first + 10'000; ++i) {
            // Adding 1,000,000 gives each number seven digits, so the order as text is the order
            // as numbers: entry 1200 becomes #1001200. The padding then brings the name to exactly
            // the longest length kept.
            std::string name = "#" + std::to_string(1'000'000 + i);
            name.resize(channel_list::max_channel_bytes, 'n');
            lines.push_back(":peer.test 322 Ann " + name + " 5 :" + topic);
        }
        // One name per batch is a byte over the limit, as the "#" comes on top of
        // max_channel_bytes characters.
        lines.push_back(":peer.test 322 Ann #" + std::string(channel_list::max_channel_bytes, 'x') + " 1 :too long");
        serve_lines(*s, lines);
    }
    serve_lines(*s, {":peer.test 323 Ann :End of LIST"});
    ASSERT_TRUE(serve_until(core, [&] { return list->caught_up(); }, std::chrono::seconds(120)));
    // Measured only after the dialog has caught up, so what the dialog keeps for its rows counts
    // as well as the session's entries.
    const std::uint64_t heap_after = test_support::live_heap_bytes();

    const channel_list& entries = s->channel_list();
    EXPECT_EQ(entries.entries().size(), channel_list::max_entries);
    EXPECT_TRUE(entries.full());
    EXPECT_EQ(entries.entries().back().topic.size(), channel_list::max_topic_bytes);
    // Name, topic and sort key of every entry kept, with room for what holds them.
    constexpr std::uint64_t bound_per_entry = 2 * 1024;
    // With 50,000 entries kept the bound is 50,000 x 2,048 = 102,400,000 bytes, a little under 98
    // MiB.
    EXPECT_LT(heap_after - heap_before, channel_list::max_entries * bound_per_entry);
    std::printf("channel list of %zu entries kept: %.1f MiB\n", channel_list::max_entries,
                static_cast<double>(heap_after - heap_before) / (1024 * 1024));
    EXPECT_EQ(ListView_GetItemCount(table_of(dialog)), static_cast<int>(channel_list::max_entries));
    EXPECT_EQ(text_of(GetDlgItem(dialog, IDC_CHANNEL_LIST_STATUS)),
              L"The list shows the first 50000 channels the server sent; ask for fewer to see the others.");

    // A keystroke looks at a bounded part of the list; the rest follows on the timer.
    const std::size_t before = list->entries_examined();
    const auto typed_at = std::chrono::steady_clock::now();
    type_text(dialog, IDC_CHANNEL_SEARCH, L"#10012");
    std::printf("a keystroke's own pass: %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - typed_at)
                                           .count()));
    EXPECT_LE(list->entries_examined() - before, CChannelListDialog::entries_per_pass);
    // Nothing has been served since the keystroke, so no timer pass can have run and part of the
    // list must still be waiting.
    EXPECT_FALSE(list->caught_up());
    ASSERT_TRUE(serve_until(core, [&] { return list->caught_up(); }, std::chrono::seconds(60)));
    std::printf("the whole filter, pass after pass: %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - typed_at)
                                           .count()));
    EXPECT_EQ(list->entries_examined() - before, channel_list::max_entries) << "each entry once";
    const std::vector<std::wstring> names = names_of(dialog);
    // The entries kept are the first 50,000, #1000000 to #1049999. Those that start with "#10012"
    // leave two digits free, which makes 100.
    ASSERT_EQ(names.size(), 100u);  // #1001200 to #1001299
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.front().substr(0, 8), L"#1001200");
}

TEST_F(ChannelList, JoinSendsNoNameNoCommandCouldCarry)
{
    ASSERT_NO_FATAL_FAILURE(open_empty_list());
    const HWND dialog = list->m_hWnd;
    // The names as a server may list them: a blank, a line break or a NUL ends
    // a name there, but "0" and a list stay what they are.
    std::vector<std::string> lines;
    for (const auto& name : test_support::hostile_names()) {
        // The explicit length of 4 takes the NUL into the set; without it the string would end
        // before it. A name with none of these characters is kept whole, since npos reaches to its
        // end.
        const std::string listed = name.channel.substr(0, name.channel.find_first_of(std::string(" \r\n\0", 4)));
        // Only names the check refuses are listed, so every row in the table is one that Join has
        // to turn down.
        if (!is_usable_channel(listed, default_channel_types)) lines.push_back(":peer.test 322 Ann " + listed + " 1 :x");
    }
    serve_lines(*s, lines);
    ASSERT_TRUE(serve_until(core, [&] { return list->caught_up(); }));

    const int rows = ListView_GetItemCount(table_of(dialog));
    EXPECT_EQ(rows, 2) << "0 and #help,0";
    EXPECT_EQ(rows, static_cast<int>(s->channel_list().entries().size()));
    for (int row = 0; row < rows; ++row) {
        SCOPED_TRACE(row);
        env.boxes.clear();
        // Index -1 clears the selection of all rows first, so the Join below acts on this row
        // alone.
        ListView_SetItemState(table_of(dialog), -1, 0, LVIS_SELECTED);
        ListView_SetItemState(table_of(dialog), row, LVIS_SELECTED, LVIS_SELECTED);
        click(dialog, IDC_CHANNEL_JOIN);
        ASSERT_TRUE(IsWindow(dialog)) << "open for another choice";
        ASSERT_EQ(env.boxes.size(), 1u);
        EXPECT_NE(env.boxes.front().text.find(L"Nothing was sent"), std::wstring::npos);
    }
    // A JOIN sent by a click would have gone out before this line; serving a little longer lets it
    // reach the peer's record.
    send_cue(*s, "PING :end");
    serve_until(core, [] { return false; }, std::chrono::milliseconds(200));
    for (const std::string& line : peer.received_lines()) EXPECT_FALSE(line.starts_with("JOIN")) << line;
}

}  // namespace
