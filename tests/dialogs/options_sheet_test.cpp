// The options sheet with its format, windows and connection pages: what Apply
// and OK put in force, save and hand over, and what they refuse.

#include <windows.h>

#include <string>
#include <vector>

#include "appearance/appearances_file.h"
#include "foundation/text_conversion.h"
#include "irc/chat_target.h"
#include "irc/irc_message.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "options_fixture.h"
#include "res/dialogs_ids.h"
#include "services/dcc_manager.h"
#include "support/scripted_peer.h"

namespace {

using namespace dialog_test;
using test_support::scripted_peer;

// Drives a real property sheet through its controls and checks the result at each place an option
// ends up. A test first puts values in env.shell.live, then opens the sheet, which works on its
// own copy of them, edits fields on pages it shows and presses Apply, OK or Cancel. It then
// compares the live options, the registry, the list of saves and the running core. The two helpers
// here read and set combo boxes by item index, and a box with no selection reads as CB_ERR.
int selection(HWND page, int id)
{
    return static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0));
}

// CB_SETCURSEL changes the selection without notifying the parent, so CBN_SELCHANGE is sent by
// hand. Without it the page would never learn of the choice as it does when a user makes one.
void select(HWND page, int id, int index)
{
    SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

class Sheet : public OptionsTest {};

// Follows two edited pages from the controls to the live options, the registry, the chat history
// and the reconnection settings, with one OK for both.
TEST_F(Sheet, OkAfterFormatAndConnectionPutsEverythingInForceOnce)
{
    // A conversation with more history than the new limit.
    scripted_peer peer;
    client_core& core = env.shell.core();
    core.set_option_value(env.shell.live.FormatBufferSize);   // as at start-up
    session* s = join_tea(core, peer);
    ASSERT_NE(s, nullptr) << peer.failure();
    chat_target* bob = s->get_target("Bob", true, false);
    ASSERT_NE(bob, nullptr);
    // Each line's text is its own index, so the first line left after trimming tells how many were
    // dropped.
    for (int i = 0; i < 150; ++i) {
        irc_message line(static_cast<std::uint32_t>(i), message_origin::received);
        line.text = std::to_string(i);
        bob->append_history(line);
    }
    // All 150 lines fit under the limit set at the start, so the later drop to 100 can only come
    // from pressing OK.
    ASSERT_EQ(bob->history().size(), 150u);

    // Set before open(), because the sheet copies the options when it is made. With no matching
    // item the box shows no selection, and the page must then leave the 7 alone instead of storing
    // CB_ERR.
    env.shell.live.FormatAlignment = 7;   // stored by hand: no item stands for it
    env.shell.live.ReconnectEnabled = false;
    open();
    const HWND format = page(format_page);
    EXPECT_EQ(selection(format, IDC_FORMAT_ALIGNMENT), CB_ERR);
    EXPECT_EQ(selection(format, IDC_FORMAT_COLOURS), 2);
    EXPECT_EQ(item_text(format, IDC_FORMAT_BUFFER_SIZE), L"1000");
    type_text(format, IDC_FORMAT_BUFFER_SIZE, L"100");
    select(format, IDC_FORMAT_ENCODING, 1);
    select(format, IDC_FORMAT_SPACING_AFTER, 3);

    const HWND connection = page(connection_page);
    // Reconnection was switched off above, so the retries field starts greyed; the click on the
    // check box below comes before the typing for that reason.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(connection, IDC_CONNECTION_RETRIES)));
    click(connection, IDC_CONNECTION_RECONNECT);
    click(connection, IDC_CONNECTION_SAME_SERVER);
    type_text(connection, IDC_CONNECTION_RETRIES, L"7");
    type_text(connection, IDC_CONNECTION_INTERVAL, L"45");
    press(PSBTN_OK);
    EXPECT_TRUE(ended());
    EXPECT_TRUE(env.boxes.empty());

    const settings& live = env.shell.live;
    EXPECT_EQ(live.FormatBufferSize, 100);
    EXPECT_EQ(live.FormatEncoding, 1);
    EXPECT_EQ(live.FormatParagraphSpacingAfter, 3);
    EXPECT_EQ(live.FormatAlignment, 7);
    EXPECT_TRUE(live.ReconnectEnabled);
    EXPECT_EQ(live.ReconnectServer, 0);
    EXPECT_EQ(live.ReconnectRetries, 7);
    EXPECT_EQ(live.DisconnectTimeout, 45);
    EXPECT_EQ(stored(), live);
    EXPECT_EQ(env.shell.saves.size(), 2u) << "once per page that applied";

    // 150 lines cut to the new limit of 100 lose the oldest 50, numbered 0 to 49, so the front
    // line reads "50".
    EXPECT_EQ(bob->history().size(), 100u);
    EXPECT_EQ(bob->history().front().text, "50");
    session_manager& sessions = core.sessions();
    EXPECT_TRUE(sessions.reconnect_enabled());
    EXPECT_FALSE(sessions.reconnect_any_server());
    EXPECT_EQ(sessions.reconnect_retries(), 7u);
    EXPECT_EQ(sessions.interval(), 45u);
    // Two pages saved, yet the views are updated a single time for the whole OK.
    EXPECT_EQ(env.shell.view_updates, 1);
    // The core belongs to the fixture and outlives the local peer, so the sessions are closed
    // while the peer still exists.
    close_sessions(core);
}

// Tries each numeric field at both limits and one step beyond them, since the limits themselves
// are allowed: 99 is refused, 100 and 10000 pass, 10001 is refused. Text that is no number gets a
// different message from a number out of range, and spaces around a number are accepted.
TEST_F(Sheet, ValuesOutOfRangeAreRefusedWithTheStandardMessageAndNothingApplies)
{
    struct range_case {
        options_page page;
        int id;
        const wchar_t* typed;
        const wchar_t* message;   // null: accepted
    };
    const wchar_t* buffer_range = L"Please enter an integer between 100 and 10000.";
    const wchar_t* retries_range = L"Please enter an integer between 1 and 1000.";
    const wchar_t* interval_range = L"Please enter an integer between 30 and 3600.";
    const wchar_t* not_a_number = L"Please enter a positive integer.";
    const range_case cases[] = {
        {format_page, IDC_FORMAT_BUFFER_SIZE, L"99", buffer_range},
        {format_page, IDC_FORMAT_BUFFER_SIZE, L"100", nullptr},
        {format_page, IDC_FORMAT_BUFFER_SIZE, L"10000", nullptr},
        {format_page, IDC_FORMAT_BUFFER_SIZE, L"10001", buffer_range},
        {format_page, IDC_FORMAT_BUFFER_SIZE, L"abc", not_a_number},
        {format_page, IDC_FORMAT_BUFFER_SIZE, L" 500 ", nullptr},
        {connection_page, IDC_CONNECTION_RETRIES, L"0", retries_range},
        {connection_page, IDC_CONNECTION_RETRIES, L"1", nullptr},
        {connection_page, IDC_CONNECTION_RETRIES, L"1000", nullptr},
        {connection_page, IDC_CONNECTION_RETRIES, L"1001", retries_range},
        {connection_page, IDC_CONNECTION_INTERVAL, L"29", interval_range},
        {connection_page, IDC_CONNECTION_INTERVAL, L"30", nullptr},
        {connection_page, IDC_CONNECTION_INTERVAL, L"3600", nullptr},
        {connection_page, IDC_CONNECTION_INTERVAL, L"3601", interval_range},
    };
    // The cases share one environment, so messages and saves are cleared for each. Values accepted
    // by an earlier case stay in the live options.
    for (const range_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " \"" + utf16_to_utf8(c.typed) + "\"");
        env.boxes.clear();
        env.shell.saves.clear();
        open();
        const HWND edit_page = page(c.page);
        type_text(edit_page, c.id, c.typed);
        press(PSBTN_APPLYNOW);
        if (c.message) {
            // Checked before the attempts to leave or close below, because it demands exactly one
            // message and those attempts may bring up more.
            expect_refused(edit_page, c.id, c.message);
            EXPECT_EQ(sheet->GetActivePage(), page_object(c.page));
            // Leaving the page is refused too, and OK does not close.
            EXPECT_FALSE(sheet->SetActivePage(page_object(c.page == format_page ? connection_page : format_page)));
            press(PSBTN_OK);
            EXPECT_FALSE(ended());
        } else {
            EXPECT_TRUE(env.boxes.empty());
            // The Themes page, made when the sheet opens, saves no settings.
            EXPECT_EQ(env.shell.saves.size(), 1u);
        }
        // Destroys the old sheet before the next open(), which would otherwise build the new one
        // while the old still existed.
        sheet.reset();
    }
}

