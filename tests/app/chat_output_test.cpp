// The chat view's output on real windows: messages as paragraphs, the
// scroll-back limit, the idle pass's batch, scrolling to a message, and the
// attention a window out of sight draws (icon, frame flashing).

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/chat_window_fixture.h"
#include "app/icon_flash_timer.h"
#include "app/message_counter.h"
#include "app/output_batch.h"
#include "framework/standard_ids.h"
#include "irc/session_manager.h"
#include "vellix/vellix.h"

namespace {

using namespace app_test;

// Global because flash_window is a plain function pointer and its replacement cannot capture
// anything. SetUp empties the vector, so a test sees no records left by an earlier one.
std::vector<FLASHWINFO> flashes;
BOOL WINAPI record_flash(PFLASHWINFO info)
{
    // Copies the whole record while the caller's pointer is still good, so a test can check each
    // field after the call has returned.
    flashes.push_back(*info);
    return TRUE;
}

// Fixture that swaps the view's flash call for the recorder above. The pointer is static and so
// shared by all views, which is why TearDown puts the real FlashWindowEx back: otherwise later
// tests in the same process would record too.
class ChatOutput : public ChatWindows {
protected:
    void SetUp() override
    {
        ChatWindows::SetUp();
        flashes.clear();
        CQuillmereView::flash_window = &record_flash;
    }
    void TearDown() override { CQuillmereView::flash_window = ::FlashWindowEx; }

    std::size_t paragraphs(const chat_target& target) const
    {
        return static_cast<std::size_t>(view_of(target)->output.SendMessage(VXM_GETPARAGRAPHCOUNT));
    }
    void say(const std::string& to, int number)
    {
        char text[16];
        std::snprintf(text, sizeof text, "line %04d", number);
        serve(":bob!b@h PRIVMSG " + to + " :" + text);
    }
    std::wstring output_text(const chat_target& target) const
    {
        return copied_text(view_of(target)->output.GetSafeHwnd());
    }
    // The user looks at this window: it is the active one and its target the last activated.
    void look_at(chat_target& target)
    {
        main_frame().MDIActivate(frame_of(target)->GetSafeHwnd());
        CQuillmereView::SetActiveView(view_of(target));
        s->manager().set_last_activated(&target);
    }
    HICON small_icon(const chat_target& target) const
    {
        return reinterpret_cast<HICON>(frame_of(target)->SendMessage(WM_GETICON, ICON_SMALL));
    }
};

TEST_F(ChatOutput, TheOutputKeepsTheScrollBackLimitAndALowerLimitTrimsWithTheNextMessage)
{
    app.core().set_option_value(1000);
    chat_target& channel = join("#t");
    // The 1001 messages, 0000 to 1000, are one more than the limit, so even without the lines from
    // joining the first of them has to go.
    for (int i = 0; i < 1001; ++i) say("#t", i);
    EXPECT_EQ(paragraphs(channel), 1000u);
    const std::wstring text = output_text(channel);
    EXPECT_EQ(text.find(L"line 0000"), std::wstring::npos);
    EXPECT_NE(text.find(L"<bob> line 1000"), std::wstring::npos);

    app.core().set_option_value(10);
    EXPECT_EQ(paragraphs(channel), 1000u) << "until the next message";
    say("#t", 1001);
    EXPECT_EQ(paragraphs(channel), 10u);

    // A limit of zero does not empty the output: the message that was just added stays, so the
    // user still sees the newest line.
    app.core().set_option_value(0);
    say("#t", 1002);
    EXPECT_EQ(paragraphs(channel), 1u);
    EXPECT_NE(output_text(channel).find(L"line 1002"), std::wstring::npos);
}

TEST_F(ChatOutput, AnIdlePassIsShownAsOneBatchInOrderAndShowMessageScrollsToOneOfIt)
{
    app.core().set_option_value(300);
    chat_target& channel = join("#t");
    look_at(channel);
    // Joining has already left at least one paragraph. With the limit at 300, the 300 messages of
    // the batch therefore have to push something out, which makes the removal count below
    // meaningful.
    const std::size_t before = paragraphs(channel);
    ASSERT_GE(before, 1u);

    message_counter removals(view_of(channel)->output.GetSafeHwnd(), VXM_REMOVEPARAGRAPHS);
    app.output_batch.begin_pass();
    for (int i = 0; i < 300; ++i) say("#t", i);
    EXPECT_EQ(paragraphs(channel), before) << "nothing reaches the output inside a pass";
    EXPECT_EQ(view_of(channel)->waiting_paragraphs(), 300u);
    app.output_batch.end_pass(GetTickCount64());
    EXPECT_EQ(paragraphs(channel), 300u);
    // Trimming is done once for the batch. Trimming per message would send a removal for each line
    // that goes over the limit.
    EXPECT_EQ(removals.count(), 1);

    const std::wstring text = output_text(channel);
    std::size_t at = 0;
    for (int i = 0; i < 300; i += 37) {
        wchar_t line[16];
        swprintf(line, 16, L"line %04d", i);
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::wstring::npos) << i;
        at = found;
    }

