#pragma once
// Test support for Vellix under Wine: the library loaded by file name as the
// program loads it, a parent window that records what its controls tell it,
// control creation, and pixel capture of a window.
//
// With the null graphics driver windows are never shown, but their device
// contexts keep what was drawn, so a capture reads what a user would see.

#include "vellix/vellix.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vellix_test {

// Vellix.dll, loaded by file name from beside the test executable and freed
// again on destruction. Windows of its classes must be gone by then.
class vellix_library {
public:
    vellix_library();
    vellix_library(const vellix_library&) = delete;
    vellix_library& operator=(const vellix_library&) = delete;
    ~vellix_library();

    HMODULE module() const { return module_; }
    explicit operator bool() const { return module_ != nullptr; }

private:
    HMODULE module_;
};

// Owns a window and destroys it.
class unique_window {
public:
    unique_window() = default;
    explicit unique_window(HWND window) : window_(window) {}
    unique_window(unique_window&& other) noexcept : window_(other.release()) {}
    unique_window& operator=(unique_window&& other) noexcept;
    ~unique_window() { reset(); }

    HWND get() const { return window_; }
    operator HWND() const { return window_; }
    HWND release();
    void reset();

private:
    HWND window_ = nullptr;
};

struct recorded_command {
    WORD id;
    WORD code; // EN_SETFOCUS, EN_KILLFOCUS
    HWND control;
};

struct recorded_notification {
    WPARAM id;
    vx_click click; // copied while the control's record was alive
};

// A visible top-level window at the screen origin that records the messages
// its children send, answers WM_CTLCOLOREDIT with a configurable brush and
// text colour, and otherwise behaves as DefWindowProcW does.
class recording_parent {
public:
    explicit recording_parent(int width = 400, int height = 300);
    recording_parent(const recording_parent&) = delete;
    recording_parent& operator=(const recording_parent&) = delete;
    ~recording_parent();

    HWND hwnd() const { return window_; }

    // From now on WM_CTLCOLOREDIT returns a solid brush of this colour.
    void set_background(COLORREF colour);
    // From now on WM_CTLCOLOREDIT sets this text colour on the control's DC.
    void set_text_colour(COLORREF colour);

    // Called with every message the parent receives, after it was recorded
    // and before it is answered: a parent that acts inside a notification.
    void set_reaction(std::function<void(UINT message, WPARAM wparam, LPARAM lparam)> reaction);

    const std::vector<recorded_command>& commands() const { return commands_; }
    const std::vector<recorded_notification>& notifications() const { return notifications_; }
    int colour_requests() const { return colour_requests_; }
    // How often a message arrived, of every message the parent received.
    int count(UINT message) const;
    void clear();

private:
    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);

    HWND window_ = nullptr;
    HBRUSH background_ = nullptr;
    bool has_text_colour_ = false;
    COLORREF text_colour_ = 0;
    int colour_requests_ = 0;
    std::vector<UINT> messages_;
    std::vector<recorded_command> commands_;
    std::vector<recorded_notification> notifications_;
    std::function<void(UINT, WPARAM, LPARAM)> reaction_;
};

struct control_options {
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD ex_style = 0;
    RECT bounds{0, 0, 200, 100};
    int id = 100;
};

// A "Vellix" window (char text) or a "VellixW" window (wchar_t text).
unique_window create_vellix(HWND parent, const char* text, const control_options& options = {});
unique_window create_vellix(HWND parent, const wchar_t* text, const control_options& options = {});

// A window of the given style that only the default procedure paints, in the
// window colour: what the system draws for the frame of a control.
unique_window default_procedure_window(HWND parent, DWORD style, DWORD ex_style, RECT bounds);

// VXM_APPENDPARAGRAPH with the text and runs, sent as the program sends it.
// A paragraph ends at a line break: an append that does not follow one goes
// on with the last paragraph.
LRESULT append_paragraph(HWND control, std::wstring_view text, const std::vector<text_style_run>& runs = {});
LRESULT append_paragraph(HWND control, std::string_view text, const std::vector<text_style_run>& runs = {});

// A chat line as the program appends it: the text followed by CR LF.
LRESULT append_line(HWND control, std::wstring_view text, const std::vector<text_style_run>& runs = {});
LRESULT append_line(HWND control, std::string_view text, const std::vector<text_style_run>& runs = {});

// Handles every message waiting for this thread.
void pump_messages();

// The pixels of a whole window, frame included, as COLORREF values.
class pixel_capture {
public:
    pixel_capture(int width, int height, POINT client_origin, std::vector<std::uint32_t> pixels);

    int width() const { return width_; }
    int height() const { return height_; }
    // In window coordinates (0, 0 is the outer corner of the frame).
    COLORREF at(int x, int y) const;
    // In client coordinates.
    COLORREF client_at(int x, int y) const { return at(x + client_origin_.x, y + client_origin_.y); }
    POINT client_origin() const { return client_origin_; }

private:
    int width_;
    int height_;
    POINT client_origin_;
    std::vector<std::uint32_t> pixels_; // top-down rows of 0x00RRGGBB
};

// Redraws the window (frame and client area, children too) at once, then
// copies its window device context into a 32-bit DIB.
pixel_capture capture(HWND window);
// The same copy without redrawing first: what the window shows now.
pixel_capture capture_as_is(HWND window);

} // namespace vellix_test
