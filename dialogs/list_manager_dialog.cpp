/*
 * Runs a list view whose rows carry the address of a stored entry as item data. This class finds
 * the selected rows and hands their entries to the virtual edit and delete methods, which the
 * deriving class supplies. Changes to the rows come back through add_item and remove_item, so the
 * list can shrink while OnDelete is still walking it.
 */
#include "dialogs/list_manager_dialog.h"

#include <commctrl.h>

#include "client/client_core.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/resource_text.h"
#include "dialogs/title_list.h"
#include "dialogs/control_enabling.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/desktop_controls.h"
#include "framework/drawing_held.h"
#include "framework/unseen_changes.h"
#include "res/dialogs_ids.h"

// The list's control id is known only at run time, so the table accepts notifications from the
// whole id range and the handlers compare the id with list_id_.
constinit const fw::message_entry CListManagerDialog::message_entries[] = {
    fw::on_command<&CListManagerDialog::OnNew>(IDC_NEW),
    fw::on_command<&CListManagerDialog::OnDelete>(IDC_DELETE),
    fw::on_command<&CListManagerDialog::OnProperties>(IDC_PROPERTIES),
    fw::on_notify_range<&CListManagerDialog::OnListItemChanged>(LVN_ITEMCHANGED, 0, 0xFFFF),
    fw::on_notify_range<&CListManagerDialog::OnListDblClk>(NM_DBLCLK, 0, 0xFFFF),
};
constinit const fw::message_map CListManagerDialog::messages{&CDialogBase::messages,
                                                             CListManagerDialog::message_entries};

CListManagerDialog::CListManagerDialog(UINT template_id, int list_id, CWnd* parent)
    : CDialogBase(template_id, parent), list_id_(list_id)
{
}

void CListManagerDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, list_id_, list_);
}

BOOL CListManagerDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    list_.SetExtendedStyle(list_.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // fill needs list_ bound to its control by DoDataExchange; the buttons are set afterwards,
    // from the finished list.
    fill();
    UpdateButtons();
    return TRUE;
}

int CListManagerDialog::list_width() const
{
    RECT client{};
    list_.GetClientRect(&client);
    return client.right - client.left;
}

void CListManagerDialog::insert_columns(UINT titles_id, std::span<const int> widths)
{
    // Asking for as many titles as there are widths is what keeps titles[column] in range below.
    const std::vector<std::wstring> titles = split_title_list(resource_text(titles_id).view(), widths.size());
    for (std::size_t column = 0; column < widths.size(); ++column) {
        list_.InsertColumn(static_cast<int>(column), titles[column].c_str(), LVCFMT_LEFT, widths[column]);
    }
}

void CListManagerDialog::insert_even_columns(UINT titles_id, int count)
{
    // The division rounds down: a width of 403 with 4 columns gives 100 each and leaves 3 pixels
    // free. The count must not be zero.
    const std::vector<int> widths(static_cast<std::size_t>(count), list_width() / count);
    insert_columns(titles_id, widths);
}

void CListManagerDialog::add_item(const void* entry, std::span<const std::string> texts, int image)
{
    const CString first = texts.empty() ? CString() : to_cstring(texts.front());
    // Without LVIF_IMAGE the control ignores the image value; with it, -1 would be
    // I_IMAGECALLBACK, a request for the parent to supply the image.
    const UINT mask = LVIF_TEXT | LVIF_PARAM | (image >= 0 ? LVIF_IMAGE : 0U);
    const int index = listview_insert_item(list_, mask, list_.GetItemCount(), first, 0, 0, image,
                                           reinterpret_cast<LPARAM>(entry));
    if (index < 0) return;
    // The first text went in with the row. The others use the index returned, as a sorted view may
    // not have put the row at the end.
    for (std::size_t column = 1; column < texts.size(); ++column) {
        list_.SetItemText(index, static_cast<int>(column), to_cstring(texts[column]));
    }
}

void CListManagerDialog::remove_item(const void* entry)
{
    for (int index = list_.GetItemCount() - 1; index >= 0; --index) {
        // Only addresses are compared; the entry itself is not read.
        if (item_entry(index) == entry) {
            list_.DeleteItem(index);
            return;
        }
    }
}

const void* CListManagerDialog::item_entry(int index) const
{
    return reinterpret_cast<const void*>(list_.GetItemData(index));
}

void CListManagerDialog::UpdateButtons()
{
    // Does nothing until the list control is bound.
    if (!list_.GetSafeHwnd()) return;
    const UINT selected = list_.GetSelectedCount();
    enable_dialog_control(m_hWnd, GetDlgItem(IDC_DELETE), selected >= 1, list_.GetSafeHwnd());
    enable_dialog_control(m_hWnd, GetDlgItem(IDC_PROPERTIES), selected == 1, list_.GetSafeHwnd());
}

void CListManagerDialog::OnListItemChanged(UINT id, NMHDR*, LRESULT*)
{
    if (static_cast<int>(id) == list_id_) UpdateButtons();
}

void CListManagerDialog::OnListDblClk(UINT id, NMHDR* header, LRESULT*)
{
    if (static_cast<int>(id) != list_id_) return;
    const int index = reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem;
    // A double-click on the empty part of the list reports item -1.
    if (index >= 0) edit_item(item_entry(index));
}

void CListManagerDialog::OnProperties()
{
    for (int index = list_.GetItemCount() - 1; index >= 0; --index) {
        if (list_.GetItemState(index, LVIS_SELECTED) != 0) {
            edit_item(item_entry(index));
            // Returns after one entry, so no index is used again after the editor, during which
            // the rows may have changed.
            return;
        }
    }
}

void CListManagerDialog::OnDelete()
{
    // Each removal takes its own row through the list's notification; the list
    // draws once, at the end, also when the rows come back. Unseen meanwhile, it
    // does not draw its scroll bars for every row either: under a theme that
    // took a thousand rows tens of seconds.
    const fw::drawing_held held(list_.m_hWnd);
    // Destruction runs in reverse order: the action below ends first, so rows it brings back are
    // added while the list is still unseen and not drawing.
    const fw::unseen_changes unseen(list_.m_hWnd);
    // One action: every list file the rows belong to is written once, at the
    // end, or none is and the rows are back.
    const stored_files::action one_write(get_dialog_shell().core().stored_files());
    // Going backwards keeps the indexes still to come valid: with rows 1 and 3 selected, removing
    // row 3 leaves row 1 where it was.
    for (int index = list_.GetItemCount() - 1; index >= 0; --index) {
        // The count is read anew because a removal may take more than its own row; if five rows
        // become two, indexes 3 and 2 are passed over.
        if (index < list_.GetItemCount() && list_.GetItemState(index, LVIS_SELECTED) != 0)
            delete_item(item_entry(index));
    }
}