    const HWND output = view_of(channel)->output.GetSafeHwnd();
    SCROLLINFO bottom{sizeof bottom, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(output, SB_VERT, &bottom);
    ASSERT_GT(bottom.nPos, 0) << "the window is too small to scroll";
    const irc_message& middle = channel.history()[channel.history().size() - 150];
    ASSERT_NE(middle.text.find("line 0150"), std::string::npos);
    channel.show_message(const_cast<irc_message&>(middle));
    SCROLLINFO shown{sizeof shown, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(output, SB_VERT, &shown);
    EXPECT_GT(shown.nPos, 0);
    // The message from the middle must end up strictly between the top and the bottom. A view that
    // had not moved would still be at the bottom position.
    EXPECT_LT(shown.nPos, bottom.nPos);
}

TEST_F(ChatOutput, ABatchOfMoreThanTheOutputKeepsFormatsOnlyTheKeptTailAndAppendsItInOneMessage)
{
    app.core().set_option_value(10);
    chat_target& channel = join("#t");
    look_at(channel);
    std::uint64_t now = GetTickCount64();
    for (const encoding_mode encoding : {1, 0}) {
        app.GetWindowSettings(channel).encoding = option<encoding_mode>(encoding);
        document_of(channel)->UpdateAllViews(nullptr, 0, update_hint::options_changed);
        // Gives each round its own numbers, 100 to 124 and then 0 to 24, so that text left by the
        // first round cannot satisfy the searches of the second.
        const int first = 100 * encoding;
        // Created after the options update, so messages sent while the output is rebuilt are not
        // counted as part of the batch.
        message_counter batches(view_of(channel)->output.GetSafeHwnd(), VXM_APPENDPARAGRAPHS);
        app.output_batch.begin_pass();
        for (int i = first; i < first + 25; ++i) say("#t", i);
        // The waiting list is held to the limit while it grows: of 25 messages the first 15 are
        // already dropped before the pass ends.
        EXPECT_EQ(view_of(channel)->waiting_paragraphs(), 10u);
        // The clock is moved on by a second for each round, so the second batch is not held back
        // for coming too soon after the first.
        app.output_batch.end_pass(now += 1000);
        EXPECT_EQ(batches.count(), 1) << "encoding " << encoding;
        EXPECT_EQ(batches.last_wparam(), 10u) << "the 15 that the limit trims are never laid out";
        EXPECT_EQ(paragraphs(channel), 10u);
        const std::wstring text = output_text(channel);
        wchar_t line[32];
        swprintf(line, 32, L"line %04d", first + 14);
        // The boundary of the kept tail: in the first round 0114 is the last line dropped and 0115
        // the first one kept, with 0124 at the end.
        EXPECT_EQ(text.find(line), std::wstring::npos) << "encoding " << encoding;
        swprintf(line, 32, L"line %04d", first + 15);
        EXPECT_NE(text.find(line), std::wstring::npos) << "encoding " << encoding;
        swprintf(line, 32, L"<bob> line %04d", first + 24);
        EXPECT_NE(text.find(line), std::wstring::npos) << "encoding " << encoding;
    }
    // The history obeys the same limit as the output, so a later rebuild has the same number of
    // lines to show.
    EXPECT_EQ(channel.history().size(), 10u);
}

TEST_F(ChatOutput, ABatchThatABusyNetworkPassShowsIsDrawnAtOnceAndOneOfAQuietPassWaitsForItsPaint)
{
    chat_target& channel = join("#t");
    look_at(channel);
    const HWND output = view_of(channel)->output.GetSafeHwnd();
    const HWND main = main_frame().GetSafeHwnd();
    // Paints whatever is still pending from creating the windows. After this a non-empty update
    // region can be put down to the batch.
    RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    ASSERT_FALSE(GetUpdateRect(output, nullptr, FALSE));

    int next = 1;
    bool busy = false;
    bool brings = true;
    // Stands in for the network: "brings" decides whether the pass delivers a message, and the
    // return value tells the idle loop whether the network is still busy.
    app.network_pass = [&] {
        if (brings) say("#t", next++);
        return busy;
    };
    app.OnIdle(0);  // the first batch is always due
    EXPECT_TRUE(GetUpdateRect(output, nullptr, FALSE)) << "the loop waits next, and the paint comes then";
    EXPECT_NE(output_text(channel).find(L"line 0001"), std::wstring::npos);
    RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);

    // The next pass follows a busy one before any paint could: a batch it
    // shows is drawn before it goes on. (A pass that brings nothing new shows
    // what waits, however soon after the last batch.)
    busy = true;
    app.OnIdle(0);
    brings = false;
    app.OnIdle(0);
    EXPECT_FALSE(GetUpdateRect(output, nullptr, FALSE));
    EXPECT_NE(output_text(channel).find(L"line 0002"), std::wstring::npos);
}

TEST_F(ChatOutput, WhatThePassThatRunsTheNetworkDryBroughtShowsWithTheLoopsNextMessageNotATimersTick)
{
    chat_target& channel = join("#t");
    look_at(channel);
    int next = 1;
    app.network_pass = [&] {
        say("#t", next++);
        return false;
    };
    app.OnIdle(0);  // the first batch is always shown at once
    app.OnIdle(0);  // the next, soon after, waits for a pass that brings nothing
    app.network_pass = [] { return false; };
    // What the loop takes next, the network timer's ticks aside.
    MSG message;
    for (int taken = 0; taken < 100 && (PeekMessageW(&message, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
                                        PeekMessageW(&message, nullptr, WM_TIMER + 1, 0xFFFF, PM_REMOVE));
         ++taken)
        DispatchMessageW(&message);
    EXPECT_NE(output_text(channel).find(L"line 0002"), std::wstring::npos);
    EXPECT_EQ(view_of(channel)->waiting_paragraphs(), 0u);
}

TEST_F(ChatOutput, AMessageInAQuietWindowShowsWhenItsPassEndsAndShowMessageFlushesAWaitingBatch)
{
    chat_target& channel = join("#t");
    look_at(channel);
    const std::size_t before = paragraphs(channel);
    app.output_batch.begin_pass();
    say("#t", 1);
    app.output_batch.end_pass(GetTickCount64());
    EXPECT_EQ(paragraphs(channel), before + 1);

    // Right after a flush the next pass's messages wait; showing one of them shows them all.
    app.output_batch.begin_pass();
    say("#t", 2);
    say("#t", 3);
    app.output_batch.end_pass(GetTickCount64());
    ASSERT_EQ(view_of(channel)->waiting_paragraphs(), 2u);
    channel.show_message(const_cast<irc_message&>(channel.history().back()));
    EXPECT_EQ(view_of(channel)->waiting_paragraphs(), 0u);
    EXPECT_EQ(paragraphs(channel), before + 3);
}

TEST_F(ChatOutput, HostileLinesEachBecomeOneParagraphInWideAndAnsiWindows)
{
    chat_target& channel = join("#t");
    // Bytes that are not valid UTF-8, a very long line, a link with nothing after its scheme,
    // formatting codes cut off by the end of the text, a lone code and an empty message. The
    // literal with \x03 is split because a hex escape takes all hex digits that follow: written
    // together, the 4 would become part of the escape.
    const std::string lines[] = {"bad \xff\xfe\xc3 bytes", std::string(60000, 'x'), "ends in http://",
                                 "codes at the end \x03" "4,\x02", "\x03", ""};
    for (const encoding_mode encoding : {1, 0}) {
        app.GetWindowSettings(channel).encoding = option<encoding_mode>(encoding);
        document_of(channel)->UpdateAllViews(nullptr, 0, update_hint::options_changed);
        // Counted after the rebuild in each round, since the second round's output already holds
        // the lines of the first.
        const std::size_t before = paragraphs(channel);
        for (const std::string& line : lines) serve(":bob!b@h PRIVMSG #t :" + line);
        EXPECT_EQ(paragraphs(channel), before + std::size(lines)) << "encoding " << encoding;
    }
    EXPECT_NE(output_text(channel).find(std::wstring(60000, L'x')), std::wstring::npos);
}

TEST_F(ChatOutput, ARebuiltOutputShowsEachLineAsItWasShownLive)
{
    chat_target& channel = join("#probe");
    serve(":Ann!a@h NICK Anna");
    serve(":Ann!x@y JOIN #probe");  // someone else takes the old nick
    // By now the user is Anna, so this kick hits the newcomer who took the name Ann. The line must
    // name Ann and not address the user, both live and when it is built again from the history.
    serve(":bob!b@h KICK #probe Ann :not you");
    const std::wstring live = output_text(channel);
    ASSERT_NE(live.find(L"Now talking in #probe"), std::wstring::npos);
    ASSERT_NE(live.find(L"You are now known as Anna"), std::wstring::npos);
    ASSERT_NE(live.find(L"Ann has joined #probe"), std::wstring::npos);
    ASSERT_NE(live.find(L"bob kicks Ann from #probe"), std::wstring::npos);

    // Options, OK.
    document_of(channel)->UpdateAllViews(nullptr, 0, update_hint::options_changed);
    EXPECT_EQ(output_text(channel), live);
    // A second window of the conversation fills from the history the same way.
    main_frame().MDIActivate(frame_of(channel)->GetSafeHwnd());
    main_frame().SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    CView* second = nullptr;
    for (CView* view : document_of(channel)->GetViews())
        if (view != view_of(channel)) second = view;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(copied_text(dynamic_cast<CQuillmereView&>(*second).output.GetSafeHwnd()), live);
}

TEST_F(ChatOutput, AMemberChangeAndARebuildInOneIdlePassLeaveTheMemberListShowingTheChange)
{
    chat_target& channel = join("#t");
    const HWND list = view_of(channel)->member_list.GetSafeHwnd();
    // Counts attempts to switch the list's drawing off or on. It is in place before the pass
    // begins, so it covers the whole test.
    const message_counter redraw(list, WM_SETREDRAW);

    // Joins hidden: the rebuild shows no line, so nothing it shows would flush the view.
    app.settings.ShowJoinMessage = false;
    app.output_batch.begin_pass();
    serve(":bob!b@h JOIN #t");
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0) << "the change waits for the pass's end";
    document_of(channel)->UpdateAllViews(nullptr, 0, update_hint::options_changed);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1) << "the view left the batch and shows it";
    app.output_batch.end_pass(GetTickCount64());
    // Ending the pass must not add bob a second time, although the rebuild has already shown the
    // change that was waiting for it.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);

