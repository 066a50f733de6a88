#pragma once
// fw::unseen_changes: while it lives, a visible window counts as hidden to the
// system, as after WM_SETREDRAW FALSE, but without asking the window's own
// procedure. A control that draws its scroll bars at once on every change (a
// list view does on a new count, a column width or a scroll) then only records
// them: under a theme each such drawing costs milliseconds. Nothing the control
// invalidates meanwhile is kept: the owner invalidates what changed once it is
// over. What the window had waiting to be painted before is repainted whole.

#include <windows.h>

namespace fw {

class unseen_changes {
public:
    explicit unseen_changes(HWND window);
    unseen_changes(const unseen_changes&) = delete;
    unseen_changes& operator=(const unseen_changes&) = delete;
    ~unseen_changes();

private:
    HWND window_;
    bool hidden_;
    bool had_update_ = false;
};

}  // namespace fw
