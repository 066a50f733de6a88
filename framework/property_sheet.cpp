/*
 * Wraps the system's property sheet control so that its pages and its frame behave as window
 * objects. Creation runs from create_sheet through PropertySheetW back into sheet_callback, which
 * attaches the sheet object; each page object is attached later, when its own window receives
 * WM_INITDIALOG. From then on the sheet's notifications reach a page through OnNotify, which turns
 * them into the On... calls and hands their answers back. Page order in pages_ is also the index
 * order used in messages to the control, so both must change together. Everything set before the
 * window exists waits in m_psh, m_psp or the modified flag until creation picks it up.
 */
#include "framework/property_sheet.h"

#include "framework/module_state.h"
#include "framework/ui_hooks.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The sheet whose PropertySheetW call is running on this thread: the control's
// callback has no argument of its own to find it.
thread_local CPropertySheet* sheet_being_created = nullptr;

// A page's window becomes its object's at WM_INITDIALOG, the first message a
// page's dialog procedure receives; from then on the framework's procedure sits
// on top of the dialog and this one leaves everything to the default.
INT_PTR CALLBACK page_dialog_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // For WM_INITDIALOG of a property page, lparam points to the page's PROPSHEETPAGEW, whose
    // lParam was set to the object in the CPropertyPage constructor.
    if (message != WM_INITDIALOG) return FALSE;
    const auto* structure = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
    auto* page = structure ? reinterpret_cast<CPropertyPage*>(structure->lParam) : nullptr;
    // A window already attached is answered here and not forwarded again, so that this procedure
    // and the framework's cannot keep calling each other. TRUE lets the system set the default
    // focus.
    if (!page || page->m_hWnd == window) return TRUE;
    return fw::call_guarded(
        [&]() -> INT_PTR {
            // A page object serves one window at a time: if it already has another, the new window
            // stays a plain dialog without an object.
            if (page->m_hWnd || !page->SubclassWindow(window)) return TRUE;
            // The message arrived before the framework's procedure was on top, so it is sent
            // through that procedure by hand; otherwise the page would miss its own WM_INITDIALOG.
            return CallWindowProcW(fw::window_procedure, window, WM_INITDIALOG, wparam, lparam);
        },
        INT_PTR{TRUE}, L"property page initialisation");
}

// Called by the control while PropertySheetW is still running. PSCB_PRECREATE comes before there
// is a window, with the dialog template in lparam; PSCB_INITIALIZED comes with the window made,
// and attaches the object.
int CALLBACK sheet_callback(HWND window, UINT message, LPARAM lparam) noexcept
{
    CPropertySheet* sheet = sheet_being_created;
    if (!sheet) return 0;
    if (message == PSCB_PRECREATE) {
        sheet->ApplyTemplateStyle(reinterpret_cast<DLGTEMPLATE*>(lparam));
        return 0;
    }
    if (message != PSCB_INITIALIZED) return 0;
    // Cleared before OnInitDialog runs, since the sheet is now found through its window. Later
    // callbacks on this thread then return at the null check and cannot attach the sheet twice.
    sheet_being_created = nullptr;
    return fw::call_guarded(
        [&] {
            if (sheet->SubclassWindow(window)) sheet->OnInitDialog();
            return 0;
        },
        0, L"property sheet initialisation");
}

} // namespace

// CPropertyPage

CPropertyPage::CPropertyPage(UINT template_id, UINT caption_id) : CDialog(template_id)
{
    m_psp.dwSize = sizeof m_psp;
    m_psp.dwFlags = PSP_DEFAULT;
    m_psp.pszTemplate = MAKEINTRESOURCEW(template_id);
    m_psp.pfnDlgProc = page_dialog_procedure;
    // The control hands this address back when the page's window is made, so the page object must
    // stay at the same address for as long as a sheet may use it.
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    if (caption_id && caption_.LoadString(caption_id)) {
        m_psp.dwFlags |= PSP_USETITLE;
        // The structure borrows the text of caption_, so changing that string after this point
        // would leave the pointer stale. When the string does not load, the flag stays off and the
        // template's caption is used.
        m_psp.pszTitle = caption_.GetString();
    }
}