    // And the next change is shown at once; the list's drawing was never stopped.
    serve(":carol!c@h JOIN #t");
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(redraw.count(), 0);
}

TEST_F(ChatOutput, OnlyAWindowOutOfSightDrawsAttention)
{
    app.settings.FlashWindow = true;
    chat_target& quiet = join("#quiet");
    chat_target& seen = join("#seen");
    main_frame().MDIRestore(frame_of(seen)->GetSafeHwnd());
    look_at(seen);

    say("#seen", 1);
    EXPECT_FALSE(view_of(seen)->icon_flashing()) << "active, at the bottom";
    EXPECT_FALSE(view_of(quiet)->icon_flashing());

    // The frame's own icon, read before any flash, so that both the change to another icon and the
    // return to this one can be checked.
    const HICON own = small_icon(quiet);
    say("#quiet", 1);
    EXPECT_TRUE(view_of(quiet)->icon_flashing());
    EXPECT_NE(small_icon(quiet), own);
    say("#quiet", 2);
    EXPECT_TRUE(view_of(quiet)->icon_flashing()) << "a running flash goes on";

    // The user comes to see: the icon stops blinking there and then.
    look_at(quiet);
    // The flash ends with the activation itself; no timer has to run out first, and the frame's
    // own icon is back at once.
    EXPECT_FALSE(view_of(quiet)->icon_flashing());
    EXPECT_EQ(small_icon(quiet), own);
}

