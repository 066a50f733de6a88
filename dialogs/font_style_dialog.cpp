/*
 * Carries a font style through four check boxes: set_style splits it into flags, the data exchange
 * moves the flags to and from the boxes, and style joins them again.
 */
#include "dialogs/font_style_dialog.h"

#include "appearance/appearance.h"
#include "framework/data_exchange.h"
#include "res/appearance_ids.h"

CFontStyleDialog::CFontStyleDialog(CWnd* parent) : CDialogBase(IDD_FONT_STYLE, parent) {}

void CFontStyleDialog::set_style(std::int32_t style)
{
    // The comparison yields 0 or 1, the values a check box takes, whichever bit was set.
    m_bold = (style & font_style_bold) != 0;
    m_italic = (style & font_style_italic) != 0;
    m_underline = (style & font_style_underline) != 0;
    m_inverse = (style & font_style_inverse) != 0;
}

std::int32_t CFontStyleDialog::style() const
{
    return (m_bold ? font_style_bold : 0) | (m_italic ? font_style_italic : 0) |
           (m_underline ? font_style_underline : 0) | (m_inverse ? font_style_inverse : 0);
}

void CFontStyleDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_STYLE_BOLD, m_bold);
    DDX_Check(dx, IDC_STYLE_INVERSE, m_inverse);
    DDX_Check(dx, IDC_STYLE_ITALIC, m_italic);
    DDX_Check(dx, IDC_STYLE_UNDERLINE, m_underline);
}
