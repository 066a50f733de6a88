/*
 * Swaps the template font of a dialog and its descendants for one font built on demand. apply
 * checks the dialog's face, builds the shared font if there is none yet, and give_font sends it
 * down the window tree. The substitution in use is reached through one pointer, which a scoped
 * object redirects while it lives, so scopes must end in reverse order of creation.
 */
#include "dialogs/dialog_font.h"

#include <cwchar>
#include <iterator>
#include <utility>

#include "framework/registry_key.h"

namespace {

constexpr wchar_t template_face[] = L"MS Shell Dlg";

bool has_template_face(HFONT font)
{
    LOGFONTW description{};
    return GetObjectW(font, sizeof description, &description) == sizeof description &&
           std::wcscmp(description.lfFaceName, template_face) == 0;
}

BOOL CALLBACK set_child_font(HWND child, LPARAM font) noexcept
{
    set_dialog_child_font(child, reinterpret_cast<HFONT>(font));
    return TRUE;
}

void give_font(HWND dialog, HFONT font)
{
    SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EnumChildWindows(dialog, set_child_font, reinterpret_cast<LPARAM>(font));
}

// Returns the pointer itself by reference, so that a scope can exchange it and later put it back.
dialog_font_substitution*& current()
{
    static dialog_font_substitution process_wide;
    static dialog_font_substitution* in_use = &process_wide;
    return in_use;
}

}  // namespace

std::optional<std::wstring> read_shell_dialog_substitute()
{
    const fw::registry_key key = fw::registry_key::open(
        HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes");
    if (!key) return std::nullopt;
    const std::optional<CString> face = key.read_string(L"MS Shell Dlg 2");
    if (!face) return std::nullopt;
    return face->str();
}

dialog_font_substitution::dialog_font_substitution(reader read) : read_(std::move(read)) {}

void dialog_font_substitution::apply(HWND dialog)
{
    const auto dialog_font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    if (!dialog_font || !has_template_face(dialog_font)) return;

    if (!font_.GetSafeHandle()) {
        if (attempted_) return;
        // Set before the read, so that each early return below leaves it set and later calls stop
        // at the check above.
        attempted_ = true;
        const std::optional<std::wstring> face = read_ ? read_() : std::nullopt;
        LOGFONTW description{};
        // The array holds 32 characters with the terminator: a face of 31 fits, one of 32 is
        // refused.
        if (!face || face->empty() || face->size() >= std::size(description.lfFaceName)) return;
        // Height, weight and character set come from the dialog's own font; only the face name is
        // replaced.
        if (GetObjectW(dialog_font, sizeof description, &description) != sizeof description) return;
        std::wmemcpy(description.lfFaceName, face->c_str(), face->size() + 1);
        if (!font_.CreateFontIndirect(&description)) return;
        attempted_ = false;
    }
    give_font(dialog, font_);
}

dialog_font_substitution& current_dialog_font_substitution()
{
    return *current();
}

scoped_dialog_font_substitution::scoped_dialog_font_substitution(dialog_font_substitution::reader read)
    : own_(std::move(read)), previous_(std::exchange(current(), &own_))
{
}

scoped_dialog_font_substitution::~scoped_dialog_font_substitution()
{
    current() = previous_;
}

void set_dialog_child_font(HWND child, HFONT font)
{
    const auto own = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
    if (!own || has_template_face(own)) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}
