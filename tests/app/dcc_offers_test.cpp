// What the application does with the DCC offers the model recognises: a prompt
// for each, within bounds a peer cannot push past.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "app/quillmere_doc.h"
#include "app/quillmere_view.h"
#include "irc/session.h"
#include "res/dialogs_ids.h"
#include "support/scripted_peer.h"

namespace {

using namespace app_test;
using test_support::scripted_peer;

// Recognises a prompt by a control it holds, not by title or class: any visible top-level window
// of the calling thread with an IDC_IGNORE_USER child counts, so call it on the thread that runs
// the app.
std::vector<HWND> open_prompts()
{
    std::vector<HWND> found;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM list) {
            if (GetDlgItem(window, IDC_IGNORE_USER) && IsWindowVisible(window))
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            // TRUE keeps the enumeration going; FALSE would end it at the first window.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string offer_line(const std::string& sender)
{
    return ":" + sender + " PRIVMSG Ann :\x01" "DCC SEND notes.txt 2130706433 5000 3\x01";
}

TEST(DccOffers, EveryOfferOpensAPromptUpToOnePerSenderAndFiveInAll)
{
    scoped_profile profile;
    test_app app;
    ASSERT_TRUE(app.start());
    scripted_peer peer;
    peer.expect("USER").send_line(":irc.test 001 Ann :Welcome");
    // Seven offers from six senders: Eve's second adds no prompt, and the bound of five cuts one
    // of the remaining six.
    for (const char* sender : {"Eve!e@h", "Eve!e@h", "Bob!b@h", "Cat!c@h", "Dan!d@h", "Fay!f@h", "Gus!g@h"})
        peer.send_line(offer_line(sender));
    peer.send_line(":irc.test PONG irc.test :done");
    peer.start();
    session* s = connect_to(app, peer.port());
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(pump_until(app, [&] { return peer.done(); })) << peer.failure();
    // The condition is never true, so this pumps for the full 300 ms and a surplus prompt has time
    // to show before the count.
    pump_until(app, [] { return false; }, std::chrono::milliseconds(300));

    const std::vector<HWND> prompts = open_prompts();
    EXPECT_EQ(prompts.size(), 5u);
    for (const HWND prompt : prompts) EXPECT_EQ(GetWindow(prompt, GW_OWNER), nullptr);
    for (const HWND prompt : prompts) DestroyWindow(prompt);
    app.end();
}

TEST(DccOffers, APromptLeavesTheKeyboardWithTheWindowTheUserTypesIn)
{
    scoped_profile profile;
    test_app app;
    ASSERT_TRUE(app.start());
    scripted_peer peer;
    // The offer waits for TYPING, so it cannot come before the focus is set. The PONG shows that
    // the client has read past the offer once the script is done.
    peer.expect("USER")
        .send_line(":irc.test 001 Ann :Welcome")
        .send_line(":Ann!a@h JOIN #chat")
        .expect("TYPING")
        .send_line(offer_line("Eve!e@h"))
        .send_line("PING :sync")
        .expect("PONG :sync");
    peer.start();
    session* s = connect_to(app, peer.port());
    ASSERT_NE(s, nullptr);
    // The channel the server put the user in: its window shown, where the user types.
    CQuillmereView* view = nullptr;
    ASSERT_TRUE(pump_until(app, [&] {
        const chat_target* channel = s->find_target("#chat");
        const CQuillmereDoc* document = channel ? app.FindDocument(*channel) : nullptr;
        view = document ? dynamic_cast<CQuillmereView*>(document->GetFirstView()) : nullptr;
        return view && view->IsWindowVisible();
    })) << peer.failure();
    const HWND input = view->input.GetSafeHwnd();
    SetForegroundWindow(app.m_pMainWnd->GetSafeHwnd());
    ::SetFocus(input);
    // Without the focus here at the start, the comparison after the prompt would prove nothing.
    ASSERT_EQ(GetFocus(), input);
    const HWND active = GetActiveWindow();

    irc_message typing(static_cast<std::uint32_t>(s->next_message_id()), message_origin::local);
    typing.command = "TYPING";
    s->send(typing);
    ASSERT_TRUE(pump_until(app, [&] { return peer.done(); })) << peer.failure();
    const std::vector<HWND> prompts = open_prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(GetFocus(), input);
    EXPECT_EQ(GetActiveWindow(), active);
    // Topmost lets the prompt be seen although it is not activated.
    EXPECT_NE(GetWindowLongW(prompts.front(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    for (const HWND prompt : prompts) DestroyWindow(prompt);
    app.end();
}

}  // namespace
