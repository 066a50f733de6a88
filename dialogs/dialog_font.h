#pragma once
// The dialog font: templates ask for "MS Shell Dlg", the face of the older
// systems; dialogs show the face the system registers as the substitute of
// "MS Shell Dlg 2" instead, on the dialog and on every child that uses the
// template's font or none.
//
// One substitute font serves every dialog of the process: it is made from the
// font of the first dialog that needs it (so with that dialog's height) and the
// registry is read for it once; after a failed read the dialogs keep their font
// and the registry is not asked again.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "framework/gdi_objects.h"

// The face registered as the substitute of "MS Shell Dlg 2"; nothing when there
// is none (HKEY_LOCAL_MACHINE, FontSubstitutes).
std::optional<std::wstring> read_shell_dialog_substitute();

class dialog_font_substitution {
public:
    using reader = std::function<std::optional<std::wstring>()>;

    explicit dialog_font_substitution(reader read = read_shell_dialog_substitute);
    dialog_font_substitution(const dialog_font_substitution&) = delete;
    dialog_font_substitution& operator=(const dialog_font_substitution&) = delete;

    // Gives the dialog and its descendants the substitute font when the
    // dialog's own font is "MS Shell Dlg" (the whole name, letter case too).
    void apply(HWND dialog);
    // Null until a dialog has needed it and the substitute could be read.
    HFONT font() const { return font_.GetSafeHandle(); }

private:
    reader read_;
    CFont font_;
    bool attempted_ = false;
};

// The process's substitution, used by every CDialogBase.
dialog_font_substitution& current_dialog_font_substitution();

// Puts a substitution of its own in place of the process's for its lifetime.
class scoped_dialog_font_substitution {
public:
    explicit scoped_dialog_font_substitution(dialog_font_substitution::reader read);
    scoped_dialog_font_substitution(const scoped_dialog_font_substitution&) = delete;
    scoped_dialog_font_substitution& operator=(const scoped_dialog_font_substitution&) = delete;
    ~scoped_dialog_font_substitution();

    dialog_font_substitution& substitution() { return own_; }

private:
    dialog_font_substitution own_;
    dialog_font_substitution* previous_;
};

// A descendant of a dialog whose font was substituted: it takes `font` when it
// has no font of its own or uses "MS Shell Dlg"; any other face stays.
void set_dialog_child_font(HWND child, HFONT font);
