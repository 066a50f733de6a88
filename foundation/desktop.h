#pragma once
// Small helpers over the Windows desktop shared by the shell, views and dialogs.

#include <windows.h>

#include <cstdint>
#include <string>

// The main window's placement as "left,top,right,bottom,iconic,zoomed".
// Missing fields read as 0; empty fields are dropped before the fields are assigned.
void parse_window_placement(const std::string& text, RECT& rect, bool& iconic, bool& zoomed);
void format_window_placement(const RECT& rect, bool iconic, bool zoomed, std::string& text);

// A window's stored place, wide enough that no stored value overflows it.
struct window_bounds {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

window_bounds bounds_of(const RECT& rect);

// A stored place brought onto a work area, for a screen that may have changed
// since it was stored: each side at least `minimum` and at most the work
// area's, and moved the least that puts the window wholly inside the area.
RECT fit_to_work_area(const window_bounds& stored, const RECT& work_area, SIZE minimum);
// The same on the work area of the monitor nearest to the stored place, with
// the system's smallest window size as the minimum.
RECT fit_to_nearest_work_area(const window_bounds& stored);

// What a start finds of another copy of this program started from the same
// executable file.
enum class running_instance {
    none,
    // Its main frame has been restored and brought to the foreground.
    brought_forward,
    // It is ending (mark_instance_ending): its hidden frame is left hidden, and
    // a window it shows meanwhile has been brought to the foreground.
    ending,
};
running_instance find_running_instance();
// Marks a window of this copy as one of a copy that is ending, for
// find_running_instance in a later start; the mark goes with the window.
void mark_instance_ending(HWND window);

// Held by a running copy of the program for its data folder, from start-up to
// the end: it tells a copy whether another one uses the same folder (and may be
// writing to it this moment).
class data_folder_claim {
public:
    explicit data_folder_claim(const std::wstring& folder);
    ~data_folder_claim();
    data_folder_claim(const data_folder_claim&) = delete;
    data_folder_claim& operator=(const data_folder_claim&) = delete;

    // Another copy claimed the folder first and still runs.
    bool shared() const { return shared_; }

private:
    HANDLE mutex_;
    bool shared_;
};

// Enumeration callbacks of find_running_instance; lparam is the address of its result.
BOOL CALLBACK match_instance_window(HWND window, LPARAM lparam);
BOOL CALLBACK activate_instance_frame(HWND window, LPARAM lparam);

// Creates every level of a folder path (in the program's narrow encoding, or
// UTF-16). Levels that exist already are fine; failures are not reported.
// Leading backslashes (a network or root-relative path) are kept.
void create_directories(const std::string& path);
void create_directories_w(const std::wstring& path);

// Whether a folder (not a file) is there under that path.
bool is_folder(const std::wstring& path);
