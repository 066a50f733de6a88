#pragma once
// The small window that says the program is finishing: the end shows it when
// the chat logs take longer to write than a moment, with the lines still to
// write, until they are written. The main window has gone by then, so it has
// a taskbar button of its own; and it carries the mark by which a second
// start learns that this copy is still ending (find_running_instance).

#include <windows.h>

#include <cstddef>
#include <optional>

class finishing_window {
public:
    // Shown at once, with `lines` still to write.
    explicit finishing_window(std::size_t lines);
    ~finishing_window();
    finishing_window(const finishing_window&) = delete;
    finishing_window& operator=(const finishing_window&) = delete;

    // The lines still to write; the bar shows how far the writing has come
    // since the window opened.
    void show_left(std::size_t lines);
    // Handles the window's own messages, and what other threads and programs
    // sent to this thread meanwhile, leaving every other window's for good.
    void pump() const;

    // Null when it could not be made.
    HWND window() const { return window_; }

private:
    HWND window_ = nullptr;
    std::size_t first_ = 0;
    std::optional<std::size_t> shown_;
};
