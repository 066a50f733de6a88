// The application's idle pass, its timers and the orderly quit.

#include "app/quillmere_app.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/keyboard_hold.h"
#include "app/main_frame.h"
#include "app/quillmere_doc.h"
#include "app/quillmere_view.h"
#include "dialogs/resource_text.h"
#include "foundation/net/socket_manager.h"
#include "foundation/template_text.h"
#include "framework/cstring_text.h"
#include "framework/drawing_held.h"
#include "framework/standard_ids.h"
#include "framework/ui_hooks.h"
#include "framework/win_thread.h"
#include "framework/wnd.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "res/app_ids.h"
#include "services/logger.h"

namespace {

constexpr std::uint32_t quit_wait_ms = 10000;
constexpr unsigned network_budget_ms = 10;
// How often a loop that never waits on the sockets looks at a quiet network,
// and how long after the last read the network counts as still flowing.
constexpr std::uint32_t quiet_loop_interval_ms = 250;
constexpr std::uint64_t flowing_ms = 100;
// While windows wait, the main window's bars (the tabs, the explorer and the
// monitor) are drawn this often, in a drawing paced as a slow step: with
// hundreds of tabs a drawing of the bar costs most of a second under Wine, yet
// the user must see the tabs of the windows that come.
constexpr std::uint64_t waiting_bars_interval_ms = 1000;

}  // namespace

quit_timer::quit_timer(timer_list& list, CQuillmereApp& app) : timer(list, quit_wait_ms), app_(app) {}

void quit_timer::on_timer()
{
    if (app_.quitting) PostQuitMessage(0);
}

BOOL CQuillmereApp::OnIdle(LONG count)
{
    // Only count 0 works: counting on would only ask the window manager again
    // and again whether a message has come.
    if (count != 0) return CWinApp::OnIdle(count);
    // The pick that ended a keyboard hold has done what it does.
    keyboard_hold::settle();
    // The network first: waiting bytes do not wait for the bars, and the bars
    // show what the pass changed.
    const auto* frame = dynamic_cast<const CMainFrame*>(m_pMainWnd);
    serve_network(!frame || !frame->network_ticking());
    CWinApp::OnIdle(count);
    return TRUE;
}

BOOL CQuillmereApp::IsIdleMessage(MSG* message)
{
    // Both run the pass themselves; a second one right after would find nothing.
    const CWnd* main = m_pMainWnd;
    if (main && message->hwnd == main->GetSafeHwnd() &&
        (message->message == CMainFrame::network_continue_message ||
         (message->message == WM_TIMER && message->wParam == CMainFrame::network_timer_id)))
        return FALSE;
    return CWinApp::IsIdleMessage(message);
}

HANDLE CQuillmereApp::GetWaitHandle() { return core_.sockets().readiness_event(); }

void CQuillmereApp::OnWaitHandleSignalled() { serve_network(false); }

