#pragma once
// What the tests of the stored-list managers and editors share: a server list
// and identities to pick from, the modal dialogs answered by the test, and
// readers of list views, trees and pickers.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "framework/ui_hooks.h"

namespace dialog_test {

// Each modal dialog the code under test opens runs the handler of its
// template in place of its loop, with its window. DoModal returns what the
// handler returns, unless the dialog ended itself meanwhile. A template
// without a handler fails the test and is cancelled.
class modal_answers {
public:
    using handler = std::function<INT_PTR(HWND dialog)>;

    modal_answers();
    ~modal_answers();
    modal_answers(const modal_answers&) = delete;
    modal_answers& operator=(const modal_answers&) = delete;

    modal_answers& on(UINT template_id, handler answer);

    std::vector<UINT> opened;

private:
    std::map<UINT, handler> handlers_;
    std::function<INT_PTR(CWnd&, UINT)> previous_;
};

// What a handler returns for a dialog that was expected to end by itself.
inline constexpr INT_PTR still_open = -7;

class StoredListTest : public DialogTest {
protected:
    StoredListTest();

    client_core& core;
    modal_answers answers;
};

// The rows of a list view in the order shown, each its column texts.
std::vector<std::vector<std::wstring>> list_rows(HWND dialog, int id);
int list_columns(HWND dialog, int id);
void select_rows(HWND dialog, int id, std::initializer_list<int> rows);
// A double-click on the row as the list view reports it.
void double_click_row(HWND dialog, int id, int row);

// The tree as an outline: one line per item, two blanks of indent per level.
std::vector<std::wstring> tree_outline(HWND dialog, int id);
std::wstring tree_text(HWND tree, HTREEITEM item);
// The item at that path of texts from the top; null when there is none.
HTREEITEM find_tree_item(HWND tree, const std::vector<const wchar_t*>& path);
// Selects the item at that path of texts from the root; false when there is none.
bool select_tree_item(HWND dialog, int id, std::initializer_list<const wchar_t*> path);
std::wstring selected_tree_text(HWND dialog, int id);

// The text of the picker's selected item (plain combo box or combo-box-ex).
std::wstring choice(HWND dialog, int id);
std::vector<std::wstring> choices(HWND dialog, int id);
// Selects the item with this text and tells the dialog, as the user's choice does.
void choose(HWND dialog, int id, const std::wstring& text);

bool enabled(HWND dialog, int id);
bool checked(HWND dialog, int id);
// The id of the dialog's control that holds the focus (or contains it); 0 for none.
int focused_control(HWND dialog);

}  // namespace dialog_test
