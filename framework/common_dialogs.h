#pragma once
// The system's common dialogs: open or save a file, choose a colour, choose a
// font. Each DoModal runs the system's dialog owned as the framework's modal
// dialogs are (the parent's top-level window, else the main window) and returns
// IDOK or IDCANCEL, or -1 when a quit ended it (whatever the system said; the
// quit stays posted); the request structures are public for the options the
// constructors do not take. Tests answer them through fw::ui_hooks.

#include "framework/cstring.h"

#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

class CWnd;

class CFileDialog {
public:
    // filter: description and pattern pairs separated by "|", ending with "||",
    // as in "Sound files (*.wav)|*.wav||". default_extension: added to a name
    // typed without one (no dot).
    explicit CFileDialog(BOOL open, const wchar_t* default_extension = nullptr, const wchar_t* file_name = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const wchar_t* filter = nullptr,
                         CWnd* parent = nullptr);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;
    virtual ~CFileDialog() = default;

    OPENFILENAMEW m_ofn{};   // lpstrInitialDir, lpstrTitle ... may be set before DoModal

    virtual INT_PTR DoModal();

    CString GetPathName() const;    // the full path chosen
    CString GetFileName() const;    // its last part
    CString GetFileExt() const;     // without the dot
    CString GetFileTitle() const;   // the last part without the extension

private:
    BOOL open_;
    CWnd* parent_;
    std::wstring filter_;   // NUL-separated, as the system reads it
    CString default_extension_;
    std::vector<wchar_t> file_;
};

class CColorDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    CColorDialog(const CColorDialog&) = delete;
    CColorDialog& operator=(const CColorDialog&) = delete;
    virtual ~CColorDialog() = default;

    // lpCustColors points at the dialog's sixteen custom colours (white at first).
    CHOOSECOLORW m_cc{};

    virtual INT_PTR DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }
    COLORREF* GetSavedCustomColors() { return custom_colours_; }

private:
    CWnd* parent_;
    COLORREF custom_colours_[16];
};

class CFontDialog {
public:
    explicit CFontDialog(const LOGFONTW* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS,
                         HDC printer = nullptr, CWnd* parent = nullptr);
    CFontDialog(const CFontDialog&) = delete;
    CFontDialog& operator=(const CFontDialog&) = delete;
    virtual ~CFontDialog() = default;

    CHOOSEFONTW m_cf{};
    LOGFONTW m_lf{};   // the font chosen, after IDOK

    virtual INT_PTR DoModal();
    void GetCurrentFont(LOGFONTW* font) const { *font = m_lf; }
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    int GetSize() const { return m_cf.iPointSize; }   // tenths of a point
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return m_lf.lfWeight; }
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
    BOOL IsItalic() const { return m_lf.lfItalic != 0; }
    BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }

private:
    CWnd* parent_;
};
