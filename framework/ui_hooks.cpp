/*
 * Routes message boxes, menus, common dialogs, sounds and shell calls either to an installed
 * handler or to the system. The wrappers look up their handler in one process-wide ui_hooks object
 * at the moment of the call, so a scoped_ui_hooks takes effect at once. Those that wait for the
 * user hold a nested_loop mark during the call, and the dialogs then check for a waiting quit
 * before they believe the answer. Apart from that, the end of the code holds the warning sink and
 * turns caught exceptions into its text.
 */
#include "framework/ui_hooks.h"

#include "foundation/text_conversion.h"
#include "framework/common_dialog_library.h"
#include "framework/win_thread.h"

#include <mmsystem.h>
#include <shellapi.h>
#include <shlobj.h>

#include <exception>
#include <string>
#include <utility>

namespace fw {

namespace {

warning_sink& sink()
{
    // Built on first use, so a warning from a static constructor already finds it.
    static warning_sink current = [](std::wstring_view text) {
        // The copy is needed because a string_view need not end in the null that
        // OutputDebugStringW expects.
        std::wstring line(text);
        line += L"\n";
        OutputDebugStringW(line.c_str());
    };
    return current;
}

template <typename Function, typename Request>
BOOL run_common_dialog(const char* name, Request& request)
{
    const auto run = common_dialog_function<Function>(name);
    // The function is found by name at run time; if it cannot be had, the caller sees the same
    // FALSE as for a cancel.
    return run ? run(&request) : FALSE;
}

// The answer of a call that waited for the user, unless a quit ended its loop.
template <typename Answer>
Answer unless_quit(Answer answer, Answer no_answer)
{
    // The answer is an argument and so evaluated before this body: the queue is checked only once
    // the dialog has closed.
    return quit_pending() ? no_answer : answer;
}

// COM on the calling thread for as long as it lives, when the thread has none
// yet: the folder picker's shell namespace objects need it.
class com_apartment {
public:
    // S_FALSE, for a thread that already has a matching apartment, counts as success too and must
    // be balanced by CoUninitialize. With RPC_E_CHANGED_MODE nothing was added, so nothing may be
    // undone.
    com_apartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    com_apartment(const com_apartment&) = delete;
    com_apartment& operator=(const com_apartment&) = delete;
    ~com_apartment()
    {
        if (initialised_) CoUninitialize();
    }

private:
    bool initialised_;
};

} // namespace

ui_hooks& current_ui_hooks()
{
    static ui_hooks hooks;
    return hooks;
}

// Replaces the whole set and does not merge: a handler left empty in hooks means the system call,
// even if the previous set had one. Nested scopes must therefore end in reverse order.
scoped_ui_hooks::scoped_ui_hooks(ui_hooks hooks) : saved_(std::exchange(current_ui_hooks(), std::move(hooks))) {}

scoped_ui_hooks::~scoped_ui_hooks() { current_ui_hooks() = std::move(saved_); }

bool quit_pending()
{
    MSG message{};
    // PM_NOREMOVE leaves the quit in the queue for the outer loop that has to end on it.
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE | PM_NOYIELD) != FALSE;
}

int message_box(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)
{
    // It needs a name: an unnamed temporary would be gone before the call starts.
    const nested_loop marked;
    const auto& hook = current_ui_hooks().message_box;
    // 0 is no button's id, so callers can tell it from a real choice.
    return unless_quit(hook ? hook(owner, text, caption, type) : MessageBoxW(owner, text, caption, type), 0);
}

UINT track_popup_menu(HMENU menu, UINT flags, int x, int y, HWND owner)
{
    const nested_loop marked;
    if (const auto& hook = current_ui_hooks().popup_menu) {
        const UINT chosen = hook(menu, flags, POINT{x, y}, owner);
        // From here the handler's choice is delivered as TrackPopupMenu would. If it picks 105,
        // TPM_RETURNCMD returns 105; without that flag 105 is posted as WM_COMMAND, unless
        // TPM_NONOTIFY is set, and the result is TRUE. A pick of 0 posts nothing.
        if (flags & TPM_RETURNCMD) return chosen;
        if (chosen != 0 && !(flags & TPM_NONOTIFY)) PostMessageW(owner, WM_COMMAND, chosen, 0);
        return TRUE;
    }
    return static_cast<UINT>(TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr));
}

