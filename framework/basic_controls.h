/*
 * Gives typed access to four standard controls by sending window messages through the CWnd base.
 * Each Create only supplies the window class name; the other members need an existing window. The
 * classes hold no data of their own, so getters ask the control afresh and setters take effect in
 * it directly.
 */
#pragma once
// Wrappers of the standard controls: edit, button, static text, progress bar.
// Thin: each member is the control message it names.

#include "framework/wnd.h"

#include <windows.h>
#include <commctrl.h>

// Positions are zero-based character indexes, and a selection's end lies one past its last
// character.
class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(L"EDIT", nullptr, style, rect, parent, id);
    }

    void GetSel(int& start, int& end) const
    {
        DWORD first = 0, last = 0;
        // The positions come back through the pointers because the message's return value has only
        // 16 bits for each and cannot carry one above 65535.
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
        start = static_cast<int>(first);
        end = static_cast<int>(last);
    }
    // SetSel(0, -1) selects the whole text; a start of -1 removes the selection.
    void SetSel(int start, int end, BOOL no_scroll = FALSE) const
    {
        SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
        // EM_SETSEL does not scroll, so the caret could otherwise stay out of view.
        if (!no_scroll) SendMessage(EM_SCROLLCARET);
    }
    // With nothing selected the text is inserted at the caret. By default the user cannot undo the
    // change.
    void ReplaceSel(const wchar_t* text, BOOL can_undo = FALSE) const
    {
        SendMessage(EM_REPLACESEL, can_undo, reinterpret_cast<LPARAM>(text));
    }
    // Limits what the user can enter; text already there or set by the program may be longer.
    void SetLimitText(UINT limit) const { SendMessage(EM_SETLIMITTEXT, limit); }
    // The default 0 asks for the control's largest limit instead of forbidding input.
    void LimitText(int limit = 0) const { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(limit)); }
    UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
    // Works on multi-line controls only; a null rect restores the default formatting area.
    void SetRect(const RECT* rect) const { SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(rect)); }
    void GetRect(RECT* rect) const { SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(rect)); }
    BOOL CanUndo() const { return static_cast<BOOL>(SendMessage(EM_CANUNDO)); }
    BOOL Undo() const { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
    void EmptyUndoBuffer() const { SendMessage(EM_EMPTYUNDOBUFFER); }
    void Cut() const { SendMessage(WM_CUT); }
    void Copy() const { SendMessage(WM_COPY); }
    void Paste() const { SendMessage(WM_PASTE); }
    // Deletes the selection without touching the clipboard, unlike Cut.
    void Clear() const { SendMessage(WM_CLEAR); }
    BOOL SetReadOnly(BOOL read_only = TRUE) const { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, read_only)); }
    // The control raises this flag when the user edits; SetModify(FALSE) marks the present text as
    // unchanged.
    BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
    void SetModify(BOOL modified = TRUE) const { SendMessage(EM_SETMODIFY, modified); }
    // Zero makes the control show the typed characters themselves.
    void SetPasswordChar(wchar_t ch) const { SendMessage(EM_SETPASSWORDCHAR, ch); }
    // Gives 1, not 0, for an empty control.
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
    int GetFirstVisibleLine() const { return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE)); }
    // The message takes the horizontal amount first, so the arguments change places. Both are
    // relative to the present position.
    void LineScroll(int lines, int chars = 0) const { SendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), lines); }
    // With -1 the answer is the line of the caret, or the line where the selection starts.
    int LineFromChar(int index = -1) const { return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(index))); }
};

class CButton : public CWnd {
public:
    BOOL Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(L"BUTTON", caption, style, rect, parent, id);
    }

    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) const { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    // Changes only the pressed look; the check state stays as it is.
    void SetState(BOOL highlight) const { SendMessage(BM_SETSTATE, highlight); }
    // The low word of a window style belongs to the window class, the high word to the general WS_
    // styles, hence the mask.
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) const { SendMessage(BM_SETSTYLE, style, redraw); }
    // Returns the icon set before, or null, so that a caller who owns it can destroy it.
    HICON SetIcon(HICON icon) const
    {
        return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
    }
    HBITMAP SetBitmap(HBITMAP bitmap) const
    {
        return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    // Acts like a click by the user, so the parent is notified with BN_CLICKED.
    void Click() const { SendMessage(BM_CLICK); }
};

class CStatic : public CWnd {
public:
    // Statics that nobody addresses can share the default id 0xFFFF; CCmdUI::DoUpdate passes over
    // that id.
    BOOL Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF)
    {
        return CWnd::Create(L"STATIC", text, style, rect, parent, id);
    }

    HICON SetIcon(HICON icon) const
    {
        return reinterpret_cast<HICON>(SendMessage(STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
    }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETIMAGE, IMAGE_ICON)); }
    HBITMAP SetBitmap(HBITMAP bitmap) const
    {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
};

class CProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(PROGRESS_CLASSW, nullptr, style, rect, parent, id);
    }

    void SetRange32(int lower, int upper) const { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    void GetRange(int& lower, int& upper) const
    {
        PBRANGE range{};
        // FALSE only selects which limit the message returns, and that value is dropped; both
        // limits arrive in range.
        SendMessage(PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
        lower = range.iLow;
        upper = range.iHigh;
    }
    // Returns the position before the change, as OffsetPos and StepIt do.
    int SetPos(int position) const { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(position))); }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
    int OffsetPos(int delta) const { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta))); }
    int SetStep(int step) const { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
    // Advances by the amount given to SetStep and starts over from the lower limit once the upper
    // one is passed.
    int StepIt() const { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};
