#pragma once
// What the two frames of a chat window share: the child frame inside the main
// window and the desktop frame of a detached window. Both size a new window
// from the main window or from what the window's record remembers, choose how
// it is first shown, record its placement whenever it changes, and keep the
// active view and the session manager's last activated target in step with
// the window in front.
//
// The pure rules are free functions; chat_frame_state carries a frame's link
// to its document and target and applies them.

#include <windows.h>

#include <string>

#include "appearance/window_settings.h"
#include "model/settings.h"

class CFrameWnd;
class CQuillmereDoc;
class chat_target;

// The position (when remembered) and size of a new chat window.
struct frame_creation_bounds {
    bool has_position = false;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

// Two thirds of the main window's last normal client size, at least 400 by 256;
// with RememberWindowPos, the recorded position and size where the record has them.
frame_creation_bounds chat_frame_bounds(SIZE last_normal_size, bool remember_window_pos, const window_settings& record);

// How a chat frame is shown when it is activated with `show`. The first
// activation follows the recorded state and the options (a child frame opens
// maximised in tab mode); a private chat that the other party opened is shown
// without being activated.
int chat_frame_show_command(bool desktop, bool first, int show, const settings& options,
                            const window_settings& record, bool opened_by_peer);

// Records the frame's state: minimised and maximised always, the rectangle
// (left, top, width, height) only while the window is normal and the record
// does not say that the window belongs to the other kind of frame.
void record_frame_placement(window_settings& record, bool desktop, bool minimised, bool maximised, const RECT& rect);

// A child frame's title: the document's, cut so that ":n" (a window number
// above 0) still fits the 516-character title.
std::wstring chat_frame_title(const std::wstring& document_title, int window_number);

class chat_frame_state {
public:
    // The document being created (the application's creating_document) and its target.
    chat_frame_state();

    // The target while its document is open; null while the document closes.
    chat_target* live_target() const;
    // The constructor's, for the tab bar to know the frame by, until released.
    chat_target* target() const { return target_; }
    // Lets go of the target and the document for good; returns the target held
    // until now (null when it was released before).
    chat_target* release_target();
    bool first_activation() const { return first_activation_; }

    // A desktop frame's remembered place is brought onto the nearest monitor.
    void pre_create(CREATESTRUCTW& cs, bool desktop) const;
    // The show command of this activation.
    int show_command(bool desktop, int show) const;
    // Placements are recorded from the end of the first activation on.
    void end_first_activation() { first_activation_ = false; }
    void save_placement(CFrameWnd& frame, bool desktop) const;
    // After WM_WINDOWPOSCHANGED: a minimised frame gives up the active view; the
    // active frame brought back makes its view the active one.
    void position_changed(CFrameWnd& frame, bool desktop) const;

private:
    CQuillmereDoc* document_;
    chat_target* target_;
    bool first_activation_ = true;
};
