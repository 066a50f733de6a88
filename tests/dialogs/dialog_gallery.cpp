// Opens every dialog of the gallery in turn, photographs it and writes its
// picture beside the listing named on the command line; the listing names each
// picture with the control ids of the dialog in tab order. Run on a real
// display driver (tests/dialogs/screenshot.sh).

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dialog_gallery.h"
#include "support/screen_capture.h"

namespace {

using dialog_gallery::entry;

std::vector<entry> every_entry()
{
    std::vector<entry> entries;
    // The list holds functions, and its order is the order of the pictures. A new family has to be
    // added here as well as declared in the header, or its dialogs are not photographed.
    for (auto family : {dialog_gallery::base_entries, dialog_gallery::options_entries,
                        dialog_gallery::connecting_entries, dialog_gallery::prompt_entries,
                        dialog_gallery::appearance_entries, dialog_gallery::favourite_entries,
                        dialog_gallery::keyword_entries, dialog_gallery::stored_list_entries,
                        dialog_gallery::macro_entries, dialog_gallery::dcc_entries}) {
        std::vector<entry> more = family();
        entries.insert(entries.end(), more.begin(), more.end());
    }
    return entries;
}

std::string narrow(const std::wstring& text)
{
    std::string result;
    for (const wchar_t c : text) result += c < 0x80 ? static_cast<char>(c) : '?';
    return result;
}

// "1049 (ComboBox), 1025 (ComboBox), ..." in tab order.
std::string tab_order_text(HWND dialog)
{
    std::string text;
    for (const HWND control : dialog_test::tab_stops(dialog)) {
        wchar_t class_name[64] = {};
        GetClassNameW(control, class_name, 64);
        if (!text.empty()) text += ", ";
        text += std::to_string(GetDlgCtrlID(control)) + " (" + narrow(class_name) + ")";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_gallery LISTING.txt\n");
        return 2;
    }
    const std::string listing_path = argv[1];
    // Keeps the trailing separator: "out\list.txt" gives "out\". Without a separator find_last_of
    // returns npos, adding 1 wraps to 0, and the folder is empty, so the pictures land in the
    // current directory.
    const std::string folder = listing_path.substr(0, listing_path.find_last_of("\\/") + 1);

    // The substitute every current Windows registers, without asking the registry.
    dialog_test::environment env(L"Quillmere Dialog Gallery", [] { return std::wstring(L"Tahoma"); });
    // Binary mode keeps the line ends as plain "\n" on Windows.
    std::ofstream listing(listing_path, std::ios::binary);
    int failures = 0;
    for (const entry& e : every_entry()) {
        const std::string picture = std::to_string(e.template_id) + "-" + e.name + ".png";
        const dialog_gallery::shot shot = e.open(env);
        // A dialog that does not open is counted and skipped, so one failure does not cost the
        // remaining pictures.
        if (!shot.window) {
            std::fprintf(stderr, "%s: the dialog did not open\n", picture.c_str());
            ++failures;
            continue;
        }
        SetWindowPos(shot.window, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        SetForegroundWindow(shot.window);
        // The dialog needs its messages pumped to activate and paint; the forced redraw and the
        // second wait then let the controls settle before the capture.
        test_support::pump_for(400);
        RedrawWindow(shot.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        test_support::pump_for(200);
        // The listing names a picture only once it has been saved, and the tab order is read while
        // the window still exists, before close.
        if (test_support::save_window_picture(shot.window, (folder + picture).c_str())) {
            listing << picture << "  tab order: " << tab_order_text(shot.window) << "\n";
        } else {
            std::fprintf(stderr, "%s: cannot write the picture\n", picture.c_str());
            ++failures;
        }
        if (shot.close) shot.close();
        test_support::pump_for(50);
    }
    // A framework warning fails the run even when each picture was written. The exit code is 0 for
    // success, 1 for failures and 2 for a wrong command line.
    for (const std::wstring& warning : env.warnings) {
        std::fprintf(stderr, "framework warning: %s\n", narrow(warning).c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
