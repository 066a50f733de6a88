#pragma once
// CFontStyleDialog: bold, italic, underline and inverse of one font style.
// The caller sets the four flags (or a whole style with set_style) before
// DoModal and reads them after IDOK. Inverse is shown but disabled, so the
// caller's inverse bit comes back unchanged.

#include <windows.h>

#include <cstdint>

#include "dialogs/dialog_base.h"

class CFontStyleDialog : public CDialogBase {
public:
    explicit CFontStyleDialog(CWnd* parent);

    int m_bold = 0;
    int m_inverse = 0;
    int m_italic = 0;
    int m_underline = 0;

    // The flags from the bits 1, 2, 4 and 8 of a style; other bits are not kept.
    void set_style(std::int32_t style);
    // The style the four flags make, and no other bit.
    std::int32_t style() const;

    void DoDataExchange(CDataExchange* dx) override;
};