void CQuillmereApp::serve_network(bool followed_message)
{
    window_failed_ = nullptr;
    output_batch::scoped_pass batch_pass(output_batch);
    const network_state before = network_now();
    bool busy = false;
    {
        // However it ends: a pass left counted would queue every later window for good.
        const waiting_windows::serving serving(waiting_windows_);
        busy = poll_network();
    }
    output_batch.network_served();
    const bool timer_due = core_.timers().next_due() == std::optional<std::uint32_t>(0);
    core_.timers().poll();
    // Making a window and drawing what the passes showed each take long under
    // Wine (a tab bar of many rows is drawn whole): never both between two
    // looks at the sockets, and the drawing at most a quarter of the time.
    const waiting_windows::part part =
        redraw_allowed() ? waiting_windows::part::none : waiting_windows_.make_next(busy, *this);
    const bool made = waiting_windows::made(part);
    const bool flushed = batch_pass.end(GetTickCount64());
    // The user's own windows (an auto-join of many channels) come one a pass
    // with nothing flushed in between: each is something to draw, its tab
    // with it.
    redraw_due_ = flushed || part == waiting_windows::part::made_whole || redraw_due_;
    tell_of_windowless(busy);
    show_waiting_windows();
    ShowQueuedWarnings();
    // The pass's log lines go to the writer's thread.
    core_.logger().flush_queue();
    if (!busy && !windows_waiting() && !output_batch.carrying_on()) {
        // The queue empties now and the window manager draws.
        redraw_due_ = false;
        // The network ran dry with this pass's lines still waiting: the pass
        // that shows them, finding nothing new, comes at once, not whenever
        // the network or a timer next wakes the loop. So a flood's last lines
        // reach the screen as it ends.
        if (!flushed && output_batch.has_waiting()) come_back_for_more(false);
    } else {
        const bool redraw = redraw_allowed() && !made;
        if (redraw) redraw_due_ = false;
        come_back_for_more(redraw);
    }
    const network_state after = network_now();
    if (after.reads != before.reads) last_read_at_ = GetTickCount64();
    follow_network_pass(followed_message || busy || made || flushed || timer_due || windows_waiting() ||
                        after != before);
}

CQuillmereApp::network_state CQuillmereApp::network_now()
{
    socket_manager& sockets = core_.sockets();
    return {sockets.read_count(), sockets.connections().size(), core_.sessions().sessions().size()};
}

void CQuillmereApp::follow_network_pass(bool brought_something)
{
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    if (!frame || !frame->GetSafeHwnd()) return;
    // What the pass changed shows in the bars now, not at a later tick; a pass
    // that found nothing changed nothing to show (laying the frame out asks
    // the window manager and measures the tab bar's font).
    if (brought_something && !core_.sessions().sessions().empty()) frame->UpdateLayout();
    frame->ScheduleNetworkPass(next_network_pass());
}

std::optional<std::uint32_t> CQuillmereApp::next_network_pass()
{
    // What no socket event announces comes at the network's pace: the output
    // the batch holds back, a connect or a write under way.
    if (output_batch.has_waiting() || core_.sockets().has_unsignalled_work()) return CMainFrame::network_pace_ms;
    std::optional<std::uint32_t> due = core_.timers().next_due();
    // A loop that never waits on the sockets (a menu, a message box, a drag)
    // hears of bytes only from a tick: at the pace while they flow (a read
    // a moment ago), and while the network is quiet often enough that a PING
    // is answered in time.
    if (fw::nested_loop_running() && !core_.sockets().connections().empty()) {
        if (last_read_at_ && GetTickCount64() - *last_read_at_ < flowing_ms) return CMainFrame::network_pace_ms;
        if (!due || *due > quiet_loop_interval_ms) due = quiet_loop_interval_ms;
    }
    return due;
}

void CQuillmereApp::OnWaitBegins() { schedule_network_pass(); }

void CQuillmereApp::OnNestedLoop() { schedule_network_pass(); }

void CQuillmereApp::schedule_network_pass()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd); frame && !core_.sockets().connections().empty())
        frame->ScheduleNetworkPass(next_network_pass());
}

bool CQuillmereApp::redraw_allowed() const
{
    return redraw_due_ && GetTickCount64() >= next_redraw_ && slow_steps.due(milliseconds_now());
}