// Applies 250, then types 300 and cancels: 250 must remain both live and stored, and the single
// view update is the one from Apply.
TEST_F(Sheet, CancelAfterApplyKeepsWhatWasApplied)
{
    open();
    const HWND format = page(format_page);
    type_text(format, IDC_FORMAT_BUFFER_SIZE, L"250");
    press(PSBTN_APPLYNOW);
    EXPECT_FALSE(apply_enabled());
    type_text(format, IDC_FORMAT_BUFFER_SIZE, L"300");
    EXPECT_TRUE(apply_enabled());
    press(PSBTN_CANCEL);
    EXPECT_TRUE(ended());
    EXPECT_EQ(env.shell.live.FormatBufferSize, 250);
    EXPECT_EQ(stored().FormatBufferSize, 250);
    EXPECT_EQ(env.shell.view_updates, 1);
}

TEST_F(Sheet, TheIntervalAloneLeavesApplyOffAndOkStillAppliesIt)
{
    open();
    const HWND connection = page(connection_page);
    // The Themes page turns Apply on as the sheet opens, so it is pressed once here; otherwise the
    // button's state after typing the interval would prove nothing.
    press(PSBTN_APPLYNOW);
    EXPECT_FALSE(apply_enabled());
    type_text(connection, IDC_CONNECTION_INTERVAL, L"600");
    EXPECT_FALSE(apply_enabled());
    press(PSBTN_OK);
    EXPECT_EQ(env.shell.live.DisconnectTimeout, 600);
    EXPECT_EQ(env.shell.core().sessions().interval(), 600u);
    // Transfers made from now on end after as long without progress.
    EXPECT_EQ(env.shell.core().dcc().silence_limit(), 600000u);
}