CPropertySheet* CPropertyPage::GetSheet() const
{
    // The permanent lookup finds just windows with an attached object, and the cast gives null for
    // a parent of another class.
    return m_hWnd ? dynamic_cast<CPropertySheet*>(FromHandlePermanent(::GetParent(m_hWnd))) : nullptr;
}

// The flag is stored even when there is no window to report from; the first PSN_SETACTIVE then
// passes it on to the sheet.
void CPropertyPage::SetModified(BOOL changed)
{
    modified_ = changed != FALSE;
    const HWND sheet = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (sheet) ::SendMessageW(sheet, changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

BOOL CPropertyPage::OnSetActive() { return TRUE; }

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CPropertyPage::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    const HWND sheet = ::GetParent(m_hWnd);
    // Notifications from the page's own controls carry the control's window in hwndFrom and take
    // the ordinary dialog route. The check on the sender also keeps their codes from being
    // mistaken for the sheet's.
    if (!header || !sheet || header->hwndFrom != sheet) return CDialog::OnNotify(wparam, lparam, result);

    // Zero is consent for the codes that ask a question, and each refusal is nonzero: -1, TRUE or
    // PSNRET_INVALID_NOCHANGEPAGE. The On... methods answer the other way round, so their results
    // are translated and not passed through.
    LRESULT answer = 0;
    switch (header->code) {
    case PSN_SETACTIVE:
        // A page marked changed while its window was being made was not yet
        // known to the sheet by its window: tell it again now that it is.
        if (!active_once_) {
            active_once_ = true;
            if (modified_) ::SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
        }
        answer = OnSetActive() ? 0 : -1;
        break;
    case PSN_KILLACTIVE:
        answer = OnKillActive() ? FALSE : TRUE;
        break;
    case PSN_APPLY:
        answer = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        // A refused apply leaves the page marked as changed.
        if (answer == PSNRET_NOERROR) modified_ = false;
        break;
    case PSN_RESET:
        OnReset();
        break;
    case PSN_QUERYCANCEL:
        answer = OnQueryCancel() ? FALSE : TRUE;
        break;
    default:
        return CDialog::OnNotify(wparam, lparam, result);
    }
    ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, answer);
    *result = answer;
    // A dialog procedure returns just whether it handled the message; the sheet reads the real
    // answer from DWLP_MSGRESULT.
    return TRUE;
}

CPropertyPageEx::CPropertyPageEx(UINT template_id, UINT caption_id, UINT header_title_id, UINT header_subtitle_id)
    : CPropertyPage(template_id, caption_id)
{
    // As with the tab caption, the flag is set only for a text that loaded, and the structure
    // points into the member string.
    if (header_title_id && header_title_.LoadString(header_title_id)) {
        m_psp.dwFlags |= PSP_USEHEADERTITLE;
        m_psp.pszHeaderTitle = header_title_.GetString();
    }
    if (header_subtitle_id && header_subtitle_.LoadString(header_subtitle_id)) {
        m_psp.dwFlags |= PSP_USEHEADERSUBTITLE;
        m_psp.pszHeaderSubTitle = header_subtitle_.GetString();
    }
}

// CPropertySheet

CPropertySheet::CPropertySheet(UINT caption_id, CWnd* parent, UINT select_page)
{
    caption_.LoadString(caption_id);
    init(parent, select_page);
}

CPropertySheet::CPropertySheet(const wchar_t* caption, CWnd* parent, UINT select_page) : caption_(caption)
{
    init(parent, select_page);
}

