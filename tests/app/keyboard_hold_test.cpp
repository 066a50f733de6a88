// The network closes the window the user types in, then opens, shows or
// prompts: whatever it does, what the user goes on typing reaches no
// conversation until the user picks a window, and is shown as not sent in the
// window in front, which has the keyboard.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/chat_window_fixture.h"
#include "app/keyboard_hold.h"
#include "app/main_frame.h"
#include "app/tab_bar.h"
#include "foundation/net/buffer.h"
#include "foundation/text_conversion.h"
#include "irc/session_manager.h"
#include "support/scripted_peer.h"

namespace {

using namespace app_test;

// hold_case_name() uses these values as indices into its name table, so the order here and there
// must match, and hold_cases() lists each value by hand.
enum class closing { kick, forced_part, gives_up, error };
enum class then { new_sender, forced_join, server_notice, dcc_offer, nick_prompt };

// One run of the parameterised test: how the typed-in window goes, then what the network does
// next.
struct hold_case {
    closing first;
    then second;
};

// The TEST_F tests share this fixture but run without a parameter, so GetParam() may be called
// only from the TEST_P body: gtest aborts when there is none.
class KeyboardHold : public ChatWindows, public testing::WithParamInterface<hold_case> {
protected:
    // A second connection, for what the network does once the first has gone.
    session& second_session()
    {
        // Connects on the first call and returns the same session afterwards. Tests that never
        // call it leave second_ null, which sent_lines() checks.
        if (second_) return *second_;
        // The PING follows the welcome, so the PONG shows that the client has read past the
        // welcome.
        second_peer_.expect("USER").send_line(":irc.test 001 Ann :Welcome").send_line("PING :sync").expect("PONG");
        second_peer_.start();
        second_ = connect_to(app, second_peer_.port());
        // ASSERT_* returns without a value, so a function that returns a reference has to use
        // EXPECT_*.
        EXPECT_NE(second_, nullptr);
        EXPECT_TRUE(pump_until(app, [&] { return second_peer_.done(); })) << second_peer_.failure();
        return *second_;
    }

    // The lines arrive on that session in the next network pass.
    void arrive_on(session& to, std::vector<std::string> lines)
    {
        // The session is captured by reference and must outlive the pass; the lines are copied in.
        app.network_pass = [this, &to, lines]() mutable {
            ++passes;
            // The exchange empties the captured lines before the first one is handled, so a
            // further or nested pass delivers nothing twice. It is also why the lambda is mutable.
            for (const std::string& line : std::exchange(lines, {})) {
                buffer bytes(line + "\r\n");
                to.received(to.server_connection(), &bytes);
            }
            return false;
        };
    }

    std::vector<std::string> sent_lines()
    {
        std::vector<std::string> lines = peer.received_lines();
        if (second_) {
            const std::vector<std::string> more = second_peer_.received_lines();
            lines.insert(lines.end(), more.begin(), more.end());
        }
        // Lines still waiting in a send queue count as sent too; otherwise one that had not yet
        // reached a peer would slip past the checks.
        for (const auto& each : app.core().sessions().sessions())
            for (const irc_message& queued : each->send_queue()) lines.push_back(queued.serialize());
        return lines;
    }

    // Every line of every conversation that holds the text.
    std::vector<std::string> shown_with(const std::string& text)
    {
        // A text held by two conversations is listed twice, so comparing the result with a single
        // entry also proves that it was shown only once.
        std::vector<std::string> shown;
        for (const auto& held : app.core().sessions().sessions()) {
            std::vector<chat_target*> targets;
            held->collect_targets(targets);
            for (const chat_target* target : targets)
                for (const irc_message& line : target->history())
                    if (line.text.find(text) != std::string::npos) shown.push_back(line.text);
        }
        return shown;
    }

