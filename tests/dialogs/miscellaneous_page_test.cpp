// The miscellaneous page: the log folder and logging, time stamps, flood
// prevention, the quit message, and the buttons that reach outside.

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "foundation/desktop.h"
#include "foundation/text_conversion.h"
#include "irc/chat_target.h"
#include "irc/message_format.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "options_fixture.h"
#include "res/dialogs_ids.h"
#include "services/logger.h"
#include "support/patience.h"
#include "support/scripted_peer.h"

namespace {

using namespace dialog_test;
using test_support::scripted_peer;

// Counts line feeds, so a last line without one is not counted and a CR LF pair counts once. A
// file that is missing or cannot be opened gives 0.
std::size_t lines_in(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    return static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n'));
}

class Miscellaneous : public OptionsTest {
protected:
    // Places the default log folder inside the test's own data folder, since an empty folder field
    // makes the page create it.
    Miscellaneous() { env.shell.log_folder_default = utf16_to_utf8(data.path() + L"default logs"); }

    ::logger& logger() { return env.shell.core().logger(); }
};

TEST_F(Miscellaneous, ANewLogFolderIsMadeWithItsKindsAndEveryOpenLogGetsOneDateLine)
{
    struct folder_case {
        const char* name;
        bool logging_before;
    };
    // With logging on, just the folder changes; with logging off, the same OK changes the folder
    // and switches logging on. Both have to end in the same state.
    for (const folder_case c : {folder_case{"logging stays on", true}, folder_case{"logging goes on too", false}}) {
        SCOPED_TRACE(c.name);
        const std::wstring old_folder = data.path() + L"old " + utf8_to_utf16(c.name);
        env.shell.live.LogfileDirectory = utf16_to_utf8(old_folder);
        env.shell.live.Logging = c.logging_before;
        logger().set_folder(utf16_to_utf8(data.path()));
        // The logger is set by hand to agree with the Logging setting above.
        logger().set_enabled(c.logging_before);
        scripted_peer peer;
        // Joining before the sheet opens gives a channel whose log is affected by the folder
        // change.
        session* s = join_tea(env.shell.core(), peer);
        ASSERT_NE(s, nullptr) << peer.failure();
        chat_target* tea = s->find_target("#tea");

        // Neither "new ..." nor the "logs" below it exists, so more than one level has to be
        // created.
        const std::wstring folder = data.path() + L"new " + utf8_to_utf16(c.name) + L"\\logs";
        open();
        const HWND misc = page(misc_page);
        EXPECT_EQ(item_text(misc, IDC_MISC_LOG_FOLDER), old_folder);
        type_text(misc, IDC_MISC_LOG_FOLDER, folder.c_str());
        // A click toggles the box, so it is made only where logging was off; both cases then apply
        // with it ticked.
        if (!c.logging_before) click(misc, IDC_MISC_LOGGING);
        press(PSBTN_OK);
        EXPECT_TRUE(env.boxes.empty());

        EXPECT_EQ(env.shell.live.LogfileDirectory, utf16_to_utf8(folder));
        EXPECT_TRUE(env.shell.live.Logging);
        EXPECT_TRUE(logger().enabled());
        EXPECT_TRUE(is_folder(folder + L"\\channels"));
        EXPECT_TRUE(is_folder(folder + L"\\users"));
        const std::wstring log = logger().log_path(*tea);
        // rfind with position 0 tests whether the path starts with the new folder.
        EXPECT_EQ(log.rfind(folder, 0), 0u);
        // As the idle pass after the dialog hands the line to the writer, which writes it.
        EXPECT_TRUE(logger().wait_written(static_cast<std::uint32_t>(test_support::patience.count())));
        // None would mean that the new log was begun without its date; two would mean that the
        // folder change and the switching on each wrote one.
        EXPECT_EQ(lines_in(log), 1u);
        // The peer ends with this round of the loop, so the session is closed before it. `tea`
        // must not be used after this.
        close_sessions(env.shell.core());
        sheet.reset();
    }
}

TEST_F(Miscellaneous, AnEmptyFolderBecomesTheDefaultAndAnUnusableOneIsRefused)
{
    open();
    const HWND misc = page(misc_page);
    type_text(misc, IDC_MISC_LOG_FOLDER, L"");
    press(PSBTN_APPLYNOW);
    EXPECT_EQ(env.shell.live.LogfileDirectory, env.shell.log_folder_default);
    // The default goes into the settings while the field itself stays empty.
    EXPECT_EQ(item_text(misc, IDC_MISC_LOG_FOLDER), L"");
    EXPECT_TRUE(is_folder(utf8_to_utf16(env.shell.log_folder_default) + L"\\channels"));

    const std::wstring in_the_way = data.path() + L"a file";
    // The temporary stream is closed at the end of the statement, so the file exists before a path
    // below it is tried.
    std::ofstream(in_the_way.c_str()) << "x";
    // "C:logs" has a drive but no root, so it depends on that drive's current folder like the two
    // relative ones. The fourth path runs through an ordinary file, and the last holds a character
    // that Windows does not allow in names.
    const std::wstring refused[] = {L"logs", L"relative\\logs", L"C:logs", in_the_way + L"\\logs",
                                    data.path() + L"bad<name"};
    for (const std::wstring& folder : refused) {
        SCOPED_TRACE(utf16_to_utf8(folder));
        env.boxes.clear();
        env.shell.saves.clear();
        type_text(misc, IDC_MISC_LOG_FOLDER, folder.c_str());
        press(PSBTN_APPLYNOW);
        expect_refused(misc, IDC_MISC_LOG_FOLDER, L"Chat logs cannot be kept in this folder.");
        // The default applied at the start stays in force through all the refusals.
        EXPECT_EQ(env.shell.live.LogfileDirectory, env.shell.log_folder_default);
    }
}

TEST_F(Miscellaneous, ATypedFolderIsMadeOnlyWhenApplied)
{
    const std::wstring folder = data.path() + L"new\\deeper\\logs";
    // Cancel has to come first: OK creates the folders, after which the check that "new" does not
    // exist would fail.
    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply ? "OK" : "Cancel");
        open();
        const HWND misc = page(misc_page);
        type_text(misc, IDC_MISC_LOG_FOLDER, folder.c_str());
        sheet->SetActivePage(0);  // leaving the page checks what was typed
        EXPECT_TRUE(env.boxes.empty());
        // The check on leaving the page may judge the path but must not create any part of it.
        EXPECT_FALSE(is_folder(data.path() + L"new"));
        press(apply ? PSBTN_OK : PSBTN_CANCEL);
        EXPECT_EQ(is_folder(folder + L"\\channels"), apply);
        EXPECT_EQ(is_folder(data.path() + L"new"), apply);
        EXPECT_EQ(logger().folder() == utf16_to_utf8(folder), apply);
        sheet.reset();
    }
}