void CPropertySheet::init(CWnd* parent, UINT select_page)
{
    m_pParentWnd = parent;
    m_psh.dwSize = sizeof m_psh;
    // Not checked against the pages, as none are added yet; BuildPropSheetHeader falls back to
    // page 0 if the number is still out of range.
    m_psh.nStartPage = select_page;
}

CPropertySheet::~CPropertySheet()
{
    // Destroying the window here lets its last messages find pages_ and m_psh still alive. Virtual
    // calls made meanwhile stop at this class, so overrides in a derived sheet no longer run.
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

// Null pages and pages already in the sheet are ignored. Before creation the page is just
// remembered; with a window present it is also handed to the control at once. The caller keeps the
// page object alive, since only its pointer is stored.
void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page || GetPageIndex(page) >= 0) return;
    pages_.push_back(page);
    if (!m_hWnd) return;
    PROPSHEETPAGEW structure = page->m_psp;
    structure.hInstance = AfxFindResourceHandle(structure.pszTemplate, RT_DIALOG);
    // Once PSM_ADDPAGE succeeds the handle belongs to the sheet; if it is refused, it is still
    // ours to destroy.
    if (const HPROPSHEETPAGE handle = CreatePropertySheetPageW(&structure))
        if (!SendMessage(PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(handle))) DestroyPropertySheetPage(handle);
}

void CPropertySheet::RemovePage(CPropertyPage* page)
{
    const int index = GetPageIndex(page);
    if (index < 0) return;
    // The control is told first, while index still names the same page on both sides.
    if (m_hWnd) SendMessage(PSM_REMOVEPAGE, static_cast<WPARAM>(index), 0);
    pages_.erase(pages_.begin() + index);
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    const auto found = std::find(pages_.begin(), pages_.end(), page);
    return found == pages_.end() ? -1 : static_cast<int>(found - pages_.begin());
}

// Before the window exists this is the page the sheet would start on, or null if that number names
// no page.
CPropertyPage* CPropertySheet::GetActivePage() const
{
    if (!m_hWnd) return GetPage(static_cast<int>(m_psh.nStartPage));
    const auto current = reinterpret_cast<HWND>(SendMessage(PSM_GETCURRENTPAGEHWND));
    for (CPropertyPage* page : pages_)
        if (current && page->m_hWnd == current) return page;
    return nullptr;
}

// Gives the stored start page before creation, unchecked, and the tab control's selection
// afterwards; -1 when there is no tab control.
int CPropertySheet::GetActiveIndex() const
{
    if (!m_hWnd) return static_cast<int>(m_psh.nStartPage);
    const HWND tabs = GetTabControl();
    return tabs ? static_cast<int>(::SendMessageW(tabs, TCM_GETCURSEL, 0, 0)) : -1;
}

// Without a window the index becomes the start page. With one, the control makes the switch, and
// the page being left can refuse it through OnKillActive.
BOOL CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount()) return FALSE;
    if (!m_hWnd) {
        m_psh.nStartPage = static_cast<UINT>(index);
        return TRUE;
    }
    return SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(index), 0) != FALSE;
}

// A page that is not in the sheet gives index -1, which the other overload rejects.
BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

HWND CPropertySheet::GetTabControl() const
{
    return m_hWnd ? reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL)) : nullptr;
}

void CPropertySheet::SetTitle(const wchar_t* title)
{
    caption_ = title;
    if (m_hWnd) SendMessage(PSM_SETTITLEW, 0, reinterpret_cast<LPARAM>(caption_.GetString()));
}

