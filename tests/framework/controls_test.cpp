/*
 * Exercises the common control wrappers on real controls in a dialog built from a resource. The
 * fixture creates the dialog and attaches one wrapper object to each control by its id, so each
 * test starts with fresh, empty controls. Calls go out through the wrappers or helper functions
 * and are read back from the controls. Notifications come back through the dialog's message map,
 * and its two vectors record them for the tests.
 */
#include "framework/basic_controls.h"
#include "framework/combo_box.h"
#include "framework/desktop_controls.h"
#include "framework/list_ctrl.h"
#include "framework/menu.h"
#include "framework/module_state.h"
#include "framework/tab_ctrl.h"
#include "framework/tree_ctrl.h"

#include "framework/test_resources.h"
#include "framework/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The dialog with one control of every kind, its object noting tree selections.
class controls_dialog : public CWnd {
public:
    std::vector<HTREEITEM> selected;
    std::vector<std::pair<HWND, LPARAM>> context_menus;

protected:
    void OnTreeSelChanged(NMHDR* header, LRESULT*)
    {
        // Every notification structure begins with an NMHDR, so the header pointer can be cast
        // once the code, here TVN_SELCHANGED, tells the real type. itemNew is the item that gains
        // the selection.
        selected.push_back(reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem);
    }
    LRESULT OnContextMenu(WPARAM window, LPARAM where)
    {
        // Keeps the position unprocessed, because a request from the keyboard is told apart by the
        // value of this parameter.
        context_menus.emplace_back(reinterpret_cast<HWND>(window), where);
        return 0;
    }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

constinit const fw::message_entry controls_dialog::message_entries[] = {
    fw::on_notify<&controls_dialog::OnTreeSelChanged>(TVN_SELCHANGED, IDC_TREE),
    fw::on_message<&controls_dialog::OnContextMenu>(WM_CONTEXTMENU),
};
constinit const fw::message_map controls_dialog::messages{&CWnd::messages, controls_dialog::message_entries};

class Controls : public testing::Test {
protected:
    // The order matters: the window classes must be registered before a dialog template that uses
    // them can be created, and the controls must exist before a wrapper can attach to them.
    void SetUp() override
    {
        fw::init_common_controls();
        ASSERT_NE(fw_test::create_dialog(dialog, IDD_CONTROLS), nullptr);
        ASSERT_TRUE(list.SubclassDlgItem(IDC_LIST, &dialog));
        ASSERT_TRUE(combo_ex.SubclassDlgItem(IDC_COMBOEX, &dialog));
        ASSERT_TRUE(tree.SubclassDlgItem(IDC_TREE, &dialog));
        ASSERT_TRUE(tabs.SubclassDlgItem(IDC_TABS, &dialog));
        ASSERT_TRUE(progress.SubclassDlgItem(IDC_PROGRESS, &dialog));
        ASSERT_TRUE(combo.SubclassDlgItem(IDC_COMBO, &dialog));
        ASSERT_TRUE(check.SubclassDlgItem(IDC_CHECK, &dialog));
    }
    // Destroys the windows while the wrappers are still alive. The members are destroyed in
    // reverse order, so leaving it to the dialog's destructor would end the controls after their
    // wrappers were gone.
    void TearDown() override { dialog.DestroyWindow(); }

