#pragma once
// The loop in which a dialog or a property sheet runs modal. It is a loop of
// its own rather than the system's modal dialog loop, so that the window's
// messages go through the thread's PumpMessage like every other window's, and
// it waits as the thread's own loop does, serving the thread's wait handle.
//
// The window is modal to the whole application: the owner (fw::safe_owner of
// the parent) and every other enabled, visible top-level window of the thread
// (detached frames, modeless dialogs) are disabled, and exactly those windows
// are remembered: they are enabled again before the modal window is destroyed,
// so a window that changes its owner meanwhile cannot leave one disabled, and
// a nested loop gives back only what it took. A window that waits without the
// keyboard is modal to its caller only: it disables nothing. WM_QUIT ends the loop with -1 and
// is posted again for the outer loop. A test's fw::ui_hooks::modal_dialog runs
// in place of the loop.

#include <windows.h>

#include <functional>
#include <optional>
#include <vector>

class CWnd;

namespace fw {

// Disables, for its lifetime, the owner given and every other enabled, visible
// top-level window of the calling thread, and enables exactly those again.
class application_modal_state {
public:
    explicit application_modal_state(HWND owner);
    application_modal_state(const application_modal_state&) = delete;
    application_modal_state& operator=(const application_modal_state&) = delete;
    ~application_modal_state() { restore(); }

    // Enables the windows again (those that still exist); once.
    void restore();

private:
    std::vector<HWND> disabled_;
};

// Where the windows the loop runs differ.
struct modal_window_steps {
    // Makes the window over `owner`; false when it could not be made.
    std::function<bool(HWND owner)> create;
    // A window that the creation leaves hidden is shown before the first
    // message is pumped (not for a test's hook, which sees it as created).
    bool show_before_loop = false;
    // The result of a window that ended by a way of its own, which the loop
    // asks for at every turn; empty for a window that ends only through end().
    std::function<std::optional<INT_PTR>()> own_end{};
    // False for a window that waits without the keyboard while the user goes
    // on typing elsewhere: no window is disabled, as none could then take
    // the keys.
    bool disables_windows = true;
};

class modal_loop {
public:
    // While run runs, the window's EndDialog ends the loop rather than the window.
    bool running() const noexcept { return running_; }
    void end(INT_PTR result) noexcept;

    // Runs `window` modal over the owner of `parent` until it ends, destroys it
    // and returns its result: -1 when it could not be made or WM_QUIT came.
    INT_PTR run(CWnd& window, CWnd* parent, UINT template_id, const modal_window_steps& steps);

private:
    bool running_ = false;
    bool ended_ = false;
    INT_PTR result_ = -1;
};

} // namespace fw
