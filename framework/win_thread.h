#pragma once
// CWinThread: the message loop of the GUI thread with its idle processing.
//
// Run fetches messages with PumpMessage and, whenever the queue is empty, calls
// OnIdle with the counts 0, 1, 2 ... until it returns FALSE; a message that
// IsIdleMessage calls real (not a repeated mouse move, WM_PAINT or the caret's
// system timer) starts the counting again at 0. With nothing left to do, Run
// waits for a message or for the thread's wait handle, calling
// OnWaitHandleSignalled each time the handle wakes it; during a long run of
// messages the handle is looked at every handle_look_interval_ms between
// them, so that no run of messages keeps its work waiting. Run ends with
// ExitInstance() when PumpMessage returns FALSE (WM_QUIT).
//
// A message's handler may run a loop of its own (a message box's, a menu's, a
// window drag's), during which Run neither idles nor waits on the handle: such
// a loop is marked with fw::nested_loop, or by the messages the system sends
// as its menus and drags begin and end, and OnNestedLoop hears when the first
// of them begins. A loop of the program's own that waits as Run does (a modal
// dialog's) is marked with fw::waiting_loop instead: while it runs no nested
// loop does, until one begins inside it.

#include "framework/cmd_target.h"

#include <windows.h>

#include <vector>

class CWnd;

class CWinThread : public CCmdTarget {
public:
    CWinThread();
    ~CWinThread() override;

    // The main window and the window that stands in for it while set
    // (AfxGetMainWnd returns m_pActiveWnd then). Both are the thread's.
    CWnd*& m_pMainWnd;
    CWnd*& m_pActiveWnd;

    MSG m_msgCur{};   // the message PumpMessage fetched last

    virtual BOOL InitInstance() { return FALSE; }
    virtual int ExitInstance();
    virtual int Run();

    // Fetches one message and dispatches it unless PreTranslateMessage took it;
    // FALSE when the message was WM_QUIT.
    virtual BOOL PumpMessage();
    // Alt+Tab switches windows first (fw::switch_window_on_alt_tab). Offers
    // the message to the window objects from its window up to the main
    // window, and to the main window for windows outside its tree.
    virtual BOOL PreTranslateMessage(MSG* message);
    // Count 0 updates the user interface of the main window and every visible
    // frame; the result says whether more idle calls are wanted.
    virtual BOOL OnIdle(LONG count);
    virtual BOOL IsIdleMessage(MSG* message);
    // A handle Run waits on besides the queue (null: none), and the work it
    // wakes for. A modal dialog's loop waits on it too; the system's loops
    // (message boxes, menus, drags) wait for messages only.
    virtual HANDLE GetWaitHandle() { return nullptr; }
    virtual void OnWaitHandleSignalled() {}
    // A loop is about to wait (WaitForMessage): work its handlers left that the
    // wait handle will not announce (bytes queued to be written, a line in a
    // paced queue) must be sure to come back on its own.
    virtual void OnWaitBegins() {}
    // A loop of a handler's own begins while none runs: whatever the wait
    // handle would have woken for must come some other way until it ends.
    virtual void OnNestedLoop() {}

    virtual CWnd* GetMainWnd();

    // Returns when a message waits; serves the wait handle until then. Any
    // loop that waits for messages may call it in place of a bare wait.
    void WaitForMessage();
    // Between two messages: the wait handle's work, when it is signalled and
    // was last looked at a while ago.
    void ServeHandleBetweenMessages();

private:
    CWinThread* outer_thread_ = nullptr;
    POINT last_mouse_point_{-1, -1};
    UINT last_mouse_message_ = 0;
    ULONGLONG handle_looked_at_ = 0;
};

inline constexpr ULONGLONG handle_look_interval_ms = 100;

// The thread object of the calling thread (the application on the GUI thread).
CWinThread* AfxGetThread();

namespace fw {

// What a loop does with one message when no thread object runs: fetch it, offer
// it to the window objects, dispatch it. FALSE for WM_QUIT (left in `message`).
BOOL pump_message(MSG& message);

// Alt+Tab, which reaches a program only where the system has no window
// switcher of its own (under Wine): the window of the thread that the user
// holds the keyboard in gives way to the next of its windows the user could go
// to (Shift: the one before), in the order they stand on the screen, so a
// window that waits on top for the user can be reached from the keyboard. The
// key still goes its usual way: taken here, the Alt released after it would
// open the system menu of the window gone to.
void switch_window_on_alt_tab(const MSG& message);

// The windows of the thread's top-level frames, in creation order: a pass
// that may close frames goes by these and skips the windows that are gone.
std::vector<HWND> top_level_frame_windows();

// Marks, for its lifetime, a loop of its own that the calling code runs.
class nested_loop {
public:
    nested_loop();
    ~nested_loop();
    nested_loop(const nested_loop&) = delete;
    nested_loop& operator=(const nested_loop&) = delete;
};

// Marks, for its lifetime, a loop of the calling code's own that waits with
// CWinThread::WaitForMessage: to the thread it is the loop that waits, so the
// nested loops around it are set aside until it ends and told of again then.
class waiting_loop {
public:
    waiting_loop();
    ~waiting_loop();
    waiting_loop(const waiting_loop&) = delete;
    waiting_loop& operator=(const waiting_loop&) = delete;

private:
    int outer_loops_;
};

// The same without a scope, for a loop whose start and end are messages.
void nested_loop_began();
void nested_loop_ended();
// Whether a handler's own loop runs on the calling thread.
bool nested_loop_running();

// Sends WM_IDLEUPDATECMDUI to the window objects of `top` and its descendants
// that handle it, the descendants first.
void send_idle_update(HWND top);

} // namespace fw
