#include "framework/win_thread.h"

#include "framework/frame_wnd.h"
#include "framework/mdi.h"
#include "framework/message_map.h"
#include "framework/module_state.h"
#include "framework/standard_ids.h"
#include "framework/thread_state.h"
#include "framework/win_app.h"
#include "framework/wnd.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Between these idle counts the queue is looked at only every idle_check_stride
// counts: on Wine a look costs as much as tens of idle calls that do nothing.
constexpr LONG sparse_check_first = 1;
constexpr LONG sparse_check_last = 999;
constexpr LONG idle_check_stride = 32;

bool queue_empty(LONG count)
{
    if (count >= sparse_check_first && count <= sparse_check_last && count % idle_check_stride != 0) return true;
    MSG message;
    return !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
}

BOOL pre_translate(CWinThread* thread, MSG& message)
{
    if (thread) return thread->PreTranslateMessage(&message);
    CWnd* main = AfxGetMainWnd();
    return CWnd::WalkPreTranslateTree(main ? main->GetSafeHwnd() : nullptr, &message);
}

BOOL pump(CWinThread* thread, MSG& message)
{
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return FALSE;
    if (got == -1) return TRUE;   // an invalid window handle; nothing to dispatch
    if (!pre_translate(thread, message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return TRUE;
}

} // namespace

CWinThread::CWinThread()
    : m_pMainWnd(fw::current_thread_state().main_window), m_pActiveWnd(fw::current_thread_state().active_window)
{
    fw::thread_state& state = fw::current_thread_state();
    outer_thread_ = state.thread;
    state.thread = this;
}

CWinThread::~CWinThread()
{
    // The application object is static and may outlive the thread's state.
    if (fw::thread_state* state = fw::existing_thread_state(); state && state->thread == this)
        state->thread = outer_thread_;
}

int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

int CWinThread::Run()
{
    bool idle = true;
    LONG count = 0;
    // The pump has just found the queue empty: the first idle call needs no look of its own.
    bool found_empty = false;
    for (;;) {
        while (idle && (std::exchange(found_empty, false) || queue_empty(count))) {
            if (!OnIdle(count++)) idle = false;
        }
        WaitForMessage();
        do {
            if (!PumpMessage()) return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                idle = true;
                count = 0;
            }
            ServeHandleBetweenMessages();
        } while (PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
        found_empty = true;
    }
}

void CWinThread::WaitForMessage()
{
    // Waiting here, no handler runs: a loop that never said it ended has.
    fw::current_thread_state().nested_loops = 0;
    OnWaitBegins();
    const HANDLE handle = GetWaitHandle();
    if (handle) {
        while (MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0) {
            OnWaitHandleSignalled();
            // The handle wins over the queue in the wait: one signalled again and
            // again must not keep messages waiting. A paint alone waits until the
            // handle rests, as it would for any other message; timers still come.
            if (HIWORD(GetQueueStatus(QS_ALLINPUT & ~QS_PAINT)) != 0) break;
        }
    }
    handle_looked_at_ = GetTickCount64();
}

void CWinThread::ServeHandleBetweenMessages()
{
    const ULONGLONG now = GetTickCount64();
    if (now - handle_looked_at_ < handle_look_interval_ms) return;
    handle_looked_at_ = now;
    const HANDLE handle = GetWaitHandle();
    if (handle && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) OnWaitHandleSignalled();
}

BOOL CWinThread::PumpMessage() { return pump(this, m_msgCur); }

BOOL CWinThread::PreTranslateMessage(MSG* message)
{
    if (!message->hwnd) return FALSE;
    fw::switch_window_on_alt_tab(*message);
    CWnd* main = AfxGetMainWnd();
    const HWND main_window = main ? main->GetSafeHwnd() : nullptr;
    if (CWnd::WalkPreTranslateTree(main_window, message)) return TRUE;

    // A window of its own (a modeless dialog, another top-level frame) still
    // gets the main window's accelerators.
    if (main_window && IsWindow(message->hwnd)) {
        const HWND top = GetAncestor(message->hwnd, GA_ROOT);
        if (top != main_window) return main->PreTranslateMessage(message);
    }
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG count)
{
    if (count <= 0) {
        CWnd* main = m_pMainWnd;
        const HWND main_window = main ? main->GetSafeHwnd() : nullptr;
        if (main_window && IsWindowVisible(main_window)) fw::send_idle_update(main_window);
        // Frames of their own on the desktop are updated as well. Taken by
        // window first: an update may open or close a frame.
        for (const HWND window : fw::top_level_frame_windows()) {
            if (window == main_window || !CWnd::FromHandlePermanent(window) || !IsWindowVisible(window)) continue;
            fw::send_idle_update(window);
        }
    }
    return count < 0;
}

BOOL CWinThread::IsIdleMessage(MSG* message)
{
    if (message->message == WM_MOUSEMOVE || message->message == WM_NCMOUSEMOVE) {
        const POINT point = message->pt;
        const bool same = message->message == last_mouse_message_ && point.x == last_mouse_point_.x &&
                          point.y == last_mouse_point_.y;
        last_mouse_point_ = point;
        last_mouse_message_ = message->message;
        return !same;
    }
    // WM_PAINT and the caret's blink timer (0x0118) come all the time.
    return message->message != WM_PAINT && message->message != 0x0118;
}

CWnd* CWinThread::GetMainWnd() { return m_pActiveWnd ? m_pActiveWnd : m_pMainWnd; }

CWinThread* AfxGetThread()
{
    if (CWinThread* thread = fw::current_thread_state().thread) return thread;
    return AfxGetApp();
}

namespace fw {

void switch_window_on_alt_tab(const MSG& message)
{
    constexpr LPARAM alt_held = LPARAM{1} << 29;
    if (message.message != WM_SYSKEYDOWN || message.wParam != VK_TAB || !(message.lParam & alt_held)) return;
    // The windows the user can go to, front first: a window on top of all
    // (a prompt) comes before the one in front.
    std::vector<HWND> windows;
    const DWORD thread = GetCurrentThreadId();
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        if (GetWindowThreadProcessId(window, nullptr) == thread && !GetWindow(window, GW_OWNER) &&
            IsWindowVisible(window) && IsWindowEnabled(window))
            windows.push_back(window);
    }
    const auto at = std::find(windows.begin(), windows.end(), GetAncestor(message.hwnd, GA_ROOT));
    if (windows.size() < 2 || at == windows.end()) return;
    const std::size_t here = static_cast<std::size_t>(at - windows.begin());
    const bool backwards = GetKeyState(VK_SHIFT) < 0;
    const HWND next = windows[(here + (backwards ? windows.size() - 1 : 1)) % windows.size()];
    if (IsIconic(next)) ShowWindow(next, SW_RESTORE);
    SetForegroundWindow(next);
}

std::vector<HWND> top_level_frame_windows()
{
    std::vector<HWND> windows;
    for (const CFrameWnd* frame : current_thread_state().frames) {
        const HWND window = frame->GetSafeHwnd();
        // An MDI child is never one; asking each one's style would cost a
        // call to the window manager per chat window.
        if (window && !dynamic_cast<const CMDIChildWnd*>(frame) && !(frame->GetStyle() & WS_CHILD))
            windows.push_back(window);
    }
    return windows;
}

void nested_loop_began()
{
    if (fw::current_thread_state().nested_loops++ > 0) return;
    if (CWinThread* thread = AfxGetThread()) thread->OnNestedLoop();
}

void nested_loop_ended()
{
    int& loops = fw::current_thread_state().nested_loops;
    if (loops > 0) --loops;
}

bool nested_loop_running() { return fw::current_thread_state().nested_loops > 0; }

nested_loop::nested_loop() { nested_loop_began(); }

waiting_loop::waiting_loop() : outer_loops_(std::exchange(fw::current_thread_state().nested_loops, 0)) {}

waiting_loop::~waiting_loop()
{
    fw::current_thread_state().nested_loops = 0;
    // The loop around it waits on nothing again: whatever it had to be woken
    // for must come some other way once more.
    for (int loop = 0; loop < outer_loops_; ++loop) nested_loop_began();
}

nested_loop::~nested_loop() { nested_loop_ended(); }

BOOL pump_message(MSG& message)
{
    CWinThread* thread = AfxGetThread();
    if (thread) {
        const BOOL result = thread->PumpMessage();
        message = thread->m_msgCur;
        return result;
    }
    return pump(nullptr, message);
}

namespace {

// The entry that takes WM_IDLEUPDATECMDUI in a map's chain, or null; looked up
// once per map.
const message_entry* idle_update_entry(const message_map* map)
{
    static std::unordered_map<const message_map*, const message_entry*> found;
    const auto [entry, made] = found.try_emplace(map, nullptr);
    if (made) entry->second = find_entry(map, entry_kind::message, WM_IDLEUPDATECMDUI, 0);
    return entry->second;
}

// Whether the object's idle update would do something: a frame's own does only
// for a delayed update, and a program has a frame per document window.
bool wants_idle_update(CWnd& wnd)
{
    const message_entry* entry = idle_update_entry(wnd.GetMessageMap());
    if (!entry) return false;
    if (entry != idle_update_entry(&CFrameWnd::messages)) return true;
    const auto* frame = dynamic_cast<const CFrameWnd*>(&wnd);
    return !frame || frame->m_nIdleFlags != 0;
}

} // namespace

void send_idle_update(HWND top)
{
    // Only objects whose maps take the message, and that have something to
    // do, are asked: walking every window of the tree would reach the window
    // manager once per window.
    std::vector<HWND> targets;
    bool top_wants = false;
    for (const auto& [window, wnd] : current_thread_state().handle_map) {
        if (!wants_idle_update(*wnd)) continue;
        if (window == top)
            top_wants = true;
        else if (IsChild(top, window))
            targets.push_back(window);
    }
    for (const HWND window : targets)
        if (CWnd::FromHandlePermanent(window)) SendMessageW(window, WM_IDLEUPDATECMDUI, TRUE, 0);
    if (top_wants && CWnd::FromHandlePermanent(top)) SendMessageW(top, WM_IDLEUPDATECMDUI, TRUE, 0);
}

} // namespace fw