TEST_F(Sheet, APageNeverShownDoesNotApplyButItsValuesTravelWithTheOthers)
{
    // Changed before the sheet takes its copy. Applying the format page writes back that whole
    // copy, so this value must have been picked up on opening to survive.
    env.shell.live.ShowCtcpMessage = true;
    open();
    type_text(page(format_page), IDC_FORMAT_BUFFER_SIZE, L"400");
    press(PSBTN_OK);
    EXPECT_EQ(env.shell.saves.size(), 1u);
    EXPECT_TRUE(env.shell.live.ShowCtcpMessage);
    EXPECT_EQ(env.shell.live.FormatBufferSize, 400);
}

TEST_F(Sheet, EveryPageOpensAndExchangesWithEveryControlOfItsTemplate)
{
    open();
    for (int index = 0; index < sheet->GetPageCount(); ++index) {
        // A property page gets its window only when first activated, so each one is visited before
        // Apply, which then covers them all.
        ASSERT_TRUE(sheet->SetActivePage(index));
        EXPECT_EQ(sheet->GetActivePage(), sheet->GetPage(index));
        EXPECT_NE(sheet->GetPage(index)->GetSafeHwnd(), nullptr) << index;
    }
    press(PSBTN_APPLYNOW);
    EXPECT_TRUE(env.boxes.empty());
    // Seven pages are listed in options_page, and the Themes page saves no settings, which leaves
    // six.
    EXPECT_EQ(env.shell.saves.size(), 6u) << "one per page of the options record";
    EXPECT_EQ(stored(), env.shell.live);
    // DialogTest fails on any warning: a control id missing from a template is one.
}

TEST_F(Sheet, OpensOnTheThemesPageWhoseSampleFollowsTheFormatPagesAlignment)
{
    env.shell.live.FormatAlignment = 0;
    open();
    EXPECT_EQ(sheet->GetActivePage(), page_object(themes_page));
    const HWND sample = GetDlgItem(page(themes_page), IDC_THEME_SAMPLE);
    ASSERT_NE(sample, nullptr);
    // The low two bits of an edit style hold the alignment: 0 is left, 1 is ES_CENTER and 2 is
    // right.
    EXPECT_EQ(GetWindowLongW(sample, GWL_STYLE) & 3, 0);
    // Centred, not yet applied: the sample takes the sheet's copy.
    select(page(format_page), IDC_FORMAT_ALIGNMENT, 1);
    page(themes_page);
    EXPECT_EQ(GetWindowLongW(sample, GWL_STYLE) & 3, ES_CENTER);
    EXPECT_TRUE(env.shell.saves.empty());
}

// Windows page

