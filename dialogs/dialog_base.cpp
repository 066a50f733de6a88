/*
 * Runs a dialog in either of two modes and settles who destroys its window and its object. DoModal
 * sets modal_, and the ending paths and PostNcDestroy branch on it: modal ends through EndDialog,
 * modeless through DestroyWindow, which leads to the deletion. Both ways of opening first fix
 * takes_keyboard_, which show_prompt later reads to activate the window or only flash it.
 */
#include "dialogs/dialog_base.h"

#include "dialogs/dialog_font.h"
#include "dialogs/dialog_shell.h"
#include "framework/wnd.h"

constinit const fw::message_entry CDialogBase::message_entries[] = {
    fw::on_message<&CDialogBase::OnCreate>(WM_CREATE),
};
constinit const fw::message_map CDialogBase::messages{&CDialog::messages, CDialogBase::message_entries};

CDialogBase::CDialogBase(UINT template_id, CWnd* parent) : CDialog(template_id, parent) {}

INT_PTR CDialogBase::DoModal()
{
    // Must precede CDialog::DoModal: PostNcDestroy would otherwise delete an object that its
    // caller owns.
    modal_ = true;
    decide_keyboard();
    set_modal_disables_windows(takes_keyboard_);
    const INT_PTR result = CDialog::DoModal();
    if (keyboard_left_by_network_) get_dialog_shell().keyboard_left_by_network();
    return result;
}

bool CDialogBase::CreateModeless(UINT template_id, CWnd* parent)
{
    decide_keyboard();
    // A failed creation has run the one PostNcDestroy, which deleted the object.
    return Create(template_id, parent) != FALSE;
}

BOOL CDialogBase::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    current_dialog_font_substitution().apply(m_hWnd);
    return result;
}

void CDialogBase::OnOK()
{
    if (ended_now_ || !UpdateData(TRUE) || ended_now_) return;
    EndDialog(IDOK);
    // Stays the last statement, since destroying a modeless window deletes this object.
    if (!modal_) DestroyWindow();
}

void CDialogBase::OnCancel()
{
    CDialog::OnCancel();
    if (!modal_) DestroyWindow();
}

void CDialogBase::PostNcDestroy()
{
    CDialog::PostNcDestroy();
    if (!modal_) delete this;
}

void CDialogBase::end_now(int result)
{
    ended_now_ = true;
    if (modal_)
        EndDialog(result);
    else
        DestroyWindow();
}

void CDialogBase::end_for_network(int result)
{
    // Read before end_now, because ending the dialog moves the focus and may delete the object;
    // the local typing_here outlives both.
    const HWND focus = ::GetFocus();
    const bool typing_here = m_hWnd && (::GetActiveWindow() == m_hWnd || (focus && ::IsChild(m_hWnd, focus)));
    if (modal_) {
        keyboard_left_by_network_ = typing_here;
        end_now(result);
        return;
    }
    end_now(result);  // this object is gone
    if (typing_here) get_dialog_shell().keyboard_left_by_network();
}

void CDialogBase::decide_keyboard()
{
    // An empty prompt_cause_ also differs from network, so a dialog that is no prompt takes the
    // keyboard without the shell being asked.
    takes_keyboard_ = prompt_cause_ != prompt_cause::network || !get_dialog_shell().user_may_be_typing();
}

BOOL CDialogBase::show_prompt()
{
    // The prompt may come while any window is in front, and the main window may be minimised.
    ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, 0);
    // The keyboard's later moves must not bury it either, least of all when it waits.
    fw::keep_on_top(*this);
    if (takes_keyboard_) {
        SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        SetForegroundWindow();
        return TRUE;
    }
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    FlashWindowEx(FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0);
    return FALSE;
}

LRESULT CDialogBase::OnCreate(WPARAM, LPARAM)
{
    // A result of -1 from WM_CREATE makes window creation fail, so it is passed on; other results
    // become 0.
    return Default() == -1 ? -1 : 0;
}