// TRUE means that there was a window to send the press to, not that the pages accepted it.
BOOL CPropertySheet::PressButton(int button) const
{
    if (!m_hWnd) return FALSE;
    SendMessage(PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
    return TRUE;
}

// Collects what PropertySheetW reads. It runs at each creation, so pages, titles and start page
// changed since the last one are taken up. Flags are added to m_psh rather than assigned, which
// keeps those set earlier by a derived class or a caller.
void CPropertySheet::BuildPropSheetHeader()
{
    page_structures_.clear();
    for (CPropertyPage* page : pages_) {
        // A copy takes the module handle, leaving the page's own structure unchanged. A template
        // given in memory has no resource to look up.
        PROPSHEETPAGEW structure = page->m_psp;
        if (!(structure.dwFlags & PSP_DLGINDIRECT))
            structure.hInstance = AfxFindResourceHandle(structure.pszTemplate, RT_DIALOG);
        page_structures_.push_back(structure);
    }
    m_psh.dwSize = sizeof m_psh;
    // PSH_MODELESS makes PropertySheetW return the window at once instead of running its own loop;
    // DoModal relies on this too.
    m_psh.dwFlags |= PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_MODELESS | PSH_NOCONTEXTHELP;
    // The start page is given by number, so the flag that selects it by name must be off.
    m_psh.dwFlags &= ~(PSH_USEPSTARTPAGE | PSH_PROPTITLE);
    m_psh.hInstance = AfxGetResourceHandle();
    m_psh.pszCaption = caption_.GetString();
    m_psh.nPages = static_cast<UINT>(page_structures_.size());
    // Taken after the loop, because push_back may move the array. The vector is a member so that
    // the pointer outlives this call.
    m_psh.ppsp = page_structures_.data();
    m_psh.pfnCallback = sheet_callback;
    if (m_psh.nStartPage >= m_psh.nPages) m_psh.nStartPage = 0;
}

void CPropertySheet::ApplyTemplateStyle(DLGTEMPLATE* dialog_template) const
{
    // A style of -1 means that none was asked for; the extended style is then ignored as well.
    if (!dialog_template || template_style_ == static_cast<DWORD>(-1)) return;
    // An extended template starts with its version 1 and the signature 0xFFFF.
    auto* words = reinterpret_cast<WORD*>(dialog_template);
    if (words[1] == 0xFFFF) {
        auto* fields = reinterpret_cast<DWORD*>(words + 4);   // help id, extended style, style
        fields[1] = template_ex_style_;
        fields[2] = template_style_;
    } else {
        dialog_template->style = template_style_;
        dialog_template->dwExtendedStyle = template_ex_style_;
    }
}

HWND CPropertySheet::create_sheet(HWND owner)
{
    if (m_hWnd || pages_.empty()) return nullptr;
    fw::init_common_controls();
    BuildPropSheetHeader();
    m_psh.hwndParent = owner;
    // The callback finds the sheet through this variable. The previous value is kept and put back
    // because a sheet may be created while another one on the same thread is still being made.
    CPropertySheet* const outer = std::exchange(sheet_being_created, this);
    const auto window = reinterpret_cast<HWND>(PropertySheetW(&m_psh));
    sheet_being_created = outer;
    // Failure can come back as null or as -1, and neither is a window.
    if (!window || window == reinterpret_cast<HWND>(-1)) return nullptr;
    // A sheet the callback could not attach is of no use to its object.
    if (m_hWnd != window) {
        ::DestroyWindow(window);
        return nullptr;
    }
    // The control leaves the sheet where the system puts a dialog, at the
    // template's origin in the owner's client area, and nothing moved it since.
    RECT placed{};
    ::GetWindowRect(window, &placed);
    fw::place_unplaced_dialog(window, placed);
    return window;
}

// The current page is cleared when the user finishes with OK or Cancel, but the window stays until
// someone destroys it.
bool CPropertySheet::ended() const { return m_hWnd && SendMessage(PSM_GETCURRENTPAGEHWND) == 0; }

INT_PTR CPropertySheet::end_result() const { return SendMessage(PSM_GETRESULT) > 0 ? IDOK : IDCANCEL; }

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD ex_style)
{
    if (parent) m_pParentWnd = parent;
    template_style_ = style;
    template_ex_style_ = ex_style;
    return create_sheet(fw::parent_or_main_window(m_pParentWnd)) != nullptr;
}

