#pragma once
// Seams around the calls that block on the user or reach outside the process.
// They are compiled into every build and inert: each wrapper calls the system
// unless a test installed a handler for it.

#include <windows.h>
#include <commdlg.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CWnd;

namespace fw {

enum class file_dialog_kind { open, save };

struct ui_hooks {
    // Answers a message box (IDOK, IDYES, ...).
    std::function<int(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)> message_box;

    // Runs a modal dialog instead of its modal loop. The dialog's window exists
    // when the handler runs; the handler may work its controls and returns the
    // result DoModal gives (or ends the dialog itself with EndDialog).
    std::function<INT_PTR(CWnd& dialog, UINT template_id)> modal_dialog;

    // Chooses from a popup menu: the command id picked, 0 for none.
    std::function<UINT(HMENU menu, UINT flags, POINT where, HWND owner)> popup_menu;

    // Fills the dialog's file buffer and returns TRUE, or returns FALSE for cancel.
    std::function<BOOL(OPENFILENAMEW& request, file_dialog_kind kind)> file_dialog;

    // Set rgbResult (colour) or the LOGFONT (font) and return TRUE, or FALSE for cancel.
    std::function<BOOL(CHOOSECOLORW& request)> colour_dialog;
    std::function<BOOL(CHOOSEFONTW& request)> font_dialog;

    // The folder chosen, or nothing for cancel.
    std::function<std::optional<std::wstring>(HWND owner, const wchar_t* title)> browse_folder;

    std::function<BOOL(const wchar_t* sound, HMODULE module, DWORD flags)> play_sound;
    std::function<HINSTANCE(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                            const wchar_t* directory, int show)> shell_execute;
    std::function<BOOL(const FLASHWINFO& request)> flash_window;
};

// The process's hooks; tests assign handlers and reset them afterwards.
ui_hooks& current_ui_hooks();

// Installs handlers for its lifetime and restores the previous ones.
class scoped_ui_hooks {
public:
    explicit scoped_ui_hooks(ui_hooks hooks);
    scoped_ui_hooks(const scoped_ui_hooks&) = delete;
    scoped_ui_hooks& operator=(const scoped_ui_hooks&) = delete;
    ~scoped_ui_hooks();

private:
    ui_hooks saved_;
};

// Whether a WM_QUIT waits in the calling thread's queue. A modal loop of the
// system (a message box, a common dialog) that meets one ends and posts it
// again, and what it returns then is no answer of the user's: under Wine a save
// dialog says "saved" with the name it proposed. So each wrapper below that
// waits for the user answers as for a cancel (0, FALSE, false) when a quit
// waits after the call, a handler's call included. Each also marks its call
// as a nested loop (fw::nested_loop), a handler's call included.
bool quit_pending();

int message_box(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
// A TrackPopupMenu: with TPM_RETURNCMD the command id, else nonzero on success
// (and the chosen command is posted to the owner as WM_COMMAND).
UINT track_popup_menu(HMENU menu, UINT flags, int x, int y, HWND owner);
BOOL get_open_file_name(OPENFILENAMEW& request);
BOOL get_save_file_name(OPENFILENAMEW& request);
BOOL choose_colour(CHOOSECOLORW& request);
BOOL choose_font(CHOOSEFONTW& request);
bool browse_for_folder(HWND owner, const wchar_t* title, std::wstring& folder);
BOOL play_sound(const wchar_t* sound, HMODULE module, DWORD flags);
HINSTANCE shell_execute(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                        const wchar_t* directory, int show);
BOOL flash_window_ex(const FLASHWINFO& request);

// Where the framework reports what it could not let escape (an exception thrown
// by a message handler) and other faults nobody waits for. The default sink
// writes to the debugger output.
using warning_sink = std::function<void(std::wstring_view text)>;
warning_sink set_warning_sink(warning_sink sink);   // returns the previous sink
void report_warning(std::wstring_view text);

// Runs a callback that Win32 calls (a window, dialog, hook or enumeration
// procedure) so that no exception unwinds into the system's frames: an exception
// is reported and the fallback returned instead.
template <class Result, class Function>
Result call_guarded(Function&& function, Result fallback, const wchar_t* where) noexcept;

void report_exception(const wchar_t* where) noexcept;   // inside a catch block

template <class Result, class Function>
Result call_guarded(Function&& function, Result fallback, const wchar_t* where) noexcept
{
    try {
        return function();
    } catch (...) {
        report_exception(where);
        return fallback;
    }
}

} // namespace fw