    controls_dialog dialog;
    CListCtrl list;
    CComboBoxEx combo_ex;
    CTreeCtrl tree;
    CTabCtrl tabs;
    CProgressCtrl progress;
    CComboBox combo;
    CButton check;
};

TEST_F(Controls, SortedListViewInsertReturnsThePositionByText)
{
    ASSERT_EQ(list.InsertColumn(0, L"name", LVCFMT_LEFT, 80), 0);
    ASSERT_EQ(list.InsertColumn(1, L"detail", LVCFMT_LEFT, 80), 1);

    struct insert_case {
        const wchar_t* text;
        int position;
    };
    // The index passed is the current end of the list, but the list sorts by text and the returned
    // position is the real one. Charlie goes between alpha and delta at 1, bravo then pushes
    // charlie to 2, and echo lands at 4. A caller must use the returned index for the other
    // columns.
    for (const insert_case& c : {insert_case{L"delta", 0}, insert_case{L"alpha", 0}, insert_case{L"charlie", 1},
                                 insert_case{L"bravo", 1}, insert_case{L"echo", 4}}) {
        EXPECT_EQ(listview_insert_text(list, list.GetItemCount(), c.text), c.position) << c.text;
    }

    EXPECT_EQ(list.GetItemText(0, 0), L"alpha");
    EXPECT_EQ(list.GetItemText(4, 0), L"echo");

    EXPECT_NE(listview_set_item(list, 2, 1, LVIF_TEXT, L"third", 0, 0, 0, 0), 0);
    EXPECT_EQ(list.GetItemText(2, 1), L"third");
    EXPECT_NE(listview_set_item_ansi(list, 3, 1, LVIF_TEXT, "fourth", 0, 0, 0, 0), 0);
    EXPECT_EQ(list.GetItemText(3, 1), L"fourth");

    // The size counts the terminating zero: four characters of room hold "alp" and the zero, and
    // the returned length is 3.
    wchar_t cut[4] = {};
    EXPECT_EQ(listview_get_item_text(list, 0, 0, cut, 4), 3);
    EXPECT_STREQ(cut, L"alp");

    ASSERT_TRUE(list.SetItemData(1, 0xBEEF));
    EXPECT_EQ(list.GetItemData(1), 0xBEEFu);
}

TEST_F(Controls, ComboBoxExInsertsUtf8TextAndFindsItIgnoringCase)
{
    // The bytes C3 A9 are the UTF-8 form of U+00E9; the check below expects one character, not
    // two. Index -1 appends, while index 0 puts the item in front and moves the others, giving
    // First, the server group and #Channel as 0, 1 and 2.
    EXPECT_EQ(comboboxex_insert_item(&combo_ex, -1, 2, "S\xC3\xA9rver group"), 0);
    EXPECT_EQ(comboboxex_insert_item(&combo_ex, -1, 3, "#Channel"), 1);
    EXPECT_EQ(comboboxex_insert_item(&combo_ex, 0, 1, "First"), 0);

    EXPECT_EQ(combo_ex.GetItemText(1), L"S\u00e9rver group");
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = 2;
    ASSERT_TRUE(combo_ex.GetItem(&item));
    // One image argument sets both the normal and the selected image, so the picture stays the
    // same when the item is chosen.
    EXPECT_EQ(item.iImage, 3);
    EXPECT_EQ(item.iSelectedImage, 3);

    EXPECT_EQ(combo_ex.FindStringExact(-1, L"#CHANNEL"), 2);
    // Sends the raw message instead of calling the wrapper, so the window itself must answer it,
    // again ignoring case. A mere prefix such as "#Chan" is no match.
    EXPECT_EQ(combo_ex.SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"first")), 0);
    EXPECT_EQ(combo_ex.FindStringExact(-1, L"#Chan"), CB_ERR);
}

TEST_F(Controls, SelectingATreeItemSendsSelChangedToTheParent)
{
    const HTREEITEM root = tree.InsertItem(L"root");
    const HTREEITEM child = tree.InsertItem(L"child", 1, 2, root);
    ASSERT_TRUE(root && child);
    EXPECT_EQ(tree.GetParentItem(child), root);
    EXPECT_EQ(tree.GetItemText(child), L"child");

    ASSERT_TRUE(tree.SelectItem(child));
    ASSERT_TRUE(tree.SelectItem(root));
    // Two selections give two notifications, in the order made, each naming the newly selected
    // item.
    const std::vector<HTREEITEM> expected{child, root};
    EXPECT_EQ(dialog.selected, expected);
    EXPECT_EQ(tree.GetSelectedItem(), root);

    ASSERT_TRUE(tree.SetItemData(child, 77));
    EXPECT_EQ(tree.GetItemData(child), 77u);
}

TEST_F(Controls, ShiftF10InATreeAsksItsParentForTheContextMenu)
{
    BYTE keys[256] = {};
    ASSERT_TRUE(GetKeyboardState(keys));
    // A sent key message does not change the thread's keyboard state, so Shift is set by hand; the
    // high bit 0x80 means that the key is down.
    const auto press_f10 = [&](bool shift) {
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        tree.SendMessage(WM_SYSKEYDOWN, VK_F10, 0x00440001);
    };
    press_f10(true);
    press_f10(false);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    ASSERT_EQ(dialog.context_menus.size(), 1u) << "F10 alone is the menu bar's";
    EXPECT_EQ(dialog.context_menus[0].first, tree.GetSafeHwnd());
    // The request must carry the keyboard form of the position, so the parent knows there is no
    // mouse point to open the menu at.
    EXPECT_TRUE(fw::is_keyboard_context_menu(dialog.context_menus[0].second));
}

TEST_F(Controls, TabProgressComboAndButtonWrappersRoundTrip)
{
    EXPECT_EQ(tabs.InsertItem(0, L"server"), 0);
    EXPECT_EQ(tabs.InsertItem(1, L"#channel"), 1);
    tabs.SetCurSel(1);
    EXPECT_EQ(tabs.GetCurSel(), 1);

    progress.SetRange32(0, 500);
    progress.SetPos(250);
    EXPECT_EQ(progress.GetPos(), 250);

    combo.AddString(L"Hungarian");
    combo.AddString(L"English (U.K.)");
    // Index 1 is the second string added, which relies on the combo box keeping the order of
    // insertion; a sorted one would put English first.
    combo.SetCurSel(1);
    CString text;
    combo.GetLBText(combo.GetCurSel(), text);
    EXPECT_EQ(text, L"English (U.K.)");

    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
}

} // namespace
