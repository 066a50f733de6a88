// The input line and the typed text of a chat view on real windows: the code
// keys, Tab completion, the paging keys, Enter with its long-text question and
// Alt+Enter by window kind, in wide and ANSI lines.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/chat_window_fixture.h"
#include "services/keyword_list.h"
#include "vellix/vellix.h"

namespace {

using namespace app_test;

// Drives a chat view's input line with real window messages and checks the text, the caret, the
// output's scroll position and the lines the scripted peer received. A test opens a target, types
// a text with the caret placed, sends key messages to the edit window and reads the result back
// through the view. The messages are sent rather than posted, so their handlers have run when a
// helper returns; what crosses the network is awaited with pump_until instead. One test also hooks
// the output control to see how its paragraphs are built.
class ChatInput : public ChatWindows {
protected:
    // The option is written before the views are told, so that they read the new value when
    // options_changed reaches them. The other helpers fetch the input's handle anew on each call,
    // so nothing here is kept across the switch.
    void use_encoding(chat_target& target, encoding_mode encoding)
    {
        app.GetWindowSettings(target).encoding = option<encoding_mode>(encoding);
        document_of(target)->UpdateAllViews(nullptr, 0, update_hint::options_changed);
    }
    HWND input_of(const chat_target& target) const { return view_of(target)->input.GetSafeHwnd(); }
    // Replaces the whole text and leaves an empty selection at the caret; a negative caret means
    // the end of the text, so "hi al" gives position 5.
    void type(const chat_target& target, const std::string& utf8, int caret = -1)
    {
        const HWND input = input_of(target);
        // An ANSI line takes the UTF-8 bytes as they stand, while a wide one needs them converted
        // to UTF-16 first.
        if (IsWindowUnicode(input))
            SetWindowTextW(input, utf8_to_utf16(utf8).c_str());
        else
            SetWindowTextA(input, utf8.c_str());
        const int at = caret < 0 ? GetWindowTextLengthW(input) : caret;
        SendMessageW(input, EM_SETSEL, at, at);
    }
    std::string text_of(const chat_target& target) const { return view_of(target)->GetInputText(); }
    // Gives the end of the selection, which is the caret's place as long as nothing is selected.
    DWORD caret_of(const chat_target& target) const
    {
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(input_of(target), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return end;
    }
    // The default flags are a repeat count of one; a caller that wants Alt held adds its bit.
    void key(const chat_target& target, UINT message, WPARAM key, LPARAM flags = 1)
    {
        SendMessageW(input_of(target), message, key, flags);
    }
    // Enter arrives at the view as the form's default command, not as a key message to the edit
    // window.
    void enter(const chat_target& target) { view_of(target)->SendMessage(WM_COMMAND, IDOK); }
    // The names are served out of order on purpose: the channel sorts them without regard to case
    // as Alan, alice, Ann, bob.
    chat_target& channel_with_members()
    {
        chat_target& channel = join("#t");
        serve(":irc.test 353 Ann = #t :Ann bob alice Alan");
        serve(":irc.test 366 Ann #t :End");
        return channel;
    }
};

TEST_F(ChatInput, CodeKeysInsertIrcCodesInPlaceOfTheSelectionInWideAndAnsiLines)
{
    chat_target& channel = join("#t");
    struct code_case {
        wchar_t typed;
        char code;
    };
    // Three of the typed control characters differ from the code they insert: Ctrl+K (0x0B) gives
    // 0x03, Ctrl+R (0x12) gives 0x16 and Ctrl+U (0x15) gives 0x1F. Ctrl+B and Ctrl+O insert
    // themselves.
    const code_case codes[] = {{0x02, 0x02}, {0x0B, 0x03}, {0x0F, 0x0F}, {0x12, 0x16}, {0x15, 0x1F}};
    for (const encoding_mode encoding : {1, 0}) {
        use_encoding(channel, encoding);
        for (const code_case& c : codes) {
            type(channel, "abc");
            // The selection from 1 to 2 covers the "b", so the code has to land between "a" and
            // "c".
            SendMessageW(input_of(channel), EM_SETSEL, 1, 2);
            key(channel, WM_CHAR, c.typed);
            EXPECT_EQ(text_of(channel), std::string("a") + c.code + "c") << "encoding " << encoding;
        }
        // Ctrl+C copies and types nothing.
        type(channel, "abc");
        // 0x03 is also the code that 0x0B inserts, so letting typed control characters straight
        // through would show up here as a fourth character.
        key(channel, WM_CHAR, 0x03);
        EXPECT_EQ(text_of(channel), "abc");
    }
}

TEST_F(ChatInput, TabCyclesTheMatchingMembersInCaseMappedOrderInWideAndAnsiLines)
{
    chat_target& channel = channel_with_members();
    for (const encoding_mode encoding : {1, 0}) {
        use_encoding(channel, encoding);
        struct tab_case {
            const char* typed;
            std::vector<std::string> after_each_tab;
        };
        // "hi al" matches Alan and alice, and the third Tab wraps back to Alan with "hi "
        // untouched. After "x " the word before the caret is empty, so the four members match in
        // turn. "zz" matches nobody and the text stays.
        const tab_case cases[] = {
            {"hi al", {"hi Alan", "hi alice", "hi Alan"}},
            {"x ", {"x Alan", "x alice", "x Ann", "x bob", "x Alan"}},
            {"", {"Alan", "alice"}},
            {"hi zz", {"hi zz", "hi zz"}},
        };
        for (const tab_case& c : cases) {
            type(channel, c.typed);
            for (const std::string& expected : c.after_each_tab) {
                key(channel, WM_KEYDOWN, VK_TAB);
                EXPECT_EQ(text_of(channel), expected) << "encoding " << encoding << ", typed '" << c.typed << "'";
                EXPECT_EQ(caret_of(channel), expected.size());
            }
            // A key other than Tab ends the completion, so the next case does not continue this
            // one's cycle.
            key(channel, WM_KEYDOWN, VK_SHIFT);
            EXPECT_FALSE(view_of(channel)->input.completing());
        }
    }

    // A key between two Tabs starts over from the word now before the caret.
    type(channel, "al");
    // The first Tab makes "Alan" and End closes the cycle. The second Tab then looks for "Alan",
    // which matches that member alone; a cycle still running would have gone on to alice.
    key(channel, WM_KEYDOWN, VK_TAB);
    key(channel, WM_KEYDOWN, VK_END);
    key(channel, WM_KEYDOWN, VK_TAB);
    EXPECT_EQ(text_of(channel), "Alan");
    key(channel, WM_KEYDOWN, VK_SHIFT);

    // Over a selection Tab does not complete, and ends a running completion.
    type(channel, "hi al");
    key(channel, WM_KEYDOWN, VK_TAB);
    // The selected "hi" lies away from the completed nick, so an unchanged "hi Alan" shows that
    // the Tab neither completed nor replaced anything.
    SendMessageW(input_of(channel), EM_SETSEL, 0, 2);
    key(channel, WM_KEYDOWN, VK_TAB);
    EXPECT_EQ(text_of(channel), "hi Alan");
    EXPECT_FALSE(view_of(channel)->input.completing());

    // Only a channel's line keeps Tab from the form.
    EXPECT_TRUE(SendMessageW(input_of(channel), WM_GETDLGCODE, VK_TAB, 0) & DLGC_WANTTAB);
    chat_target* query = s->get_target("bob", true, false);
    // Without DLGC_WANTTAB the dialog keyboard handling takes Tab to move the focus.
    EXPECT_FALSE(SendMessageW(input_of(*query), WM_GETDLGCODE, VK_TAB, 0) & DLGC_WANTTAB);
}

TEST_F(ChatInput, PagingKeysScrollTheOutputAndLeaveTheCaretHomeMovesIt)
{
    chat_target& channel = join("#t");
    // Enough lines to overflow the window; the assertion on the scroll position below fails if
    // they all fit.
    for (int i = 0; i < 200; ++i) serve(":bob!b@h PRIVMSG #t :line " + std::to_string(i));
    const HWND output = view_of(channel)->output.GetSafeHwnd();
    const auto position = [&] {
        SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
        GetScrollInfo(output, SB_VERT, &info);
        return info.nPos;
    };
    const int bottom = position();
    ASSERT_GT(bottom, 0);
    // The paging keys go to the input's window, yet the output has to move. The caret stays at 6,
    // the end of "typing", and one page down undoes one page up exactly.
    type(channel, "typing");
    key(channel, WM_KEYDOWN, VK_PRIOR);
    key(channel, WM_KEYUP, VK_PRIOR);
    EXPECT_LT(position(), bottom);
    EXPECT_EQ(caret_of(channel), 6u);
    key(channel, WM_KEYDOWN, VK_NEXT);
    EXPECT_EQ(position(), bottom);

    key(channel, WM_KEYDOWN, VK_HOME);
    EXPECT_EQ(caret_of(channel), 0u);
    EXPECT_EQ(position(), bottom);
}

TEST_F(ChatInput, EnterSendsAndAsksFirstForMoreThanThreeLineFeeds)
{
    chat_target& channel = join("#t");
    // Four lines hold three line feeds, which is still sent without a question. The last line's
    // arrival is awaited.
    type(channel, "one\r\ntwo\r\nthree\r\nfour");
    enter(channel);
    EXPECT_TRUE(app.boxes.empty());
    EXPECT_EQ(text_of(channel), "");
    EXPECT_TRUE(pump_until(app, [&] { return peer_received("PRIVMSG #t :four"); }));

    // Five lines hold four line feeds, one over the limit. With answer_box unset the question is
    // answered with No.
    const std::string pasted = "1\r\n2\r\n3\r\n4\r\n5";
    type(channel, pasted);
    enter(channel);
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(text_of(channel), pasted) << "No keeps the text";

    app.answer_box = [](const shown_box&) { return IDYES; };
    enter(channel);
    EXPECT_EQ(app.boxes.size(), 2u);
    EXPECT_TRUE(pump_until(app, [&] { return peer_received("PRIVMSG #t :5"); }));
}

TEST_F(ChatInput, AltEnterSendsTheLineLiterallyExceptInTheServerWindow)
{
    // Bit 29 of a key message's lParam says that Alt is down.
    constexpr LPARAM alt = LPARAM{1} << 29;
    chat_target& channel = join("#t");
    type(channel, "/join #other");
    key(channel, WM_SYSKEYDOWN, VK_RETURN, alt | 1);
    EXPECT_TRUE(pump_until(app, [&] { return peer_received("PRIVMSG #t :/join #other"); }));

    chat_target* query = s->get_target("bob", true, false);
    type(*query, "/quit");
    key(*query, WM_SYSKEYDOWN, VK_RETURN, alt | 1);
    EXPECT_TRUE(pump_until(app, [&] { return peer_received("PRIVMSG bob :/quit"); }));

    chat_target* server = s->get_server_target(false);
    type(*server, "/join #never");
    key(*server, WM_SYSKEYDOWN, VK_RETURN, alt | 1);
    EXPECT_EQ(text_of(*server), "/join #never");

    // Enter reads the same line as a command.
    type(channel, "/join #other");
    enter(channel);
    EXPECT_TRUE(pump_until(app, [&] { return peer_received("JOIN #other"); }));
    // Checked once JOIN #other has arrived: a join sent earlier from the server window would have
    // reached the peer before it.
    EXPECT_FALSE(peer_received("JOIN #never"));
}

// Whether each paragraph the view hands its output control has a run with a
// background of its own, as keyword runs have.
class highlight_spy {
public:
    // One spy at a time: a window procedure gets no object, so the previous procedure and the
    // record are static. The record is cleared here and not in the destructor.
    explicit highlight_spy(HWND output) : output_(output)
    {
        highlighted.clear();
        previous_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(output, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&highlight_spy::procedure)));
    }
    // The output's window has to outlive the spy, since its own procedure is put back here.
    ~highlight_spy() { SetWindowLongPtrW(output_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_)); }
    highlight_spy(const highlight_spy&) = delete;
    highlight_spy& operator=(const highlight_spy&) = delete;

    static inline std::vector<bool> highlighted;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        if (message == VXM_APPENDPARAGRAPH) {
            // The wide and the narrow record share the layout of their runs.
            const auto& paragraph = *reinterpret_cast<const vx_paragraph*>(lparam);
            bool any = false;
            for (std::int32_t i = 0; i < paragraph.run_count; ++i) any = any || paragraph.runs[i].has_background;
            highlighted.push_back(any);
        }
        // CallWindowProcW is needed because the value SetWindowLongPtrW returned may be a handle
        // rather than a plain function address.
        return CallWindowProcW(previous_, window, message, wparam, lparam);
    }

    HWND output_;
    static inline WNDPROC previous_ = nullptr;
};

TEST_F(ChatInput, KeywordsAreMarkedInWhatOthersSayButNeverInTheUsersOwnLines)
{
    chat_target& channel = join("#t");
    keyword_entry tea;
    tea.keyword = "tea";
    tea.background = RGB(1, 2, 3);
    app.keyword_list.add(tea);
    // Hooked after the join, so the paragraphs of joining are not in the record.
    const highlight_spy spy(view_of(channel)->output.GetSafeHwnd());

    serve(":bob!b@h PRIVMSG #t :tea time");
    ASSERT_TRUE(pump_until(app, [&] { return highlight_spy::highlighted.size() == 1; }));
    // The user's line holds the keyword as well, so the two results differ by the speaker alone.
    type(channel, "tea for me too");
    enter(channel);
    ASSERT_TRUE(pump_until(app, [&] { return highlight_spy::highlighted.size() == 2; }));
    EXPECT_EQ(highlight_spy::highlighted, (std::vector<bool>{true, false}));
}

}  // namespace
