/*
 * Moves values between controls and variables, in the direction that m_bSaveAndValidate gives.
 * UpdateData builds a CDataExchange and runs DoDataExchange, whose DDX_ routines prepare a control
 * and so record it in the exchange. A DDV_ check acts on that record, so it belongs directly after
 * the DDX_ call for the same value. A refused value throws, which skips the remaining fields and
 * unwinds to UpdateData; variables saved before that point keep their new values.
 */
#include "framework/data_exchange.h"

#include "framework/module_state.h"
#include "framework/standard_ids.h"
#include "framework/thread_state.h"
#include "framework/ui_hooks.h"
#include "framework/wnd.h"

#include <cerrno>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

// Does not return, since Fail throws; exchange_number counts on that to leave its variable
// untouched. The message box comes first so that Fail can set the focus after the box has closed.
void fail_with(CDataExchange* dx, UINT string_id, const wchar_t* fallback, const wchar_t* first = nullptr,
               const wchar_t* second = nullptr)
{
    AfxMessageBox(fw::format_message(string_id, fallback, first, second), MB_ICONEXCLAMATION, string_id);
    dx->Fail();
}

CString control_text(HWND control)
{
    CString text;
    fw::get_window_text(control, text);
    return text;
}

CString number_text(long long value)
{
    CString text;
    text.Format(L"%lld", value);
    return text;
}

// An edit control's whole number, refused with the prompt `string_id` when it
// is not one or lies outside Number's range.
template <class Number>
void exchange_number(CDataExchange* dx, int id, Number& value, UINT string_id, const wchar_t* fallback)
{
    // Prepared in both directions: loading needs the handle, and when saving a refusal must find
    // this control as the last one.
    const HWND control = dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        SetWindowTextW(control, number_text(value));
        return;
    }
    long long parsed = 0;
    // Parsing happens in long long, which is wider than int and UINT, so the limits compare
    // without wrapping. For a UINT, 4294967296 parses but exceeds 4294967295 and is refused
    // instead of becoming 0.
    if (!fw::parse_whole_number(control_text(control), std::is_signed_v<Number>, parsed) ||
        parsed < std::numeric_limits<Number>::min() || parsed > std::numeric_limits<Number>::max())
        fail_with(dx, string_id, fallback);
    value = static_cast<Number>(parsed);
}

template <class Number>
void validate_range(CDataExchange* dx, Number value, Number minimum, Number maximum)
{
    // Both bounds are allowed values: with 1 to 10, 1 and 10 pass while 0 and 11 fail. Loading
    // checks nothing, so a variable outside the range is still shown.
    if (dx->m_bSaveAndValidate && (value < minimum || value > maximum))
        fail_with(dx, AFX_IDP_PARSE_INT_RANGE, L"Please enter an integer between %1 and %2.", number_text(minimum),
                  number_text(maximum));
}

} // namespace

namespace fw {

bool parse_whole_number(const CString& text, bool is_signed, long long& value)
{
    const wchar_t* start = text.GetString();
    while (std::iswspace(*start)) ++start;
    // wcstoll would accept the sign, so it is refused up front; even "-0" fails for an unsigned
    // number. A leading plus sign passes.
    if (!is_signed && *start == L'-') return false;
    if (!*start) return false;
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    value = std::wcstoll(start, &end, 10);
    // An unmoved end pointer means that no digits were found, as in "abc".
    if (end == start || errno == ERANGE) return false;
    while (std::iswspace(*end)) ++end;
    // "12 " ends at the terminator and passes; "12a" stops at the letter and is refused.
    return *end == L'\0';
}

CString format_message(UINT string_id, const wchar_t* fallback, const wchar_t* first, const wchar_t* second)
{
    CString text;
    if (!text.LoadString(string_id)) text = fallback;
    // A null argument leaves its placeholder standing in the text.
    if (first) text.Replace(L"%1", first);
    if (second) text.Replace(L"%2", second);
    return text;
}

} // namespace fw

HWND CDataExchange::PrepareCtrl(int id)
{
    const HWND control = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), id) : nullptr;
    // A missing control ends the exchange in either direction, with a warning but without moving
    // the focus; UpdateData then returns FALSE.
    if (!control) {
        CString text;
        text.Format(L"data exchange: no control with id %d", id);
        fw::report_warning(text.view());
        throw fw::data_exchange_failure{};
    }
    m_hWndLastControl = control;
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    const HWND control = PrepareCtrl(id);
    // Set after PrepareCtrl, which clears the flag for controls that are not edits.
    m_bEditLastControl = TRUE;
    return control;
}