void CQuillmereApp::draw_main_frame(CMainFrame& frame)
{
    // Each new tab makes the whole tab bar due, and the control draws it whole
    // (most of a second at a thousand tabs under Wine): while windows wait,
    // the main window draws its chat windows and status bar, and its bars only
    // now and then, yet often enough that the tabs of the windows that come
    // can be seen and reached.
    const bool windows_wait = windows_waiting();
    const std::uint64_t start = milliseconds_now();
    // A new row of tabs moved the bars below it, which show nothing until drawn.
    RECT tabs{};
    if (frame.tab_bar.GetSafeHwnd()) frame.tab_bar.GetWindowRect(&tabs);
    const LONG tabs_height = tabs.bottom - tabs.top;
    const bool bars_due = start >= waiting_bars_.interval_until || tabs_height != waiting_bars_.tabs_height;
    if (windows_wait && !bars_due) {
        for (const HWND part : {frame.m_hWndMDIClient, frame.status_bar.GetSafeHwnd()})
            if (part) RedrawWindow(part, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        return;
    }
    // What the tabs hold back since the last layout pass (a flash step, a
    // tab's activity) is drawn with the rest.
    frame.tab_bar.draw_changes();
    RedrawWindow(frame.GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!windows_wait) return;
    waiting_bars_ = {start + waiting_bars_interval_ms, tabs_height};
}

HWND CQuillmereApp::mdi_client() const
{
    const auto* main = dynamic_cast<const CMDIFrameWnd*>(m_pMainWnd);
    return main ? main->m_hWndMDIClient : nullptr;
}

HWND CQuillmereApp::maximised_front() const
{
    const auto* main = dynamic_cast<const CMDIFrameWnd*>(m_pMainWnd);
    BOOL maximised = FALSE;
    const CMDIChildWnd* front = main && main->m_hWndMDIClient ? main->MDIGetActive(&maximised) : nullptr;
    return front && maximised ? front->GetSafeHwnd() : nullptr;
}

void CQuillmereApp::make_window(chat_target& target, bool users_own)
{
    // The user's own comes to the front, maximised as the one there, which
    // restores for a moment on the way: drawn so, its frame and the windows
    // behind it would stay on the screen over the chat while the new window
    // is made. Only the new one is drawn, once it is in front and covers all.
    const bool front_held = users_own && maximised_front();
    {
        std::optional<fw::drawing_held> chats_held;
        if (front_held) chats_held.emplace(mdi_client(), fw::drawing_held::afterwards::left_to_owner);
        core_.show_target_window(target);
    }
    // Its first part only: it is shown in a later pass.
    if (waiting_windows_.half_made(target)) return;
    window_came(target, front_held);
}

void CQuillmereApp::show_window(chat_target& target)
{
    show_made_window(target);
    window_came(target, false);
}

void CQuillmereApp::window_came(chat_target& target, bool front_held)
{
    // What came while it waited is out of sight, unless the window came to the
    // front as the user's own: its tab says so, without the flashing of a line
    // that comes now (a flood's windows would all flash).
    if (const CQuillmereDoc* document = FindDocument(target); document && !target.history().empty()) {
        const auto* view = dynamic_cast<const CQuillmereView*>(document->GetFirstView());
        if (window_observer* tabs = GetTabBar(); tabs && view && !view->in_sight()) tabs->window_activity(&target);
    }
    // While the passes follow each other no paint reaches the chat windows
    // behind the user's, which each new one disturbs: a flood's windows would
    // all be drawn together after it, with the network waiting. They are
    // drawn as they come instead. The main window is laid out again only
    // when a new row of tabs needs it; its bars are drawn now and then while
    // windows wait (draw_main_frame).
    if (const HWND client = mdi_client()) {
        if (const HWND front = front_held ? maximised_front() : nullptr) {
            // The area's own edge too: a new row of tabs may have moved it meanwhile.
            ::RedrawWindow(client, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_FRAME | RDW_NOCHILDREN);
            ::RedrawWindow(front, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        }
        ::RedrawWindow(client, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
}

void CQuillmereApp::show_waiting_windows()
{
    const std::size_t waiting = waiting_windows_.size();
    const std::size_t windowless = windowless_.size();
    if (waiting == waiting_windows_shown_ && windowless == windowless_shown_) return;
    waiting_windows_shown_ = waiting;
    windowless_shown_ = windowless;
    const CFrameWnd* main = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    if (!main || !main->GetSafeHwnd()) return;
    if (waiting == 0 && windowless == 0) {
        main->SetMessageText(AFX_IDS_IDLEMESSAGE);
        return;
    }
    const std::string count = std::to_string(waiting > 0 ? waiting : windowless);
    const UINT text = waiting > 0 ? IDS_WINDOWS_WAITING : IDS_WINDOWLESS_WAITING;
    main->SetMessageText(to_cstring(fill_template(resource_utf8(text), {{"%N%", count}})).GetString());
}

std::uint64_t CQuillmereApp::milliseconds_now() const { return GetTickCount64(); }

bool CQuillmereApp::poll_network()
{
    socket_manager& sockets = core_.sockets();
    return sockets.poll(network_budget_ms) && sockets.budget_spent();
}

void CQuillmereApp::come_back_for_more(bool shown)
{
    // The next pass follows at once, so the window manager would deliver no
    // paint while the flood lasts: what this pass showed is drawn now, which
    // the output batch's interval keeps to one paint in a while.
    if (shown) {
        const std::uint64_t start = GetTickCount64();
        // Also one of the pass's slow steps, timed on their clock.
        const std::uint64_t paced_start = milliseconds_now();
        auto* const main_frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
        for (const HWND frame : fw::top_level_frame_windows()) {
            if (!IsWindowVisible(frame)) continue;
            if (main_frame && frame == main_frame->GetSafeHwnd()) {
                draw_main_frame(*main_frame);
                continue;
            }
            RedrawWindow(frame, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        }
        const std::uint64_t end = GetTickCount64();
        next_redraw_ = end + 3 * (end - start);
        slow_steps.took(paced_start, milliseconds_now());
    }
    const HWND main = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    if (!main || continuation_window_ == main) return;
    // Input waiting goes first: it starts an idle phase whose pass goes on
    // with the network, while a posted message would come before it.
    if (HIWORD(GetQueueStatus(QS_INPUT)) != 0) return;
    if (PostMessageW(main, CMainFrame::network_continue_message, 0, 0)) continuation_window_ = main;
}

void CQuillmereApp::network_continues()
{
    continuation_window_ = nullptr;
    serve_network(false);
}

void CQuillmereApp::QueueWarningLine(const std::string& line, UINT caption_id)
{
    if (!last_warning_takes_lines_ || warning_queue_.empty()) {
        const std::size_t waiting = warning_queue_.size();
        QueueWarning(line, caption_id);
        last_warning_takes_lines_ = warning_queue_.size() > waiting;
        return;
    }
    warning_queue_.back().first += "\n" + line;
}

void CQuillmereApp::ShowQueuedWarnings()
{
    // Each warning leaves the queue before its box shows, so an idle pass in the
    // box's own message loop shows the next one instead of this one again.
    while (!warning_queue_.empty()) {
        const auto [text, caption] = warning_queue_.front();
        warning_queue_.pop_front();
        // Over the dialog the user works in, if there is one.
        HWND owner = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
        if (owner) {
            const HWND popup = GetLastActivePopup(owner);
            if (popup && IsWindowEnabled(popup)) owner = popup;
        }
        fw::message_box(owner, to_cstring(text), to_cstring(caption), MB_ICONWARNING);
    }
}

void CQuillmereApp::QueueWarning(const std::string& text, UINT caption_id)
{
    CString caption;
    caption.LoadString(caption_id);
    std::pair<std::string, std::string> warning(text, to_utf8(caption));
    // One action may raise the same warning many times (five rows deleted, a
    // folder of favourites removed): it is told once.
    if (std::find(warning_queue_.begin(), warning_queue_.end(), warning) != warning_queue_.end()) return;
    const bool first = warning_queue_.empty();
    warning_queue_.push_back(std::move(warning));
    last_warning_takes_lines_ = false;
    // Posted, so the warning shows once the action that raised it is over, also
    // inside a modal dialog, whose loop runs no idle pass.
    if (first && m_pMainWnd && m_pMainWnd->GetSafeHwnd())
        m_pMainWnd->PostMessage(CMainFrame::show_warnings_message);
}

BOOL CQuillmereApp::PreTranslateMessage(MSG* message)
{
    if (message->message == WM_COMMAND) command_dispatched_ = true;
    // Before the input does what it does: a click or Ctrl+F6 reaches the
    // window it picks with the keyboard no longer held.
    if (keyboard_hold::user_input(*message)) return TRUE;
    return CWinApp::PreTranslateMessage(message);
}

BOOL CQuillmereApp::PumpMessage()
{
    const BOOL more = CWinApp::PumpMessage();
    if (command_dispatched_) {
        command_dispatched_ = false;
        menu_command_flag = 0;
    }
    if (!more && !quitting) {
        quit_sessions(!windows_ending);
        if (quitting) {
            // This quit message only starts the wait for the sessions' goodbyes.
            start_quit_wait();
            return TRUE;
        }
    }
    if (!more) {
        program_ending_ = true;
        // A server that did not close within the wait is left now: its
        // conversations, kept open for what it said after the QUIT, close
        // before the frame and their windows go.
        if (quitting) quit_sessions(false);
    }
    if (!more && m_pMainWnd && m_pMainWnd->GetSafeHwnd()) {
        SaveAtTheEnd();
        // Otherwise the frame and its windows go with the process.
        if (!ends_with_windows_open()) m_pMainWnd->DestroyWindow();
    }
    return more;
}

namespace {

// A session's quit may end others before their turn.
bool still_held(const session_manager& sessions, const session* s)
{
    return std::any_of(sessions.sessions().begin(), sessions.sessions().end(),
                       [s](const std::unique_ptr<session>& held) { return held.get() == s; });
}

}  // namespace

void CQuillmereApp::close_program()
{
    program_ending_ = true;
    // The servers hear their QUIT before anything slow: hiding a frame of
    // many windows may take seconds in some window systems' drivers, and
    // closing a thousand windows does.
    quit_sessions(!windows_ending, [this] { HideApplication(); });
    if (!quitting) {
        PostQuitMessage(0);
        return;
    }
    // The wait for the goodbyes starts now; the last session to go closes the
    // frame (one whose server closed during the hide has gone already).
    start_quit_wait();
}

void CQuillmereApp::start_quit_wait()
{
    quit_timer_.restart();
    core_.timers().add(&quit_timer_);
}

void CQuillmereApp::quit_sessions(bool say_goodbye, const std::function<void()>& before_windows_close)
{
    session_manager& sessions = core_.sessions();
    // Every server has its QUIT before the first window closes: closing a
    // thousand windows takes a while, and each server waits for its goodbye.
    const session_manager::goodbyes_first goodbyes(sessions);
    std::vector<session*> walk;
    for (const std::unique_ptr<session>& s : sessions.sessions()) walk.push_back(s.get());
    for (session* s : walk) {
        if (!still_held(sessions, s)) continue;
        if (s->registered() && say_goodbye) {
            quitting = true;
            s->quit(true);
        } else {
            s->quit(false);
        }
    }
    if (before_windows_close) before_windows_close();
    // The conversations close as each server closes its connection, what it
    // said until then shown and logged; the bars that list them are emptied
    // first, at once.
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) frame->program_ending();
}

void CQuillmereApp::UpdateFloodTimer()
{
    const auto delay = static_cast<std::uint32_t>(settings.FloodPreventionDelay);
    if (settings.FloodPrevention && !flood_timer_) {
        flood_timer_.emplace(core_.timers(), core_.sessions(), delay);
        core_.timers().add(&*flood_timer_);
    } else if (!settings.FloodPrevention) {
        flood_timer_.reset();
    }
    if (flood_timer_) flood_timer_->set_interval(delay);
}