    // The chat view whose form or line has the keyboard.
    CQuillmereView* view_with_keyboard() const
    {
        // Climbs from the focused window through its parents, so focus on the form and focus in
        // its input line both find the view. A handle without a permanent MFC object gives null,
        // the cast keeps it null, and the climb goes on.
        for (HWND window = GetFocus(); window; window = GetParent(window))
            if (auto* view = dynamic_cast<CQuillmereView*>(CWnd::FromHandlePermanent(window))) return view;
        return nullptr;
    }

private:
    test_support::scripted_peer second_peer_;
    session* second_ = nullptr;
};

TEST_P(KeyboardHold, WhatIsTypedNextReachesNoConversationAndIsShownInTheWindowInFront)
{
    const auto [first, second] = GetParam();
    chat_target& typed_in = join("#k6");
    join("#other");
    type_in(typed_in);
    // No Enter follows, so the window closes on a half-typed line. The not-sent text expected
    // below holds only what is typed after the closing.
    type_keys(L"secret six");

    // Giving up and ERROR end the first session, so the second event needs another connection.
    // After a kick or a part the first session is still there to carry it.
    const bool session_goes = first == closing::gives_up || first == closing::error;
    session& network = session_goes ? second_session() : *s;
    // Puts the keyboard back in #k6, in case opening the second session moved it.
    type_in(typed_in);
    switch (first) {
    case closing::kick: arrive({":op!o@h KICK #k6 Ann :out"}); break;
    case closing::forced_part: arrive({":Ann!a@h PART #k6"}); break;
    // Nothing arrives in this case; the call to closed() below does the closing.
    case closing::gives_up: break;
    case closing::error: arrive({"ERROR :Closing link: Ann (Bye)"}); break;
    }
    turn();
    if (session_goes) {
        // Reconnecting is turned off before closed() is called, so that the loss of the connection
        // is final.
        app.core().sessions().set_reconnect_enabled(false);
        s->closed(s->server_connection());
    }
    // With #k6 still open, the keys typed below could rightly go there and the checks would mean
    // nothing.
    ASSERT_EQ(s->find_target("#k6"), nullptr);

    switch (second) {
    case then::new_sender: arrive_on(network, {":carol!c@h PRIVMSG Ann :hi"}); break;
    case then::forced_join: arrive_on(network, {":Ann!a@h JOIN #three"}); break;
    case then::server_notice: arrive_on(network, {":irc.test NOTICE Ann :maintenance soon"}); break;
    case then::dcc_offer:
        // The literal is split after \x01 because a hex escape takes in every hex digit that
        // follows, and the D and C of DCC are hex digits.
        arrive_on(network, {":dave!d@h PRIVMSG Ann :\x01" "DCC SEND notes.txt 2130706433 5000 3\x01"});
        break;
    // The prompt is called directly instead of through an arriving line. What it writes to its
    // three output arguments is not checked.
    case then::nick_prompt: {
        std::string nick;
        bool give_up = false;
        bool deferred = false;
        app.nickname_rejected(network, nick, give_up, deferred);
        break;
    }
    }
    // arrive_on() only sets up the pass, so the event loop has to turn before the typing starts.
    for (int turns = 0; turns < 6; ++turns) turn();

    type_keys(L"def");
    press_enter();
    // The condition is never true, so this pumps for the full 300 ms and gives a wrongly sent line
    // time to reach a peer.
    pump_until(app, [] { return false; }, std::chrono::milliseconds(300));
    for (const std::string& line : sent_lines()) {
        EXPECT_EQ(line.find("def"), std::string::npos) << line;
        // Catches a line that lost its first key to something else: "PRIVMSG #other :ef" has no
        // "def" in it but ends with " :ef", and a bare "ef" would be a raw line.
        EXPECT_FALSE(line.ends_with(" :ef") || line == "ef") << line;
    }
    // The window in front has the keyboard, on its form, and shows the line.
    CQuillmereView* keeper = view_with_keyboard();
    ASSERT_NE(keeper, nullptr) << "the keyboard went out of the chat windows";
    // view_with_keyboard() also accepts focus in the input line, so this check is what tells the
    // form from the line.
    EXPECT_EQ(GetFocus(), keeper->GetSafeHwnd()) << "the keyboard is in a line";
    EXPECT_EQ(keeper->GetParentFrame(), main_frame().MDIGetActive()) << "the window in front has the keyboard";
    ASSERT_NE(keeper->GetTarget(), nullptr);
    const std::string not_sent = "#k6 closed while you were typing in it; not sent: def";
    EXPECT_EQ(shown_with("def"), std::vector<std::string>{not_sent}) << "shown once, nowhere sent";
    const auto& seen = keeper->GetTarget()->history();
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const irc_message& m) { return m.text == not_sent; }));

    // A click in the line of the window in front gives it the keyboard.
    SendMessageW(keeper->input.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(GetFocus(), keeper->input.GetSafeHwnd());
    type_keys(L"x");
    // The exact match shows that neither the draft nor the held text was put into this line.
    EXPECT_EQ(keeper->GetInputText(), "x");
}

