#pragma once
// Property sheets on the system's property sheet control.
//
// CPropertyPage: one page, a child dialog from a template of the resource
// module. The sheet creates a page's window the first time the page is shown;
// the page object is attached to it then and answers the sheet's
// notifications:
//   PSN_SETACTIVE  -> OnSetActive (FALSE keeps the page from being shown). The
//                     controls are not loaded again when a page comes back: a
//                     page's members change only when its controls are read.
//   PSN_KILLACTIVE -> OnKillActive: UpdateData(TRUE); a failed validation
//                     keeps the page (and stops Apply and OK).
//   PSN_APPLY      -> OnApply (Apply and OK, every page whose window exists).
//   PSN_RESET      -> OnReset (Cancel).
// SetModified enables the sheet's Apply button, also while the page's window is
// still being made.
//
// CPropertySheet: the sheet. Its window is attached to the object when the
// control calls back at its initialisation, so that every message of the sheet
// then goes through the virtual WindowProc. DoModal runs the sheet modeless
// in fw::modal_loop, as CDialog::DoModal runs a dialog; the loop also ends
// when the control ends the sheet itself. Create makes a modeless sheet. The
// pages are not owned.
//
// The Ex classes take the extra arguments of the newer sheet styles.

#include "framework/cstring.h"
#include "framework/dialog.h"
#include "framework/modal_loop.h"

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <vector>

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    // caption_id: the tab's text; 0 for the template's caption.
    explicit CPropertyPage(UINT template_id, UINT caption_id = 0);

    PROPSHEETPAGEW m_psp{};   // what the sheet is given; lParam is the page

    // The sheet the page's window belongs to, while it has one.
    CPropertySheet* GetSheet() const;
    // Marks the page changed (Apply enabled) or unchanged.
    void SetModified(BOOL changed = TRUE);
    BOOL IsModified() const { return modified_; }

    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();    // UpdateData(TRUE)
    virtual BOOL OnApply();         // OnOK(), TRUE
    virtual void OnReset();         // OnCancel()
    virtual BOOL OnQueryCancel();   // TRUE: the sheet may close

    // The sheet, not the page, ends the dialog: these do nothing.
    void OnOK() override;
    void OnCancel() override;
    // The sheet handles the dialog keys of its pages.
    BOOL PreTranslateMessage(MSG* message) override;
    BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;

protected:
    CString caption_;

private:
    bool modified_ = false;
    bool active_once_ = false;
};

class CPropertyPageEx : public CPropertyPage {
public:
    // The header texts show only in wizards of the newer style.
    explicit CPropertyPageEx(UINT template_id, UINT caption_id = 0, UINT header_title_id = 0,
                             UINT header_subtitle_id = 0);

protected:
    CString header_title_;
    CString header_subtitle_;
};

class CPropertySheet : public CWnd {
public:
    explicit CPropertySheet(UINT caption_id, CWnd* parent = nullptr, UINT select_page = 0);
    explicit CPropertySheet(const wchar_t* caption, CWnd* parent = nullptr, UINT select_page = 0);
    ~CPropertySheet() override;

    PROPSHEETHEADERW m_psh{};

    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    // The page on show, while the sheet's window exists.
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    HWND GetTabControl() const;
    void SetTitle(const wchar_t* title);
    // A button press as the user makes it (PSBTN_OK, PSBTN_APPLYNOW, ...).
    BOOL PressButton(int button) const;

    virtual INT_PTR DoModal();
    // Modeless; style and ex_style replace the template's when not -1 and 0.
    virtual BOOL Create(CWnd* parent = nullptr, DWORD style = static_cast<DWORD>(-1), DWORD ex_style = 0);
    // Ends a modal sheet with result; destroys a modeless one.
    void EndDialog(int result);

    // Runs when the control calls back at its initialisation, the window
    // attached, before the first page is made.
    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* message) override;
    // After Apply: the button disables itself, and the focus it took moves
    // to OK, so that Enter presses OK again.
    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

    // The sheet's buttons, as the control numbers them.
    static constexpr int apply_button_id = 0x3021;

    CWnd* m_pParentWnd = nullptr;

    // Used by the control's callback while the sheet's window is made.
    void ApplyTemplateStyle(DLGTEMPLATE* dialog_template) const;

protected:
    // The header for PropertySheetW, with the pages' structures.
    virtual void BuildPropSheetHeader();

private:
    void init(CWnd* parent, UINT select_page);
    HWND create_sheet(HWND owner);
    // The control ends a modeless sheet by clearing its current page.
    bool ended() const;
    INT_PTR end_result() const;

    CString caption_;
    std::vector<CPropertyPage*> pages_;
    std::vector<PROPSHEETPAGEW> page_structures_;
    DWORD template_style_ = static_cast<DWORD>(-1);
    DWORD template_ex_style_ = 0;
    fw::modal_loop modal_;
};

class CPropertySheetEx : public CPropertySheet {
public:
    explicit CPropertySheetEx(UINT caption_id, CWnd* parent = nullptr, UINT select_page = 0,
                              HBITMAP watermark = nullptr, HPALETTE palette = nullptr, HBITMAP header = nullptr);
    explicit CPropertySheetEx(const wchar_t* caption, CWnd* parent = nullptr, UINT select_page = 0,
                              HBITMAP watermark = nullptr, HPALETTE palette = nullptr, HBITMAP header = nullptr);
};
