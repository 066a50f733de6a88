/*
 * Implements the tree-view calls that need more than one message or a filled structure. The item
 * setters and getters each build a zeroed TVITEMW, name in its mask the fields that count, and go
 * through the inline SetItem and GetItem of the class, while the InsertItem overloads funnel into
 * one that fills a TVINSERTSTRUCTW. Nothing is cached here: the items, their texts and their data
 * live in the control, so a call needs an existing window. The message map adds one keyboard
 * handler ahead of those of CWnd.
 */
#include "framework/tree_ctrl.h"

// Both tables are constant-initialised, so they are already filled when static constructors run.
constinit const fw::message_entry CTreeCtrl::message_entries[] = {
    fw::on_message<&CTreeCtrl::OnSysKeyDown>(WM_SYSKEYDOWN),
};
constinit const fw::message_map CTreeCtrl::messages{&CWnd::messages, CTreeCtrl::message_entries};

LRESULT CTreeCtrl::OnSysKeyDown(WPARAM key, LPARAM flags)
{
    // F10 arrives as WM_SYSKEYDOWN even without Alt. The high bit of GetKeyState means Shift is
    // down, and with Alt held as well the key goes on to the default handling.
    if (key != VK_F10 || !(GetKeyState(VK_SHIFT) & 0x8000) || (HIWORD(flags) & KF_ALTDOWN)) return Default();
    // A position of -1 is how WM_CONTEXTMENU says it came from the keyboard, so a handler must
    // choose the menu's place itself.
    SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), -1);
    return 0;
}

HTREEITEM CTreeCtrl::InsertItem(UINT mask, const wchar_t* text, int image, int selected_image, UINT state,
                                UINT state_mask, LPARAM data, HTREEITEM parent, HTREEITEM after) const
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = mask;
    insert.item.pszText = const_cast<wchar_t*>(text);
    insert.item.iImage = image;
    insert.item.iSelectedImage = selected_image;
    insert.item.state = state;
    insert.item.stateMask = state_mask;
    insert.item.lParam = data;
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(const wchar_t* text, HTREEITEM parent, HTREEITEM after) const
{
    // The zeros are placeholders: with only TVIF_TEXT in the mask the control ignores them.
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(const wchar_t* text, int image, int selected_image, HTREEITEM parent,
                                HTREEITEM after) const
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selected_image, 0, 0, 0, parent, after);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    // A full buffer may mean a cut text, so the size doubles until a character is left over. With
    // 300 characters the first pass yields 255, which is not below 255, and the second, with 512,
    // yields 300 and returns. At 1048576 characters the loop stops and returns what fitted.
    for (int size = 256;; size *= 2) {
        CString text;
        TVITEMW info{};
        info.mask = TVIF_TEXT;
        info.hItem = item;
        info.pszText = text.GetBuffer(size);
        info.cchTextMax = size;
        // An empty string thus stands for a failed query as well as for an item without text.
        if (!GetItem(&info)) return {};
        const int length = lstrlenW(info.pszText);
        if (info.pszText != text.GetBuffer()) return CString(info.pszText);  // the control answered with its own text
        text.ReleaseBuffer(length);
        if (length < size - 1 || size >= (1 << 20)) return text;
    }
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const wchar_t* text) const
{
    TVITEMW info{};
    info.mask = TVIF_TEXT;
    info.hItem = item;
    info.pszText = const_cast<wchar_t*>(text ? text : L"");
    return SetItem(&info);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEMW info{};
    info.mask = TVIF_PARAM;
    info.hItem = item;
    // 0 is also the answer for an item whose data is 0, so it does not prove a failure.
    return GetItem(&info) ? static_cast<DWORD_PTR>(info.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) const
{
    TVITEMW info{};
    info.mask = TVIF_PARAM;
    info.hItem = item;
    info.lParam = static_cast<LPARAM>(data);
    return SetItem(&info);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selected_image) const
{
    TVITEMW info{};
    info.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    info.hItem = item;
    // On failure both output arguments keep their old values.
    if (!GetItem(&info)) return FALSE;
    image = info.iImage;
    selected_image = info.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selected_image) const
{
    TVITEMW info{};
    info.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    info.hItem = item;
    info.iImage = image;
    info.iSelectedImage = selected_image;
    return SetItem(&info);
}

// Only the bits in mask change: state 0 with mask TVIS_BOLD removes bold and leaves the selection
// and expansion alone.
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) const
{
    TVITEMW info{};
    info.mask = TVIF_STATE;
    info.hItem = item;
    info.state = state;
    info.stateMask = mask;
    return SetItem(&info);
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL text_only) const
{
    *reinterpret_cast<HTREEITEM*>(rect) = item;
    // The message reads the item handle from the start of the rectangle it is to fill, so rect
    // must not be null, and it holds no usable rectangle after FALSE.
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, text_only, reinterpret_cast<LPARAM>(rect)));
}

HTREEITEM CTreeCtrl::HitTest(POINT point, UINT* flags) const
{
    TVHITTESTINFO info{};
    // The point is in client coordinates; screen coordinates, as from GetCursorPos, must be
    // converted first.
    info.pt = point;
    const auto item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (flags) *flags = info.flags;
    return item;
}

CImageList CTreeCtrl::CreateDragImage(HTREEITEM item) const
{
    CImageList image;
    image.Attach(reinterpret_cast<HIMAGELIST>(SendMessage(TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(item))));
    return image;
}
