/*
 * Drives the started application against a scripted server. SetUp connects and registers one
 * session; from then on serve hands lines straight to that session, while what the session sends
 * is still checked at the peer. Tests that care about network timing queue lines with arrive and
 * then run turn, whose idle pass delivers them. The typing helpers act on whichever window has the
 * keyboard, so type_in comes before type_keys and press_enter.
 */
#include "app/chat_window_fixture.h"

#include <algorithm>
#include <utility>

#include "app/main_frame.h"
#include "foundation/net/buffer.h"
#include "framework/mdi.h"

namespace app_test {

namespace {

// SetKeyboardState replaces the whole table of the calling thread, so the current state is read
// first and only the given entries change. 0x80 is the bit that means "down". The codes index the
// table directly and must lie in 0 to 255.
void set_keys(const std::vector<int>& keys, bool down)
{
    BYTE state[256]{};
    GetKeyboardState(state);
    for (const int key : keys) state[key] = down ? 0x80 : 0;
    SetKeyboardState(state);
}

}  // namespace

keys_held::keys_held(std::initializer_list<int> keys) : keys_(keys)
{
    set_keys(keys_, true);
}

// The keys go up, not back to an earlier state, so of two overlapping holders of one key the first
// to end releases it.
keys_held::~keys_held()
{
    set_keys(keys_, false);
}

void ChatWindows::SetUp()
{
    ASSERT_TRUE(app.start());
    peer.expect("USER").send_line(":irc.test 001 Ann :Welcome").send_line("PING :sync").expect("PONG");
    peer.start();
    s = connect_to(app, peer.port());
    ASSERT_NE(s, nullptr);
    // The PING follows the welcome, so the PONG that completes the script shows the welcome was
    // read as well.
    ASSERT_TRUE(pump_until(app, [&] { return peer.done(); })) << peer.failure();
    ASSERT_TRUE(s->registered());
}

void ChatWindows::serve(const std::string& line)
{
    buffer bytes(line + "\r\n");
    s->received(s->server_connection(), &bytes);
}

void ChatWindows::ask_to_join(const std::string& channel)
{
    irc_message asked(static_cast<std::uint32_t>(s->next_message_id()), message_origin::local);
    asked.kind = message_kinds::join;
    asked.params = {channel};
    s->send(asked);
}

chat_target& ChatWindows::join(const std::string& channel)
{
    ask_to_join(channel);
    serve(":Ann!a@h JOIN " + channel);
    chat_target* joined = s->find_target(channel);
    EXPECT_NE(joined, nullptr);
    return *joined;
}

bool ChatWindows::peer_received(const std::string& line) const
{
    const std::vector<std::string> lines = peer.received_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

HWND ChatWindows::type_in(const chat_target& target)
{
    app.m_pMainWnd->SetForegroundWindow();
    main_frame().MDIActivate(frame_of(target)->GetSafeHwnd());
    view_of(target)->input.SetFocus();
    EXPECT_EQ(GetFocus(), view_of(target)->input.GetSafeHwnd());
    return GetFocus();
}

void ChatWindows::type_keys(const std::wstring& text)
{
    for (const wchar_t c : text) SendMessageW(GetFocus(), WM_CHAR, c, 1);
}

void ChatWindows::user_input(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    MSG input{window, message, wparam, lparam, 0, {}};
    // A true result means the application consumed the input, which then must not reach the window
    // a second time.
    if (!app.PreTranslateMessage(&input)) {
        TranslateMessage(&input);
        DispatchMessageW(&input);
    }
}

void ChatWindows::press_enter()
{
    // What the dialog keys make of Enter: the default command of the form
    // that holds the window with the keyboard.
    SendMessageW(GetParent(GetFocus()), WM_COMMAND, IDOK, 0);
}

void ChatWindows::turn(bool paints)
{
    constexpr UINT next_pass = CMainFrame::network_continue_message;
    const std::vector<std::pair<UINT, UINT>> taken =
        paints ? std::vector<std::pair<UINT, UINT>>{{0, WM_TIMER - 1}, {WM_TIMER + 1, next_pass - 1},
                                                    {next_pass + 1, 0xFFFF}}
               : std::vector<std::pair<UINT, UINT>>{{0, WM_PAINT - 1}, {WM_PAINT + 1, WM_TIMER - 1},
                                                    {WM_TIMER + 1, next_pass - 1}, {next_pass + 1, 0xFFFF}};
    MSG message;
    // The ranges are tried from the lowest at every call, so waiting messages come out by range
    // first and not strictly in posting order.
    const auto next_message = [&] {
        return std::any_of(taken.begin(), taken.end(), [&](const std::pair<UINT, UINT>& range) {
            return PeekMessageW(&message, nullptr, range.first, range.second, PM_REMOVE) != FALSE;
        });
    };
    while (next_message()) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    dynamic_cast<CMainFrame&>(main_frame()).UpdateLayout();
    app.OnIdle(0);
}

void ChatWindows::arrive(std::vector<std::string> lines)
{
    arriving_.insert(arriving_.end(), lines.begin(), lines.end());
    app.network_pass = [this] {
        ++passes;
        // The queue is emptied before the first line is served, so a line is delivered once, and
        // lines queued meanwhile wait for the next pass. Passes are counted here too, hence only
        // after a first call of arrive.
        for (const std::string& line : std::exchange(arriving_, {})) serve(line);
        return network_busy;
    };
}

CQuillmereView* ChatWindows::view_of(const chat_target& target) const
{
    CQuillmereDoc* document = document_of(target);
    return document ? dynamic_cast<CQuillmereView*>(document->GetFirstView()) : nullptr;
}

CFrameWnd* ChatWindows::frame_of(const chat_target& target) const
{
    CQuillmereView* view = view_of(target);
    return view ? view->GetParentFrame() : nullptr;
}

CMDIFrameWnd& ChatWindows::main_frame() const
{
    return *dynamic_cast<CMDIFrameWnd*>(app.m_pMainWnd);
}

}  // namespace app_test