TEST_F(ChatOutput, ADesktopFrameFlashesWithTheWholeRecordWhenTheOptionIsOn)
{
    app.settings.OpenNewWindowOnDesktop = true;
    chat_target& desk = join("#desk");
    // With no last activated target the new window does not count as the one the user is looking
    // at. Anything recorded while it opened is then cleared, so the counts below belong to the two
    // messages.
    s->manager().set_last_activated(nullptr);
    flashes.clear();

    app.settings.FlashWindow = false;
    say("#desk", 1);
    EXPECT_TRUE(flashes.empty());

    app.settings.FlashWindow = true;
    say("#desk", 2);
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0].cbSize, sizeof(FLASHWINFO));
    EXPECT_EQ(flashes[0].hwnd, frame_of(desk)->GetSafeHwnd());
    EXPECT_EQ(flashes[0].dwFlags, static_cast<DWORD>(FLASHW_ALL));
    EXPECT_EQ(flashes[0].uCount, 3u);
    // A desktop frame draws attention by flashing the frame, and its icon does not blink as that
    // of an MDI child does.
    EXPECT_FALSE(view_of(desk)->icon_flashing());
}

TEST_F(ChatOutput, TheFirstLineOfAnEmptyActiveWindowDrawsNoAttention)
{
    app.settings.FlashWindow = true;
    // A query opens without any line, unlike a channel, where joining writes one. That gives the
    // empty output this test needs.
    chat_target* query = s->get_target("bob", true, false);
    ASSERT_NE(query, nullptr);
    main_frame().MDIRestore(frame_of(*query)->GetSafeHwnd());
    look_at(*query);
    ASSERT_EQ(paragraphs(*query), 0u);
    // Sent to the user's own nick, so it lands in the query with bob. An output with no paragraphs
    // has to count as being at its bottom, or this first line would start the icon flashing.
    serve(":bob!b@h PRIVMSG Ann :first");
    EXPECT_EQ(paragraphs(*query), 1u);
    EXPECT_FALSE(view_of(*query)->icon_flashing());
}