TEST_F(Miscellaneous, AFolderInForceThatBecameUnusableDoesNotLockThePage)
{
    const std::wstring in_the_way = data.path() + L"a file";
    std::ofstream(in_the_way.c_str()) << "x";
    // Set directly in the live settings, so the page opens with a folder it would refuse if it
    // were typed.
    env.shell.live.LogfileDirectory = utf16_to_utf8(in_the_way + L"\\logs");
    open();
    const HWND misc = page(misc_page);
    // The folder field is not touched, so its state must not block a change to another field.
    type_text(misc, IDC_MISC_QUIT_MESSAGE, L"bye");
    press(PSBTN_APPLYNOW);
    EXPECT_TRUE(env.boxes.empty());
    EXPECT_EQ(env.shell.live.OwnQuitMessage, "bye");
}

TEST_F(Miscellaneous, FloodPreventionAndItsDelayReachTheSessionsAndTheTimer)
{
    open();
    const HWND misc = page(misc_page);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(misc, IDC_MISC_FLOOD_DELAY)));
    click(misc, IDC_MISC_FLOOD_PREVENTION);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(misc, IDC_MISC_FLOOD_DELAY)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(misc, IDC_MISC_FLOOD_DELAY_LABEL)));
    press(PSBTN_APPLYNOW);
    EXPECT_FALSE(env.shell.live.FloodPrevention);
    EXPECT_FALSE(env.shell.core().sessions().flood_prevention());
    // The timer is updated once per Apply: the second one changes both the flag and the delay, and
    // the count goes from 1 to 2.
    EXPECT_EQ(env.shell.flood_timer_updates, 1);

    click(misc, IDC_MISC_FLOOD_PREVENTION);
    type_text(misc, IDC_MISC_FLOOD_DELAY, L"200");
    // The delay reaches the sheet's working copy while typing, and the live settings with Apply.
    EXPECT_EQ(sheet->working_copy().FloodPreventionDelay, 200);
    press(PSBTN_APPLYNOW);
    EXPECT_TRUE(env.shell.core().sessions().flood_prevention());
    EXPECT_EQ(env.shell.live.FloodPreventionDelay, 200);
    EXPECT_EQ(env.shell.flood_timer_updates, 2);
}