INT_PTR CPropertySheet::DoModal()
{
    if (m_hWnd || pages_.empty()) return -1;
    // An earlier Create may have left a style behind; a modal sheet uses the template's own.
    template_style_ = static_cast<DWORD>(-1);
    return modal_.run(*this, m_pParentWnd, 0,
                      {.create = [this](HWND owner) { return create_sheet(owner) != nullptr; },
                       .own_end = [this]() -> std::optional<INT_PTR> {
                           // Having no value keeps the loop running; a value ends it with IDOK or
                           // IDCANCEL as the control recorded it.
                           if (ended()) return end_result();
                           return std::nullopt;
                       }});
}

void CPropertySheet::EndDialog(int result)
{
    if (modal_.running()) {
        modal_.end(result);
        return;
    }
    if (m_hWnd) DestroyWindow();
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wparam, LPARAM lparam)
{
    // The button's state is taken before the base class handles the press, since applying may
    // disable the button, move the focus or even destroy the sheet.
    const bool apply = message == WM_COMMAND && LOWORD(wparam) == apply_button_id && m_hWnd;
    const HWND apply_button = apply ? ::GetDlgItem(m_hWnd, apply_button_id) : nullptr;
    // Pressed with the mouse, the button has the focus, which it loses to
    // nothing as it disables itself.
    const bool apply_focused = apply_button && ::GetFocus() == apply_button;
    const LRESULT result = CWnd::WindowProc(message, wparam, lparam);
    // If the button is still enabled, as after a page refused the apply, it keeps the focus.
    if (!apply_focused || !m_hWnd || ::IsWindowEnabled(apply_button)) return result;
    const HWND ok = ::GetDlgItem(m_hWnd, IDOK);
    // WM_NEXTDLGCTL is used rather than SetFocus because it also updates the default button; TRUE
    // says that wparam is a window handle.
    if (ok && ::IsWindowEnabled(ok)) SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ok), TRUE);
    return result;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* message)
{
    if (!m_hWnd || message->message < WM_KEYFIRST || message->message > WM_KEYLAST) return FALSE;
    // The keys of other windows on the thread are left to their owners.
    if (message->hwnd != m_hWnd && !::IsChild(m_hWnd, message->hwnd)) return FALSE;
    // An open drop-down list comes first, because the control would take the same key as one for
    // the whole sheet.
    if (fw::close_open_drop_down(m_hWnd, *message)) return TRUE;
    return SendMessage(PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(message)) != FALSE;
}

// CPropertySheetEx

namespace {

// The USEHBM flags tell the control that the header fields hold bitmap handles and not resource
// names. Null arguments leave the header as it was. The handles are only stored, so the caller
// must keep them valid while the sheet uses them.
void use_newer_style(PROPSHEETHEADERW& header, HBITMAP watermark, HPALETTE palette, HBITMAP banner)
{
    if (watermark) {
        header.dwFlags |= PSH_WATERMARK | PSH_USEHBMWATERMARK;
        header.hbmWatermark = watermark;
    }
    if (palette) {
        header.dwFlags |= PSH_USEHPLWATERMARK;
        header.hplWatermark = palette;
    }
    if (banner) {
        header.dwFlags |= PSH_HEADER | PSH_USEHBMHEADER;
        header.hbmHeader = banner;
    }
}

} // namespace

CPropertySheetEx::CPropertySheetEx(UINT caption_id, CWnd* parent, UINT select_page, HBITMAP watermark,
                                   HPALETTE palette, HBITMAP header)
    : CPropertySheet(caption_id, parent, select_page)
{
    use_newer_style(m_psh, watermark, palette, header);
}

CPropertySheetEx::CPropertySheetEx(const wchar_t* caption, CWnd* parent, UINT select_page, HBITMAP watermark,
                                   HPALETTE palette, HBITMAP header)
    : CPropertySheet(caption, parent, select_page)
{
    use_newer_style(m_psh, watermark, palette, header);
}