TEST(IconFlashTimer, SevenTicksAlternateTheIconsAndEndOnTheFramesOwn)
{
    const HWND frame = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    const HICON own = LoadIconW(nullptr, IDI_APPLICATION);
    const HICON activity = LoadIconW(nullptr, IDI_WARNING);
    SendMessageW(frame, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(own));
    const auto shown = [&] { return reinterpret_cast<HICON>(SendMessageW(frame, WM_GETICON, ICON_SMALL, 0)); };

    manual_timer_list timers;
    std::unique_ptr<icon_flash_timer> flash;
    // The callback destroys the timer from inside its own last tick, so the timer must not touch
    // its members after calling it. The pointer is declared first because the lambda refers to it,
    // and the timer list is declared before both so that it outlives them.
    flash = std::make_unique<icon_flash_timer>(timers, frame, activity, activity, [&] { flash.reset(); });
    // The constructor already shows the activity icon, without waiting for a tick.
    EXPECT_EQ(shown(), activity);
    std::vector<bool> own_shown;
    for (int tick = 0; tick < 7; ++tick) {
        timers.advance(icon_flash_timer::interval_ms);
        timers.poll();
        own_shown.push_back(shown() == own);
    }
    // Odd ticks show the frame's own icon and even ones the activity icon. With seven ticks the
    // last is odd, so the flash ends on the right icon before the callback empties the pointer.
    EXPECT_EQ(own_shown, (std::vector<bool>{true, false, true, false, true, false, true}));
    EXPECT_EQ(flash, nullptr);

    // The owner's end mid-flash leaves the icons alone; an ordinary end puts the frame's back.
    flash = std::make_unique<icon_flash_timer>(timers, frame, activity, activity, [] {});
    // After this call the destructor no longer restores the icon, so the activity icon is still
    // there after the reset.
    flash->owner_gone();
    flash.reset();
    EXPECT_EQ(shown(), activity);
    // The timer is not handed the frame's own icon and has to take it from the frame when it is
    // created. Without this line the next flash would restore the activity icon left by the last
    // one.
    SendMessageW(frame, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(own));
    flash = std::make_unique<icon_flash_timer>(timers, frame, activity, activity, [] {});
    flash.reset();
    EXPECT_EQ(shown(), own);
    DestroyWindow(frame);
}

