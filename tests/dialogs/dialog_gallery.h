#pragma once
// The dialog gallery: every template of the program opened as the user sees
// it and photographed (tests/dialogs/screenshot.sh). Each family of dialogs
// lists its pictures in a function of its own, named in dialog_gallery.cpp.

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dialog_harness.h"

namespace dialog_gallery {

// A window opened for its picture, and how to end it afterwards.
struct shot {
    HWND window = nullptr;
    std::function<void()> close;
};

struct entry {
    unsigned template_id;
    std::string name;   // the picture is "<template_id>-<name>.png"
    std::function<shot(dialog_test::environment&)> open;
};

// A modeless CDialogBase made with these arguments; ended by destroying it.
template <class Dialog, class... Arguments>
shot open_modeless(unsigned template_id, dialog_test::environment& env, Arguments&&... arguments)
{
    auto* dialog = new Dialog(std::forward<Arguments>(arguments)...);
    if (!dialog->CreateModeless(template_id, &env.main())) return {};
    const HWND window = dialog->m_hWnd;
    return {window, [window] { DestroyWindow(window); }};
}

std::vector<entry> base_entries();
std::vector<entry> options_entries();
std::vector<entry> connecting_entries();
std::vector<entry> prompt_entries();
std::vector<entry> appearance_entries();
std::vector<entry> favourite_entries();
std::vector<entry> keyword_entries();
std::vector<entry> stored_list_entries();
std::vector<entry> macro_entries();
std::vector<entry> dcc_entries();

}  // namespace dialog_gallery
