#pragma once
// The password prompt of a connection whose server asks for one: a small
// window of its own, on top of every other, that flashes until the user goes
// to it: only then does it take the keyboard. Enter answers it, Escape
// cancels; it is cancelled when its session quits or loses its connection.
//
// The typed password is masked by one fixed character (a bullet in the Symbol
// face when that face is really there, else the edit's own) in the normal
// text colour: nothing about it shows but its length.

#include <windows.h>

#include <string>

#include "dialogs/bound_dialogs.h"
#include "framework/basic_controls.h"
#include "framework/cstring.h"
#include "framework/gdi_objects.h"
#include "framework/message_map.h"
#include "irc/server_list.h"

class CServerPasswordDialog : public CSessionBoundDialog {
public:
    CServerPasswordDialog(session& s, CWnd* parent);
    ~CServerPasswordDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The password typed, after IDOK, as UTF-8; the dialog's copy is wiped.
    std::string take_password();
    // The edit shows the password in the Symbol face.
    bool symbol_mask() const { return symbol_; }

private:
    void wipe_password();

    CEdit password_edit_;
    CString password_;
    ::server server_;
    CFont symbol_font_;
    bool symbol_ = false;
};