TEST_F(Sheet, DisablingTabsGreysHowATabIsClosedAndKeepsTheChoice)
{
    // 1 stands for closing on a double click, as the checked button below shows. Greying the
    // button does not clear it, so the value is still 1 after OK.
    env.shell.live.CloseTabOn = 1;
    open();
    const HWND windows = page(windows_page);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(windows, IDC_WINDOWS_CLOSE_TAB_DOUBLE)));
    EXPECT_EQ(IsDlgButtonChecked(windows, IDC_WINDOWS_CLOSE_TAB_DOUBLE), static_cast<UINT>(BST_CHECKED));
    click(windows, IDC_WINDOWS_DISABLE_TABS);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(windows, IDC_WINDOWS_CLOSE_TAB_MIDDLE)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(windows, IDC_WINDOWS_CLOSE_TAB_DOUBLE)));
    EXPECT_TRUE(apply_enabled());
    press(PSBTN_OK);
    EXPECT_TRUE(env.shell.live.DisableTabs);
    EXPECT_EQ(env.shell.live.CloseTabOn, 1);
}

TEST_F(Sheet, ForgetEmptiesTheSavedWindowInformationForGood)
{
    env.shell.window_table.lookup(window_key("Net", "#tea")).on_desktop.push_back(true);
    env.shell.window_table.lookup(window_key("Net", "Bob"));
    // The table goes to disk as well, so that forgetting has a file to empty and not just the
    // table in memory.
    ASSERT_TRUE(save_appearances_xml(env.shell.core().data_folder, env.shell.window_table));
    env.shell.live.MainWindowPlacement = "10,20,600,400,0,1";
    env.shell.save_settings(env.shell.live);
    env.shell.saves.clear();

    // Apply has to be off beforehand, or the check that forgetting leaves it off could not tell
    // the two apart.
    open_with_apply_off();
    const HWND windows = page(windows_page);
    const HWND forget = GetDlgItem(windows, IDC_WINDOWS_FORGET);
    ASSERT_TRUE(IsWindowEnabled(forget));
    click(windows, IDC_WINDOWS_FORGET);
    EXPECT_TRUE(env.shell.window_table.empty());
    EXPECT_FALSE(IsWindowEnabled(forget));
    EXPECT_FALSE(apply_enabled()) << "forgetting is no change of the options";
    EXPECT_EQ(env.shell.live.MainWindowPlacement, "");
    EXPECT_EQ(stored().MainWindowPlacement, "");
    window_settings_table reloaded;
    // An entry is put in first, so that an empty table afterwards shows that loading replaced the
    // contents.
    reloaded.lookup(window_key("Other", "x"));
    load_appearances_xml(env.shell.core().data_folder, reloaded, nullptr, 0);
    EXPECT_TRUE(reloaded.empty());

    // The copy the sheet made before does not bring the placement back.
    type_text(page(format_page), IDC_FORMAT_BUFFER_SIZE, L"300");
    press(PSBTN_APPLYNOW);
    EXPECT_EQ(env.shell.live.MainWindowPlacement, "");
    EXPECT_EQ(stored().MainWindowPlacement, "");
    // Cancel does not undo the forgetting, which took effect at the click.
    press(PSBTN_CANCEL);
    EXPECT_TRUE(env.shell.window_table.empty());
}

// Relies on the options of a first run, with an empty window table and no saved placement.
TEST_F(Sheet, ForgetIsGreyWhenNothingIsSaved)
{
    open();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page(windows_page), IDC_WINDOWS_FORGET)));
}

TEST_F(Sheet, UncheckingReconnectionGreysItsChoicesButNotTheInterval)
{
    open();
    const HWND connection = page(connection_page);
    for (const int id : {IDC_CONNECTION_SAME_SERVER, IDC_CONNECTION_ANY_SERVER, IDC_CONNECTION_RETRIES,
                         IDC_CONNECTION_RETRIES_LABEL})
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(connection, id))) << id;
    click(connection, IDC_CONNECTION_RECONNECT);
    for (const int id : {IDC_CONNECTION_SAME_SERVER, IDC_CONNECTION_ANY_SERVER, IDC_CONNECTION_RETRIES,
                         IDC_CONNECTION_RETRIES_LABEL})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(connection, id))) << id;
    // The interval stays usable because it also limits how long a file transfer may go without
    // progress, whether or not reconnection is on.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(connection, IDC_CONNECTION_INTERVAL)));
    // The field is greyed by now, but its value is still exchanged: OK stores 9 retries although
    // reconnection is off.
    type_text(connection, IDC_CONNECTION_RETRIES, L"9");
    press(PSBTN_OK);
    EXPECT_FALSE(env.shell.live.ReconnectEnabled);
    EXPECT_EQ(env.shell.live.ReconnectRetries, 9);
    EXPECT_FALSE(env.shell.core().sessions().reconnect_enabled());
}

}  // namespace
