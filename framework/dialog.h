#pragma once
// CDialog: a dialog box from a template of the resource module, modal or
// modeless.
//
// DoModal creates the dialog modeless and runs it in fw::modal_loop until
// EndDialog: the owner (the top-level window of the parent, or of the main
// window, and its last active popup) is disabled meanwhile, and exactly that
// window is enabled again; a dialog that waits without the keyboard disables
// nothing.
//
// A top-level dialog that neither its template (DS_CENTER) nor its own
// OnInitDialog placed opens centred on its owner (fw::centre_on_owner): the
// system would put it at the template's origin in the owner's client area.

#include "framework/modal_loop.h"
#include "framework/wnd.h"

#include <windows.h>

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT template_id, CWnd* parent = nullptr);
    explicit CDialog(const wchar_t* template_name, CWnd* parent = nullptr);

    virtual INT_PTR DoModal();
    // Modeless; visible when the template says WS_VISIBLE.
    BOOL Create(UINT template_id, CWnd* parent = nullptr);
    BOOL Create(const wchar_t* template_name, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DLGTEMPLATE* dialog_template, CWnd* parent);

    // Ends a modal dialog with the result DoModal returns; hides a modeless one.
    void EndDialog(int result);

    // Runs UpdateData(FALSE); TRUE lets the system focus the first control.
    virtual BOOL OnInitDialog();
    // UpdateData(TRUE), and EndDialog(IDOK) when it succeeds.
    virtual void OnOK();
    virtual void OnCancel();   // EndDialog(IDCANCEL)

    BOOL PreTranslateMessage(MSG* message) override;

    void NextDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 0, FALSE); }
    void PrevDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 1, FALSE); }
    void GotoDlgCtrl(HWND control) const { SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE); }
    void SetDefID(UINT id) const { SendMessage(DM_SETDEFID, id); }
    DWORD GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID)); }
    void MapDialogRect(RECT* rect) const { ::MapDialogRect(m_hWnd, rect); }

    bool IsModal() const { return modal_.running(); }

    UINT m_nIDHelp = 0;
    const wchar_t* m_lpszTemplateName = nullptr;   // a name or MAKEINTRESOURCE id
    CWnd* m_pParentWnd = nullptr;

protected:
    // False for a dialog that waits without the keyboard: DoModal then
    // disables no window (fw::modal_window_steps::disables_windows).
    void set_modal_disables_windows(bool disables) { modal_disables_windows_ = disables; }

    LRESULT HandleInitDialog(WPARAM, LPARAM);
    void OnOkCommand() { OnOK(); }
    void OnCancelCommand() { OnCancel(); }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    bool create_from(const DLGTEMPLATE* dialog_template, HWND owner);

    fw::modal_loop modal_;
    bool modal_disables_windows_ = true;
};

namespace fw {

// A dialog template of the resource module (or the executable), or null.
const DLGTEMPLATE* load_dialog_template(const wchar_t* name);

// The parent's window, else the main window's; null when neither has one.
HWND parent_or_main_window(CWnd* parent);

// The window a modal dialog or message box of `parent` belongs to: the
// top-level window of the parent (or of the main window) and its last active
// popup. Null when there is none.
HWND safe_owner(CWnd* parent);

// Where a dialog of the size of `dialog` opens over `owner`: centred on it, but
// at least `step` right of and below the owner's corner, so that a dialog
// opened from one of its size is offset as a cascaded window is and leaves the
// owner's caption in sight; then moved inside the work area, whose top-left
// corner wins for a dialog larger than it.
POINT centred_dialog_origin(const RECT& dialog, const RECT& owner, const RECT& work_area, int step);

// The offset of a cascaded window: a caption and a dialog frame.
int cascade_step();

// Moves a top-level window to centred_dialog_origin over its owner, on the
// work area of the owner's monitor; on that work area alone when the owner is
// hidden or minimised, or there is none.
void centre_on_owner(HWND window);

// After a dialog's WM_INITDIALOG: centres a top-level dialog that was not
// placed: no DS_CENTER in its style and still at `before`, its window
// rectangle before the initialisation.
void place_unplaced_dialog(HWND dialog, const RECT& before);

// Escape while a drop-down list of the dialog is open and the focus is on
// another control (a button that opened it, say): closes the list and takes
// the key, which would otherwise cancel the whole dialog. With the focus in
// the combo box the box closes its list itself.
bool close_open_drop_down(HWND dialog, const MSG& message);

// A dialog procedure that leaves everything to the default dialog processing:
// the framework's window procedure sits on top of it and sees every message.
INT_PTR CALLBACK default_dialog_procedure(HWND, UINT message, WPARAM, LPARAM) noexcept;

} // namespace fw