TEST_F(Miscellaneous, TheDelayAndTheQuitMessageAreCheckedBeforeAnythingApplies)
{
    struct typed_case {
        int id;
        std::wstring text;
        const wchar_t* message;   // null: accepted
    };
    // Text that is not a number and a negative number get one message, a number too large another.
    // 2147483647 is the largest signed 32-bit value, and one more is refused. The quit message is
    // tried at its limit of 256 characters and one beyond it.
    const typed_case cases[] = {
        {IDC_MISC_FLOOD_DELAY, L"abc", L"Please enter a positive integer."},
        {IDC_MISC_FLOOD_DELAY, L"-5", L"Please enter a positive integer."},
        {IDC_MISC_FLOOD_DELAY, L" 750 ", nullptr},
        {IDC_MISC_FLOOD_DELAY, L"2147483647", nullptr},
        {IDC_MISC_FLOOD_DELAY, L"2147483648", L"Please enter an integer between 0 and 2147483647."},
        {IDC_MISC_QUIT_MESSAGE, std::wstring(256, L'q'), nullptr},
        {IDC_MISC_QUIT_MESSAGE, std::wstring(257, L'q'), L"Please enter no more than 256 characters."},
    };
    for (const typed_case& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(c.text.substr(0, 20)));
        env.boxes.clear();
        env.shell.saves.clear();
        // Taken anew for each case, because an accepted case changes the live settings for those
        // after it.
        const settings before = env.shell.live;
        open();
        const HWND misc = page(misc_page);
        type_text(misc, c.id, c.text.c_str());
        press(PSBTN_APPLYNOW);
        if (c.message) {
            expect_refused(misc, c.id, c.message);
            EXPECT_EQ(env.shell.live, before);
            // What the exchange refuses does not reach the copy as a delay either.
            EXPECT_EQ(sheet->working_copy().FloodPreventionDelay, before.FloodPreventionDelay);
        } else {
            EXPECT_TRUE(env.boxes.empty());
            EXPECT_EQ(env.shell.saves.size(), 1u) << "this page alone: the Themes page saves no settings";
        }
        // The refused text goes away with the sheet, so the next case starts from the live
        // settings.
        sheet.reset();
    }
    // The accepted 256 characters are still in use after the refusal of 257 that followed them.
    EXPECT_EQ(own_quit_message, std::string(256, 'q'));
}