void CDataExchange::Fail()
{
    // While loading, a failure leaves the focus where it is.
    if (m_bSaveAndValidate && m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        // The range 0 to -1 selects the whole text, so that typing replaces the refused entry.
        if (m_bEditLastControl) ::SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw fw::data_exchange_failure{};
}

BOOL CWnd::UpdateData(BOOL save_and_validate)
{
    CDataExchange exchange(this, save_and_validate);
    fw::thread_state& state = fw::current_thread_state();
    // The slot belongs to the thread, so an UpdateData nested inside another must put the outer
    // window back instead of clearing it.
    const HWND outer_lockout = std::exchange(state.lockout_notify_window, m_hWnd);
    BOOL ok = FALSE;
    try {
        DoDataExchange(&exchange);
        ok = TRUE;
    } catch (const fw::data_exchange_failure&) {
        // The failure has been shown and the control focused.
    } catch (...) {
        // Other exceptions are reported and also end here, so the slot is restored and the caller
        // sees FALSE.
        fw::report_exception(L"data exchange");
    }
    state.lockout_notify_window = outer_lockout;
    return ok;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // Returning before PrepareCtrl means that a repeated exchange leaves the last prepared control
    // as it was.
    if (control.GetSafeHwnd()) return;
    const HWND window = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(window)) {
        fw::report_warning(L"data exchange: a control cannot be attached");
        throw fw::data_exchange_failure{};
    }
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    const HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = control_text(control);
    else
        SetWindowTextW(control, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    exchange_number(dx, id, value, AFX_IDP_PARSE_INT, L"Please enter an integer.");
}

void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    exchange_number(dx, id, value, AFX_IDP_PARSE_UINT, L"Please enter a positive integer.");
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    const HWND control = dx->PrepareCtrl(id);
    // The value is the button state itself: 0 unchecked, 1 checked and, for a three-state box, 2
    // indeterminate.
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(SendMessageW(control, BM_GETCHECK, 0, 0));
    else
        SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    // Walks the sibling windows in their z-order, from the first button up to the next one with
    // WS_GROUP. The style is tested after stepping on, so the first button's own WS_GROUP does not
    // end the loop.
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) value = -1;
    int index = 0;
    do {
        if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (dx->m_bSaveAndValidate) {
                // The first checked button wins; -1 remains when none is checked.
                if (value == -1 && SendMessageW(control, BM_GETCHECK, 0, 0) != BST_UNCHECKED) value = index;
            } else {
                SendMessageW(control, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            // Siblings of other kinds take no index: in a radio button, a label and a radio
            // button, the second button has index 1.
            ++index;
        }
        control = GetWindow(control, GW_HWNDNEXT);
    } while (control && !(GetWindowLongW(control, GWL_STYLE) & WS_GROUP));
}

void DDX_CBString(CDataExchange* dx, int id, CString& value)
{
    const HWND control = dx->PrepareCtrl(id);
    // The low two style bits hold the combo box type, so they are compared as a number and not
    // tested as separate flags.
    const bool drop_list = (GetWindowLongW(control, GWL_STYLE) & 0x3) == CBS_DROPDOWNLIST;
    if (dx->m_bSaveAndValidate) {
        if (!drop_list) {
            value = control_text(control);
            return;
        }
        const LRESULT selected = SendMessageW(control, CB_GETCURSEL, 0, 0);
        value.Empty();
        if (selected == CB_ERR) return;
        const LRESULT length = SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
        if (length == CB_ERR) return;
        // CB_GETLBTEXTLEN does not count the terminator that CB_GETLBTEXT writes, hence the extra
        // character.
        wchar_t* buffer = value.GetBuffer(static_cast<int>(length) + 1);
        const LRESULT copied =
            SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(buffer));
        value.ReleaseBuffer(copied == CB_ERR ? 0 : static_cast<int>(copied));
        return;
    }
    // Starting at -1 searches the list from its top. The message selects an item that begins with
    // the text, ignoring case; without a match the text goes into the edit part.
    if (SendMessageW(control, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) ==
        CB_ERR)
        SetWindowTextW(control, value);   // a drop-down list ignores it
}

void DDX_CBIndex(CDataExchange* dx, int id, int& value)
{
    const HWND control = dx->PrepareCtrl(id);
    // CB_GETCURSEL gives -1 when nothing is selected, and setting -1 clears the selection, so
    // "none" survives both directions.
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
    else
        SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int max_chars)
{
    if (dx->m_bSaveAndValidate) {
        // The length counts UTF-16 units, so a character outside the basic plane counts as two.
        if (value.GetLength() > max_chars)
            fail_with(dx, AFX_IDP_PARSE_STRING_SIZE, L"Please enter no more than %1 characters.",
                      number_text(max_chars));
    } else if (dx->m_hWndLastControl && dx->m_bEditLastControl) {
        // The limit applies to what the user enters, not to text set by the program, so saving
        // still checks the length.
        SendMessageW(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(max_chars), 0);
    }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum)
{
    validate_range(dx, value, minimum, maximum);
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minimum, UINT maximum)
{
    validate_range(dx, value, minimum, maximum);
}
