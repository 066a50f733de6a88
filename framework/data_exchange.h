#pragma once
// Dialog data exchange: CDataExchange and the DDX_/DDV_ routines that a
// window's DoDataExchange calls. Loading (m_bSaveAndValidate FALSE) puts the
// members into the controls; saving reads the controls back and validates.
//
// A failed validation shows its message (from the string table), puts the focus
// on the control concerned and calls Fail, which ends DoDataExchange at once;
// UpdateData then returns FALSE. Fail is only for code running inside UpdateData.

#include "framework/cstring.h"

#include <windows.h>

class CWnd;

namespace fw {

// Thrown by CDataExchange::Fail and caught by UpdateData.
struct data_exchange_failure {};

} // namespace fw

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL save_and_validate) : m_bSaveAndValidate(save_and_validate), m_pDlgWnd(dialog) {}

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;

    // The control with this id, remembered as the one a failure focuses.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Focuses the last prepared control (selecting an edit's text) and ends the
    // exchange.
    [[noreturn]] void Fail();
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);   // once attached, stays attached
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// id is the first radio button of a group; value the index of the checked one, -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& value);

// Saving: fails when the text is longer; loading: limits the edit to as many characters.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int max_chars);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minimum, UINT maximum);

namespace fw {

// A whole number as DDX_Text reads one from an edit: optional blanks around
// the digits, a minus sign only when is_signed, nothing else, and within the
// range of long long. False for anything else.
bool parse_whole_number(const CString& text, bool is_signed, long long& value);

// A string-table message with %1 and %2 filled, or the fallback text when the
// string table lacks it.
CString format_message(UINT string_id, const wchar_t* fallback, const wchar_t* first = nullptr,
                       const wchar_t* second = nullptr);

} // namespace fw
