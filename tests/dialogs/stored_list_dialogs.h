#pragma once
// What the tests of the identity, server and connect dialogs share: a data
// folder of the test's own for the client core, sample entries, modal dialogs
// worked step by step, and where the focus is.

#include <windows.h>
#include <commctrl.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dialog_fixture.h"
#include "foundation/text_conversion.h"
#include "foundation/stored_file.h"
#include "framework/cstring.h"
#include "framework/dialog.h"
#include "framework/ui_hooks.h"
#include "irc/server_list.h"
#include "client/client_core.h"
#include "support/temp_folder.h"

namespace dialog_test {

// Runs every modal dialog opened from now on with the next step, in order,
// instead of a message loop; a step returns the dialog's result unless it
// ended the dialog itself. A dialog with no step left, or of another template
// than its step expects, fails the test and is cancelled.
class modal_steps {
public:
    using step = std::function<INT_PTR(CDialog&)>;

    modal_steps()
    {
        fw::current_ui_hooks().modal_dialog = [this](CWnd& window, UINT template_id) -> INT_PTR {
            if (steps_.empty()) {
                ADD_FAILURE() << "an unexpected dialog " << template_id;
                return IDCANCEL;
            }
            auto [expected, run] = std::move(steps_.front());
            steps_.pop_front();
            EXPECT_EQ(template_id, expected);
            window.ShowWindow(SW_SHOW);
            return run(static_cast<CDialog&>(window));
        };
    }
    ~modal_steps()
    {
        fw::current_ui_hooks().modal_dialog = nullptr;
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " dialogs expected but not opened";
    }
    modal_steps(const modal_steps&) = delete;
    modal_steps& operator=(const modal_steps&) = delete;

    modal_steps& then(UINT template_id, step run)
    {
        steps_.emplace_back(template_id, std::move(run));
        return *this;
    }

private:
    std::deque<std::pair<UINT, step>> steps_;
};

// The id of the dialog's control that has the focus (or holds it, as a combo
// box holds its edit field); 0 when none.
inline int focused_control(HWND dialog)
{
    HWND window = GetFocus();
    while (window && GetParent(window) != dialog) window = GetParent(window);
    return window ? GetDlgCtrlID(window) : 0;
}

inline std::wstring resource_text(UINT id)
{
    CString text;
    text.LoadString(id);
    return std::wstring(text.GetString());
}

// Replaces the text of a combo box's edit field key by key, as a user does:
// the box announces each change (CBN_EDITCHANGE), which it does not for a
// text set by a program.
inline void type_into_combo(HWND dialog, int id, const wchar_t* text)
{
    const HWND edit = FindWindowExW(GetDlgItem(dialog, id), nullptr, L"Edit", nullptr);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_CHAR, VK_BACK, 0);
    for (const wchar_t* c = text; *c; ++c) SendMessageW(edit, WM_CHAR, *c, 0);
}

// Sends the notification a control sends its dialog.
inline void notify(HWND dialog, int id, UINT code)
{
    NMHDR header{GetDlgItem(dialog, id), static_cast<UINT_PTR>(id), code};
    SendMessageW(dialog, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&header));
}
inline void command(HWND dialog, int id, UINT code)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The text of a tree item.
inline std::wstring tree_item_text(HWND tree, HTREEITEM item)
{
    wchar_t text[256] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = 256;
    TreeView_GetItem(tree, &tv);
    return text;
}

// The whole server tree, "group" for a group item and "group/name" for a
// server item, in tree order.
inline std::vector<std::wstring> tree_labels(HWND tree)
{
    std::vector<std::wstring> labels;
    for (HTREEITEM group = TreeView_GetRoot(tree); group; group = TreeView_GetNextSibling(tree, group)) {
        const std::wstring group_text = tree_item_text(tree, group);
        labels.push_back(group_text);
        for (HTREEITEM item = TreeView_GetChild(tree, group); item; item = TreeView_GetNextSibling(tree, item))
            labels.push_back(group_text + L"/" + tree_item_text(tree, item));
    }
    return labels;
}

// The selected item as tree_labels names it; empty when none is.
inline std::wstring selected_label(HWND tree)
{
    const HTREEITEM selected = TreeView_GetSelection(tree);
    if (!selected) return {};
    const HTREEITEM parent = TreeView_GetParent(tree, selected);
    return parent ? tree_item_text(tree, parent) + L"/" + tree_item_text(tree, selected)
                  : tree_item_text(tree, selected);
}

// Selects the item tree_labels names so (the nth of that label); false when there is none.
inline bool select_label(HWND tree, const std::wstring& label, int nth = 0)
{
    for (HTREEITEM group = TreeView_GetRoot(tree); group; group = TreeView_GetNextSibling(tree, group)) {
        const std::wstring group_text = tree_item_text(tree, group);
        if (group_text == label && nth-- == 0) return TreeView_SelectItem(tree, group) != FALSE;
        for (HTREEITEM item = TreeView_GetChild(tree, group); item; item = TreeView_GetNextSibling(tree, item)) {
            if (group_text + L"/" + tree_item_text(tree, item) == label && nth-- == 0)
                return TreeView_SelectItem(tree, item) != FALSE;
        }
    }
    return false;
}

inline server server_entry(std::string group, std::string name, std::string host = "irc.example.net",
                           std::vector<port_range> ports = {{6667, 6667}})
{
    server s;
    s.server_group = std::move(group);
    s.server_name = std::move(name);
    s.host = std::move(host);
    s.port_ranges = std::move(ports);
    return s;
}

inline identity identity_entry(std::string nick, server_id last_server = {})
{
    identity i;
    i.nick = std::move(nick);
    i.name = "Full Name";
    i.email = "me@example.net";
    i.last_server_used = std::move(last_server);
    return i;
}

// The client core keeps its files in a folder of the test's own.
class StoredListDialogTest : public DialogTest {
protected:
    StoredListDialogTest() { core().data_folder = utf16_to_utf8(folder_.path()); }

    client_core& core() { return env.shell.core(); }
    std::wstring file(const wchar_t* name) const { return folder_.path() + name; }
    std::string read(const wchar_t* name) const
    {
        std::string content;
        read_stored_file(file(name), content);
        return content;
    }

private:
    temp_folder folder_;
};

}  // namespace dialog_test