TEST_F(Miscellaneous, TimeStampsAreStoredAsTypedAndShownWithALineBreak)
{
    open();
    const HWND misc = page(misc_page);
    // Time stamps start out switched off, so their format cannot be edited until the box is
    // ticked.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(misc, IDC_MISC_TIMESTAMP_FORMAT)));
    click(misc, IDC_MISC_DISPLAY_TIMESTAMPS);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(misc, IDC_MISC_TIMESTAMP_FORMAT)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(misc, IDC_MISC_TIMESTAMP_LABEL)));
    type_text(misc, IDC_MISC_TIMESTAMP_FORMAT, L"%H%:%M%\\n");
    type_text(misc, IDC_MISC_QUIT_MESSAGE, L"Bye\\n");
    press(PSBTN_OK);
    EXPECT_TRUE(env.shell.live.DisplayTimestamps);
    EXPECT_EQ(env.shell.live.TimestampFormat, "%H%:%M%\\n");
    EXPECT_TRUE(message_display.display_timestamps);
    // The typed backslash and n became a real line feed here, while the setting above and the quit
    // message below keep the two characters.
    EXPECT_EQ(message_display.timestamp_format, "%H%:%M%\n");
    EXPECT_EQ(own_quit_message, "Bye\\n") << "the quit message goes out as stored";
}

TEST_F(Miscellaneous, TheFolderButtonsOpenTheFoldersInForceAndPickANewOne)
{
    std::vector<std::wstring> opened;
    std::vector<std::wstring> titles;
    // Captured by reference in the picker hook, so changing it later changes the next answer; no
    // value means cancelled.
    std::optional<std::wstring> chosen = data.path() + L"chosen";
    // Starting from the current hooks leaves those not replaced below as they were.
    fw::ui_hooks hooks = fw::current_ui_hooks();
    hooks.shell_execute = [&](HWND, const wchar_t* verb, const wchar_t* file, const wchar_t*, const wchar_t*,
                              int show) {
        opened.push_back(std::wstring(verb) + L" " + file + L" " + std::to_wstring(show));
        // ShellExecute reports success with a value above 32, so 42 tells the page that the folder
        // opened.
        return reinterpret_cast<HINSTANCE>(42);
    };
    hooks.browse_folder = [&](HWND, const wchar_t* title) {
        titles.emplace_back(title);
        return chosen;
    };
    // Puts the previous hooks back when the test leaves this scope.
    const fw::scoped_ui_hooks scoped(hooks);

    open();
    const HWND misc = page(misc_page);
    const std::wstring in_force = data.path() + L"in force";
    type_text(misc, IDC_MISC_LOG_FOLDER, in_force.c_str());
    press(PSBTN_APPLYNOW);
    // Differs from the applied folder, so the paths opened next show which of the two the buttons
    // use.
    type_text(misc, IDC_MISC_LOG_FOLDER, L"typed, not applied");
    click(misc, IDC_MISC_OPEN_CHANNEL_LOGS);
    click(misc, IDC_MISC_OPEN_USER_LOGS);
    ASSERT_EQ(opened.size(), 2u);
    const std::wstring shown = L" " + std::to_wstring(SW_SHOWNORMAL);
    // The hook recorded the verb, the path and the show command, here "open", the channels folder
    // with its closing backslash, and SW_SHOWNORMAL.
    EXPECT_EQ(opened[0], L"open " + in_force + L"\\channels\\" + shown);
    EXPECT_EQ(opened[1], L"open " + in_force + L"\\users\\" + shown);

    click(misc, IDC_MISC_BROWSE_LOG_FOLDER);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], L"Log folder:");
    EXPECT_EQ(item_text(misc, IDC_MISC_LOG_FOLDER), *chosen);
    EXPECT_TRUE(apply_enabled());

    chosen.reset();   // the picker cancelled
    click(misc, IDC_MISC_BROWSE_LOG_FOLDER);
    // A cancelled picker leaves the earlier choice in the field and does not empty it.
    EXPECT_EQ(item_text(misc, IDC_MISC_LOG_FOLDER), data.path() + L"chosen");
}

}  // namespace