// Counts its flushes, so the batching rules can be tested without a window.
struct recording_output : batched_output {
    void flush_output() override { ++flushes; }
    int flushes = 0;
};

TEST(OutputBatch, APassFlushesAtItsEndButNotMoreOftenThanTheIntervalWhileMessagesKeepComing)
{
    output_batch batch;
    recording_output a;
    recording_output b;
    std::uint64_t now = 10000;

    batch.begin_pass();
    batch.waiting(a);
    // Reporting twice in one pass must not lead to two flushes; a is listed once, however many
    // messages it has waiting.
    batch.waiting(a);
    batch.waiting(b);
    EXPECT_TRUE(batch.in_pass());
    batch.end_pass(now);
    EXPECT_FALSE(batch.in_pass());
    EXPECT_EQ(a.flushes, 1) << "once for the whole pass";
    EXPECT_EQ(b.flushes, 1);

    batch.begin_pass();
    batch.waiting(a);
    // Only 10 ms after the flush at 10000, so a stays in the list and is carried over to the next
    // pass.
    batch.end_pass(now += 10);
    EXPECT_EQ(a.flushes, 1) << "messages keep coming";
    batch.begin_pass();
    batch.waiting(a);
    // The interval counts from the last flush at 10000, not from the pass that was held back at
    // 10010, so at 10010 plus the interval the flush is due.
    batch.end_pass(now += output_batch::flush_interval_ms);
    EXPECT_EQ(a.flushes, 2) << "the interval is up";

    batch.begin_pass();
    batch.waiting(a);
    batch.end_pass(now += 10);
    batch.begin_pass();
    // This pass comes just 20 ms after the last flush, but nothing was reported in it. The burst
    // is over, so what is left is shown without waiting for the interval.
    batch.end_pass(now += 10);
    EXPECT_EQ(a.flushes, 3) << "a pass with nothing new flushes the rest";

    batch.begin_pass();
    batch.waiting(b);
    // An output that goes away while it waits has to be taken off the list, or the end of the pass
    // would call flush_output on an object that no longer exists.
    batch.forget(b);
    batch.end_pass(now += 1000);
    EXPECT_EQ(b.flushes, 1) << "a view that went is not flushed";
}

}  // namespace
