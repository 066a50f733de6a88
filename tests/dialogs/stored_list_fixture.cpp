/*
 * Answers modal dialogs for tests without a message loop, and reads or works their controls
 * through window messages. While a modal_answers object lives, the modal_dialog hook passes each
 * opened dialog to the handler registered for its template and records the template's id. Such a
 * handler can then use the control helpers, which take the dialog's window and a control id and
 * return texts as plain strings. Some helpers also send the notification that the control would
 * have sent, since the dialog reacts to that and not to the changed state.
 */
#include "stored_list_fixture.h"

#include <commctrl.h>

#include "foundation/text_conversion.h"
#include "framework/wnd.h"
#include "client/client_core.h"

namespace dialog_test {

// The hook captures this object, so it must stay alive and in place while installed. The earlier
// hook is kept for the destructor, which lets objects nest as long as they are destroyed in
// reverse order.
modal_answers::modal_answers() : previous_(fw::current_ui_hooks().modal_dialog)
{
    fw::current_ui_hooks().modal_dialog = [this](CWnd& dialog, UINT template_id) -> INT_PTR {
        // Recorded before the lookup, so a template without a handler shows up in the list too.
        opened.push_back(template_id);
        const auto found = handlers_.find(template_id);
        // An unexpected dialog fails the test and is cancelled, so the code that opened it can
        // carry on.
        if (found == handlers_.end()) {
            ADD_FAILURE() << "no answer for template " << template_id;
            return IDCANCEL;
        }
        return found->second(dialog.m_hWnd);
    };
}

modal_answers::~modal_answers()
{
    fw::current_ui_hooks().modal_dialog = previous_;
}

modal_answers& modal_answers::on(UINT template_id, handler answer)
{
    // A second answer for the same template replaces the first. An answer is not used up and
    // serves each later opening.
    handlers_[template_id] = std::move(answer);
    return *this;
}

// The two groups are added alternately and out of alphabetical order, so grouping or sorting done
// by a dialog shows in its list.
StoredListTest::StoredListTest() : core(env.shell.core())
{
    add_server(core, "Net", "Peer");
    add_server(core, "Alpha", "a1");
    add_server(core, "Net", "Other");
    add_server(core, "Alpha", "a2");
}

namespace {

// Texts longer than 511 characters are cut to fit the buffer.
std::wstring list_text(HWND list, int row, int column)
{
    wchar_t buffer[512] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = static_cast<int>(std::size(buffer));
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
}


// Walks the tree depth first and indents by two blanks per level, so a server under a top-level
// group appears as "  Peer" below "Net".
void outline(HWND tree, HTREEITEM parent, int depth, std::vector<std::wstring>& lines)
{
    for (HTREEITEM item = TreeView_GetChild(tree, parent); item; item = TreeView_GetNextSibling(tree, item)) {
        lines.push_back(std::wstring(static_cast<std::size_t>(depth) * 2, L' ') + tree_text(tree, item));
        outline(tree, item, depth + 1, lines);
    }
}

// An extended combo box hands out its item texts through a message of its own, so choice_at has to
// know the kind first.
bool is_extended(HWND box)
{
    wchar_t name[64] = {};
    GetClassNameW(box, name, 64);
    return std::wstring(name) == WC_COMBOBOXEXW;
}

std::wstring choice_at(HWND box, int index)
{
    if (is_extended(box)) {
        wchar_t buffer[512] = {};
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_TEXT;
        item.iItem = index;
        item.pszText = buffer;
        item.cchTextMax = static_cast<int>(std::size(buffer));
        SendMessageW(box, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return buffer;
    }
    // The length leaves out the terminating null, so the string gets one character more for the
    // call and is trimmed afterwards. A negative length means there is no such item.
    const LRESULT length = SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace

std::vector<std::vector<std::wstring>> list_rows(HWND dialog, int id)
{
    const HWND list = GetDlgItem(dialog, id);
    const int columns = list_columns(dialog, id);
    std::vector<std::vector<std::wstring>> rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        std::vector<std::wstring>& texts = rows.emplace_back();
        // A list without header columns reports zero columns but still has item texts, so at least
        // one column is read.
        for (int column = 0; column < std::max(columns, 1); ++column) texts.push_back(list_text(list, row, column));
    }
    return rows;
}

int list_columns(HWND dialog, int id)
{
    const HWND header = reinterpret_cast<HWND>(SendDlgItemMessageW(dialog, id, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

void select_rows(HWND dialog, int id, std::initializer_list<int> rows)
{
    const HWND list = GetDlgItem(dialog, id);
    // Index -1 addresses all rows at once, which clears the old selection first; an empty list of
    // rows therefore just deselects.
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    for (const int row : rows) {
        LVITEMW state{};
        state.state = LVIS_SELECTED;
        state.stateMask = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    }
}

// Sends only the notification, with the row in iItem. The row is not selected by this, so a test
// that needs the selection calls select_rows first.
void double_click_row(HWND dialog, int id, int row)
{
    NMITEMACTIVATE activation{};
    activation.hdr.hwndFrom = GetDlgItem(dialog, id);
    activation.hdr.idFrom = static_cast<UINT_PTR>(id);
    activation.hdr.code = NM_DBLCLK;
    activation.iItem = row;
    SendMessageW(dialog, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&activation));
}

std::vector<std::wstring> tree_outline(HWND dialog, int id)
{
    std::vector<std::wstring> lines;
    outline(GetDlgItem(dialog, id), TVI_ROOT, 0, lines);
    return lines;
}

std::wstring tree_text(HWND tree, HTREEITEM item)
{
    wchar_t buffer[512] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = buffer;
    data.cchTextMax = static_cast<int>(std::size(buffer));
    TreeView_GetItem(tree, &data);
    return buffer;
}

// Searches one level per path element, and only among the children of the item found before, so
// {"Net", "Peer"} cannot match a Peer in another group. Of equal siblings the first wins; an empty
// path gives null.
HTREEITEM find_tree_item(HWND tree, const std::vector<const wchar_t*>& path)
{
    HTREEITEM parent = TVI_ROOT;
    HTREEITEM found = nullptr;
    for (const wchar_t* text : path) {
        found = nullptr;
        for (HTREEITEM item = TreeView_GetChild(tree, parent); item && !found;
             item = TreeView_GetNextSibling(tree, item)) {
            if (tree_text(tree, item) == text) found = item;
        }
        if (!found) return nullptr;
        parent = found;
    }
    return found;
}

bool select_tree_item(HWND dialog, int id, std::initializer_list<const wchar_t*> path)
{
    const HWND tree = GetDlgItem(dialog, id);
    const HTREEITEM found = find_tree_item(tree, path);
    return found && TreeView_SelectItem(tree, found);
}

std::wstring selected_tree_text(HWND dialog, int id)
{
    const HWND tree = GetDlgItem(dialog, id);
    const HTREEITEM selected = TreeView_GetSelection(tree);
    return selected ? tree_text(tree, selected) : std::wstring();
}

std::wstring choice(HWND dialog, int id)
{
    const HWND box = GetDlgItem(dialog, id);
    const int index = static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0));
    return index < 0 ? std::wstring() : choice_at(box, index);
}

std::vector<std::wstring> choices(HWND dialog, int id)
{
    const HWND box = GetDlgItem(dialog, id);
    std::vector<std::wstring> texts;
    const int count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) texts.push_back(choice_at(box, index));
    return texts;
}

// Setting the selection by message does not raise CBN_SELCHANGE, so it is sent by hand for the
// dialog to react as to a user's choice. The first matching text is taken; without a match the
// test fails and the selection stays.
void choose(HWND dialog, int id, const std::wstring& text)
{
    const std::vector<std::wstring> texts = choices(dialog, id);
    for (std::size_t index = 0; index < texts.size(); ++index) {
        if (texts[index] != text) continue;
        const HWND box = GetDlgItem(dialog, id);
        SendMessageW(box, CB_SETCURSEL, index, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
        return;
    }
    ADD_FAILURE() << "no item " << utf16_to_utf8(text) << " in " << id;
}

bool enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

bool checked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

// Climbs from the focused window to the dialog's direct child, so focus in a combo box's inner
// edit field reports the combo box. The result is 0 when the focus lies outside the dialog or
// nowhere.
int focused_control(HWND dialog)
{
    for (HWND window = GetFocus(); window; window = GetParent(window)) {
        if (GetParent(window) == dialog) return GetDlgCtrlID(window);
    }
    return 0;
}

}  // namespace dialog_test