// The hold ends where the user picks, and only there: the window picked has
// the keyboard in its line, and what was typed meanwhile without Enter is
// shown there as not sent. Keys that type or edit go on being held.
TEST_F(KeyboardHold, ItEndsWhereTheUserPicksAndKeysThatTypeOrEditKeepIt)
{
    struct input {
        const char* what;
        std::function<void()> give;
        bool picks;
    };
    chat_target& other = join("#other");
    // Clicks the middle of the target's tab. The tab is looked up at each click, because windows
    // open and close from round to round.
    const auto click_tab = [&](const chat_target& target) {
        CTabBar& tabs = dynamic_cast<CMainFrame&>(main_frame()).tab_bar;
        RECT tab{};
        tabs.tab_control().GetItemRect(tabs.find_tab(&target), &tab);
        const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
        user_input(tabs.tab_control().GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        user_input(tabs.tab_control().GetSafeHwnd(), WM_LBUTTONUP, 0, at);
    };
    // The lambdas run during the hold, so GetFocus() is read at that moment and not when the table
    // is built.
    const std::vector<input> inputs = {
        {"a letter", [&] { user_input(GetFocus(), WM_KEYDOWN, 'Q', 1); }, false},
        {"Ctrl+V", [&] { const keys_held control({VK_CONTROL}); user_input(GetFocus(), WM_KEYDOWN, 'V', 1); }, false},
        {"AltGr+Q",
         [&] {
             // Windows reports AltGr as Ctrl and Alt held together, so this is typing even though
             // Ctrl is down.
             const keys_held alt_gr({VK_CONTROL, VK_MENU});
             user_input(GetFocus(), WM_KEYDOWN, 'Q', 1);
         },
         false},
        {"Tab", [&] { user_input(GetFocus(), WM_KEYDOWN, VK_TAB, 1); }, false},
        {"a click on the tab of the window in front", [&] { click_tab(other); }, true},
        {"a click on another window's tab", [&] { click_tab(*s->get_server_target(false)); }, true},
        {"Ctrl+F6", [&] { const keys_held control({VK_CONTROL}); user_input(GetFocus(), WM_KEYDOWN, VK_F6, 1); }, true},
    };
    int round = 0;
    for (const input& each : inputs) {
        SCOPED_TRACE(each.what);
        // A new name each round, #k0 to #k6, keeps the not-sent lines of earlier rounds from
        // matching this one's search.
        const std::string name = "#k" + std::to_string(round++);
        type_in(join(name));
        serve(":op!o@h KICK " + name + " Ann :out");
        pump();
        ASSERT_TRUE(keyboard_hold::held());
        type_keys(L"abc");
        each.give();
        pump();
        EXPECT_EQ(keyboard_hold::held(), !each.picks);
        if (!each.picks) {
            CQuillmereView* keeper = view_with_keyboard();
            ASSERT_NE(keeper, nullptr);
            EXPECT_EQ(GetFocus(), keeper->GetSafeHwnd());
            press_enter();
            // The search is for part of a line, so anything the input itself added after abc does
            // not matter here.
            EXPECT_EQ(shown_with(name + " closed while you were typing in it; not sent: abc").size(), 1u);
            // The test's own pick ends it.
            keeper->input.SetFocus();
            continue;
        }
        CQuillmereView* picked = view_with_keyboard();
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(GetFocus(), picked->input.GetSafeHwnd());
        EXPECT_EQ(picked->GetParentFrame(), main_frame().MDIGetActive());
        // No Enter was pressed in this branch: ending the hold is what shows the text. The
        // comparison is exact, so the line holds abc and nothing more.
        const auto& seen = picked->GetTarget()->history();
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const irc_message& m) {
            return m.text == name + " closed while you were typing in it; not sent: abc";
        }));
    }
}

// A line typed while held is shown as it would have been sent: without the
// password it gives.
TEST_F(KeyboardHold, APasswordTypedWhileHeldIsShownHidden)
{
    type_in(join("#k"));
    serve(":op!o@h KICK #k Ann :out");
    pump();
    ASSERT_TRUE(keyboard_hold::held());
    type_keys(L"/msg NickServ IDENTIFY hunter2");
    press_enter();
    EXPECT_TRUE(shown_with("hunter2").empty());
    // The command and the service's name stay readable and only the password is masked, here with
    // eight asterisks for seven characters.
    EXPECT_EQ(shown_with("not sent: /msg NickServ IDENTIFY ********").size(), 1u);
}

std::vector<hold_case> hold_cases()
{
    std::vector<hold_case> cases;
    // Pairs each of the four closings with each of the five events, 20 cases in all.
    for (const closing first : {closing::kick, closing::forced_part, closing::gives_up, closing::error})
        for (const then second :
             {then::new_sender, then::forced_join, then::server_notice, then::dcc_offer, then::nick_prompt})
            cases.push_back({first, second});
    return cases;
}

// gtest needs unique names made of letters, digits and underscores. For example, error with
// dcc_offer has index 3 in both tables and gives "ErrorThenDccOffer".
std::string hold_case_name(const testing::TestParamInfo<hold_case>& info)
{
    static const char* const firsts[] = {"Kick", "ForcedPart", "GiveUp", "Error"};
    static const char* const seconds[] = {"NewSender", "ForcedJoin", "ServerNotice", "DccOffer", "NickPrompt"};
    return std::string(firsts[static_cast<int>(info.param.first)]) + "Then" +
           seconds[static_cast<int>(info.param.second)];
}

INSTANTIATE_TEST_SUITE_P(Then, KeyboardHold, testing::ValuesIn(hold_cases()), hold_case_name);

}  // namespace
