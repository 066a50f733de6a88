#pragma once
// The framework's per-thread state. Everything runs on one GUI thread; the state
// is kept per thread so that a stray window on another thread cannot corrupt it.

#include <windows.h>

#include <unordered_map>
#include <vector>

class CFrameWnd;
class CWinThread;
class CWnd;

namespace fw {

// One running dispatch of a message to a window object, innermost first. The
// frames let the framework tell whether an object is still alive after a
// handler returned, and defer deleting an object until its own dispatches end.
struct dispatch_frame {
    CWnd* wnd = nullptr;      // cleared when the object is destroyed during the dispatch
    MSG message{};
    dispatch_frame* outer = nullptr;
};

struct thread_state {
    thread_state() = default;
    thread_state(const thread_state&) = delete;
    thread_state& operator=(const thread_state&) = delete;
    ~thread_state();

    // Permanent window objects only: an HWND maps to the object attached to it.
    std::unordered_map<HWND, CWnd*> handle_map;

    HHOOK cbt_hook = nullptr;               // WH_CBT, installed on first use
    CWnd* window_being_created = nullptr;   // attached to the next window created

    std::vector<HWND> kept_on_top;          // fw::keep_on_top, oldest first
    HWND restack_posted_to = nullptr;       // holds WM_RESTACKONTOP until it arrives

    dispatch_frame* innermost_dispatch = nullptr;

    // The main window and, while set, the window that stands in for it
    // (AfxGetMainWnd returns active_window when it is set).
    CWnd* main_window = nullptr;
    CWnd* active_window = nullptr;

    CWinThread* thread = nullptr;            // the thread object running this thread's loop
    std::vector<CFrameWnd*> frames;          // every frame window object, in creation order
    HWND lockout_notify_window = nullptr;    // control notifications to it are dropped (UpdateData)
    int nested_loops = 0;                    // loops of their own running inside message handlers
};

thread_state& current_thread_state();
// The same, or null once the thread's state has been destroyed (objects of
// static storage duration may be destroyed after it).
thread_state* existing_thread_state();

} // namespace fw
