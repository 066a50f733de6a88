/*
 * Wraps the system's file, colour and font dialogs in objects that hold the request structure and
 * the buffers it points to. Each constructor fills in the options, DoModal sets the owner and runs
 * the dialog through an fw function, and modal_result turns the answer into a dialog code. The
 * getters then read what the system left in the object, so the object must outlive the call and
 * the pointers taken from it.
 */
#include "framework/common_dialogs.h"

#include "framework/dialog.h"
#include "framework/ui_hooks.h"

#include <algorithm>
#include <cwchar>

namespace {

// Room for one long path, or for the folder and names of several files.
constexpr std::size_t file_buffer_size = 8192;

// "a|b|c|d||" becomes "a\0b\0c\0d\0\0": the pairs the system reads.
std::wstring system_filter(const wchar_t* filter)
{
    std::wstring converted = filter ? filter : L"";
    std::replace(converted.begin(), converted.end(), L'|', L'\0');
    while (!converted.empty() && converted.back() == L'\0') converted.pop_back();
    // One NUL ends the last pattern and the second ends the list. An empty filter stays empty, so
    // that DoModal passes null instead.
    if (!converted.empty()) converted.append(2, L'\0');
    return converted;
}

// What DoModal returns for the system's answer; a quit that ended the dialog
// stays posted for the outer loop.
INT_PTR modal_result(BOOL chosen)
{
    if (chosen) return IDOK;
    return fw::quit_pending() ? -1 : IDCANCEL;
}

} // namespace

CFileDialog::CFileDialog(BOOL open, const wchar_t* default_extension, const wchar_t* file_name, DWORD flags,
                         const wchar_t* filter, CWnd* parent)
    : open_(open), parent_(parent), filter_(system_filter(filter)), default_extension_(default_extension),
      file_(file_buffer_size, L'\0')
{
    // The copy stops one short of the buffer, so the last element stays NUL however long the name
    // is.
    if (file_name) std::wcsncpy(file_.data(), file_name, file_.size() - 1);
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = flags | OFN_EXPLORER;
}

INT_PTR CFileDialog::DoModal()
{
    m_ofn.hwndOwner = fw::safe_owner(parent_);
    // These four fields are set on each call and replace what a caller stored in them; other m_ofn
    // options are kept.
    m_ofn.lpstrFile = file_.data();
    m_ofn.nMaxFile = static_cast<DWORD>(file_.size());
    m_ofn.lpstrFilter = filter_.empty() ? nullptr : filter_.c_str();
    m_ofn.lpstrDefExt = default_extension_.IsEmpty() ? nullptr : default_extension_.GetString();
    return modal_result(open_ ? fw::get_open_file_name(m_ofn) : fw::get_save_file_name(m_ofn));
}

CString CFileDialog::GetPathName() const { return CString(file_.data()); }

CString CFileDialog::GetFileName() const
{
    const CString path = GetPathName();
    // Either slash may separate the parts: in "C:\music\song.wav" the last one is at 8, so the
    // name starts at 9. With no slash both searches give -1 and the whole path is the name.
    const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    return slash < 0 ? path : path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    // Only the last dot counts: "a.b.wav" gives "a.b" here and "wav" from GetFileExt.
    return dot < 0 ? name : name.Left(dot);
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : parent_(parent)
{
    std::fill(std::begin(custom_colours_), std::end(custom_colours_), RGB(255, 255, 255));
    m_cc.lStructSize = sizeof m_cc;
    m_cc.rgbResult = initial;
    // CC_RGBINIT makes the dialog start on rgbResult.
    m_cc.Flags = flags | CC_RGBINIT;
    m_cc.lpCustColors = custom_colours_;
}

INT_PTR CColorDialog::DoModal()
{
    m_cc.hwndOwner = fw::safe_owner(parent_);
    return modal_result(fw::choose_colour(m_cc));
}

CFontDialog::CFontDialog(const LOGFONTW* initial, DWORD flags, HDC printer, CWnd* parent) : parent_(parent)
{
    if (initial) m_lf = *initial;
    m_cf.lStructSize = sizeof m_cf;
    // Without an initial font the flag is left out, so the zeroed m_lf is not taken as a
    // selection.
    m_cf.Flags = flags | (initial ? CF_INITTOLOGFONTSTRUCT : 0);
    m_cf.hDC = printer;
}

INT_PTR CFontDialog::DoModal()
{
    m_cf.hwndOwner = fw::safe_owner(parent_);
    m_cf.lpLogFont = &m_lf;
    return modal_result(fw::choose_font(m_cf));
}
