/*
 * Puts three window messages ahead of CControlBar's map, so that a bar takes the mouse as client
 * area and changes size without its border styles, and caps the theme font for the controls
 * inside.
 */
#include "app/program_bar.h"

#include <algorithm>

#include "appearance/appearance_font.h"
#include "appearance/theme.h"
#include "framework/module_state.h"

namespace {

constexpr LONG tallest_font_height = -13;

}  // namespace

constinit const fw::message_entry CProgramBar::message_entries[] = {
    fw::on_message<&CProgramBar::OnNcHitTest>(WM_NCHITTEST),
    fw::on_message<&CProgramBar::OnNcCalcSizeInside>(WM_NCCALCSIZE),
    fw::on_message<&CProgramBar::OnWindowPosChanging>(WM_WINDOWPOSCHANGING),
};
constinit const fw::message_map CProgramBar::messages{&CControlBar::messages, CProgramBar::message_entries};

CProgramBar::CProgramBar()
{
    SetBorders(0, 0, 0, 0);
}

BOOL CProgramBar::Create(CWnd* parent, DWORD style, UINT id)
{
    fw::init_common_controls();
    return CreateBar(nullptr, style, parent, id);
}

LRESULT CProgramBar::OnNcHitTest(WPARAM, LPARAM)
{
    // The whole bar answers as client area, so no point of it acts as a caption or sizing edge.
    return HTCLIENT;
}

LRESULT CProgramBar::OnWindowPosChanging(WPARAM wparam, LPARAM lparam)
{
    // The controls inside draw the bar's edges: a new size needs no new frame.
    const DWORD style = m_dwStyle;
    m_dwStyle &= ~CBRS_BORDER_ANY;
    const LRESULT result = CControlBar::OnWindowPosChanging(wparam, lparam);
    m_dwStyle = style;
    return result;
}

LOGFONTW program_bar_font(const theme& t)
{
    LOGFONTW font = appearance_font(t, 0);
    // A negative lfHeight is a character height, so the larger number is the smaller font: -16
    // becomes -13, while -11 stays.
    font.lfHeight = std::max(font.lfHeight, tallest_font_height);
    return font;
}
