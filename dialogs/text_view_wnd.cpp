/*
 * Notes which mouse button went down, then lets the control handle the press.
 */
#include "dialogs/text_view_wnd.h"

constinit const fw::message_entry CTextViewWnd::message_entries[] = {
    fw::on_message<&CTextViewWnd::OnLButtonDown>(WM_LBUTTONDOWN),
    fw::on_message<&CTextViewWnd::OnRButtonDown>(WM_RBUTTONDOWN),
};
constinit const fw::message_map CTextViewWnd::messages{&CWnd::messages, CTextViewWnd::message_entries};

LRESULT CTextViewWnd::OnLButtonDown(WPARAM, LPARAM)
{
    // Recorded before default processing, so code that runs during it already sees the new value.
    last_button = 1;
    return Default();
}

LRESULT CTextViewWnd::OnRButtonDown(WPARAM, LPARAM)
{
    last_button = 2;
    const LRESULT result = Default();
    // The owner learns of the press through the focus it gets.
    if (focus_on_right_click && m_hWnd) SetFocus();
    return result;
}