BOOL get_open_file_name(OPENFILENAMEW& request)
{
    const nested_loop marked;
    const auto& hook = current_ui_hooks().file_dialog;
    // The request's buffer may have been filled even when FALSE comes back because of a quit, so
    // callers must go by the result.
    return unless_quit(hook ? hook(request, file_dialog_kind::open)
                            : run_common_dialog<decltype(&GetOpenFileNameW)>("GetOpenFileNameW", request),
                       FALSE);
}

BOOL get_save_file_name(OPENFILENAMEW& request)
{
    const nested_loop marked;
    const auto& hook = current_ui_hooks().file_dialog;
    return unless_quit(hook ? hook(request, file_dialog_kind::save)
                            : run_common_dialog<decltype(&GetSaveFileNameW)>("GetSaveFileNameW", request),
                       FALSE);
}

BOOL choose_colour(CHOOSECOLORW& request)
{
    const nested_loop marked;
    const auto& hook = current_ui_hooks().colour_dialog;
    return unless_quit(hook ? hook(request) : run_common_dialog<decltype(&ChooseColorW)>("ChooseColorW", request),
                       FALSE);
}

BOOL choose_font(CHOOSEFONTW& request)
{
    const nested_loop marked;
    const auto& hook = current_ui_hooks().font_dialog;
    return unless_quit(hook ? hook(request) : run_common_dialog<decltype(&ChooseFontW)>("ChooseFontW", request),
                       FALSE);
}

bool browse_for_folder(HWND owner, const wchar_t* title, std::wstring& folder)
{
    const nested_loop marked;
    if (const auto& hook = current_ui_hooks().browse_folder) {
        auto chosen = hook(owner, title);
        // On a cancel or a quit the caller's folder keeps its old value.
        if (!chosen || quit_pending()) return false;
        folder = std::move(*chosen);
        return true;
    }
    // Stays alive to the end of the function, so COM is still there while the chosen item list is
    // converted and freed.
    const com_apartment com;
    BROWSEINFOW request{};
    request.hwndOwner = owner;
    request.lpszTitle = title;
    request.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&request);
    if (!chosen) return false;
    // SHGetPathFromIDListW is told no size and assumes MAX_PATH characters.
    wchar_t path[MAX_PATH] = {};
    const bool ok = SHGetPathFromIDListW(chosen, path) != FALSE && !quit_pending();
    // The item list belongs to the caller of SHBrowseForFolderW and is freed whether or not a path
    // came out of it.
    CoTaskMemFree(chosen);
    if (ok) folder = path;
    return ok;
}

BOOL play_sound(const wchar_t* sound, HMODULE module, DWORD flags)
{
    if (const auto& hook = current_ui_hooks().play_sound) return hook(sound, module, flags);
    return PlaySoundW(sound, module, flags);
}

HINSTANCE shell_execute(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                        const wchar_t* directory, int show)
{
    if (const auto& hook = current_ui_hooks().shell_execute)
        return hook(owner, verb, file, parameters, directory, show);
    // A value above 32 means success; the handle is otherwise only an error code.
    return ShellExecuteW(owner, verb, file, parameters, directory, show);
}

BOOL flash_window_ex(const FLASHWINFO& request)
{
    if (const auto& hook = current_ui_hooks().flash_window) return hook(request);
    FLASHWINFO copy = request;
    // The result tells whether the window was drawn as active before the call, not whether the
    // call worked.
    return FlashWindowEx(&copy);
}

warning_sink set_warning_sink(warning_sink replacement)
{
    return std::exchange(sink(), std::move(replacement));
}

void report_warning(std::wstring_view text)
{
    // An empty sink is allowed and drops warnings silently.
    if (sink()) sink()(text);
}

void report_exception(const wchar_t* where) noexcept
{
    try {
        std::wstring text = where ? where : L"callback";
        try {
            // Throws the exception being handled again to learn its type. With none in flight this
            // would end the program, which is why the call belongs inside a catch block.
            throw;
        } catch (const std::exception& error) {
            text += L": ";
            text += utf8_to_utf16(error.what());
        } catch (...) {
            text += L": unknown exception";
        }
        report_warning(text);
    } catch (...) {
        // Nothing more can be done without letting it escape.
    }
}

} // namespace fw
