// The Connect dialog: which server it offers first, what an identity choice
// selects, and that it hands back only a server item and an identity.

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "dialogs/connect_dialog.h"
#include "res/dialogs_ids.h"
#include "stored_list_dialogs.h"

namespace {

using namespace dialog_test;

class Connect : public StoredListDialogTest {
protected:
    Connect()
    {
        core().servers() = {server_entry("Alpha", "a1"), server_entry("Net", "Hub"), server_entry("Net", "Leaf"),
                            server_entry("Net", "Hub", "second.example.net")};
    }

    void add_identity(const char* nick, server_id last = {}) { core().identities().add(identity_entry(nick, last)); }
};

HWND tree_of(CDialog& d)
{
    return GetDlgItem(d.m_hWnd, IDC_SERVER_TREE);
}

// The nick the identity box shows; empty when none is selected.
std::wstring shown_identity(CDialog& d)
{
    const HWND box = GetDlgItem(d.m_hWnd, IDC_IDENTITY_BOX);
    wchar_t text[64] = {};
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT;
    item.iItem = SendMessageW(box, CB_GETCURSEL, 0, 0);
    item.pszText = text;
    item.cchTextMax = 64;
    if (item.iItem < 0 || !SendMessageW(box, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return {};
    return text;
}

bool ok_enabled(CDialog& d)
{
    return IsWindowEnabled(GetDlgItem(d.m_hWnd, IDOK)) != FALSE;
}

TEST_F(Connect, OpensOnTheDefaultIdentitysLastServerElseTheCallersElseTheFirstGroup)
{
    struct opening_case {
        const char* what;
        server_id default_last;
        server_id callers;
        const wchar_t* selected;
        bool ok;
    };
    const opening_case cases[] = {
        {"the default identity's last server wins", {"Net", "Leaf"}, {"Alpha", "a1"}, L"Net/Leaf", true},
        {"else the caller's", {}, {"Alpha", "a1"}, L"Alpha/a1", true},
        {"else the first group", {}, {}, L"Alpha", false},
        {"a server no longer listed", {"Gone", "x"}, {"Alpha", "a1"}, L"Alpha", false},
    };
    for (const opening_case& c : cases) {
        SCOPED_TRACE(c.what);
        while (!core().identities().empty()) core().identities().remove(&core().identity_entries().front());
        add_identity("ann", c.default_last);
        core().set_default_identity(identity_entry("ann"));
        modal_steps steps;
        steps.then(IDD_CONNECT, [&](CDialog& d) -> INT_PTR {
            EXPECT_EQ(selected_label(tree_of(d)), c.selected);
            EXPECT_EQ(ok_enabled(d), c.ok);
            EXPECT_EQ(shown_identity(d), L"ann");
            return IDCANCEL;
        });
        CConnectDialog(c.callers, &env.main()).DoModal();
        // The record took the stored identity's values.
        EXPECT_EQ(core().default_identity().last_server_used.server_group, c.default_last.server_group);
    }
}

// Picks the identity box's item of that nick as a user does.
void pick_identity(CDialog& d, const wchar_t* nick)
{
    const HWND box = GetDlgItem(d.m_hWnd, IDC_IDENTITY_BOX);
    const LRESULT item = SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(nick));
    ASSERT_NE(item, CB_ERR);
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    command(d.m_hWnd, IDC_IDENTITY_BOX, CBN_SELCHANGE);
}

TEST_F(Connect, PickingAnIdentitySelectsItsLastServerAndOkHandsBackTheFirstOfEqualServers)
{
    add_identity("ann");
    add_identity("bob", {"Net", "Hub"});
    add_identity("cid");
    core().set_default_identity(identity_entry("ann"));
    modal_steps steps;
    steps.then(IDD_CONNECT, [&](CDialog& d) -> INT_PTR {
        EXPECT_TRUE(select_label(tree_of(d), L"Alpha/a1"));
        pick_identity(d, L"cid");   // none recorded: the selection stays
        EXPECT_EQ(selected_label(tree_of(d)), L"Alpha/a1");
        pick_identity(d, L"bob");
        EXPECT_EQ(selected_label(tree_of(d)), L"Net/Hub");
        // The second "Net/Hub" is chosen in the tree; the first in the list is handed back.
        EXPECT_TRUE(select_label(tree_of(d), L"Net/Hub", 1));
        click(d.m_hWnd, IDOK);
        return IDCANCEL;
    });
    CConnectDialog dialog({}, &env.main());
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_NE(dialog.chosen_identity(), nullptr);
    EXPECT_EQ(dialog.chosen_identity()->nick, "bob");
    EXPECT_EQ(dialog.chosen_server(), &core().servers()[1]);
}

TEST_F(Connect, StaysOpenWithoutAServerItemOrAnIdentity)
{
    add_identity("ann");
    core().set_default_identity(identity_entry("ann"));
    modal_steps steps;
    steps.then(IDD_CONNECT, [&](CDialog& d) -> INT_PTR {
        const HWND dialog = d.m_hWnd;
        EXPECT_EQ(selected_label(tree_of(d)), L"Alpha");
        // OK by message on a group, and a double-click on a group: still open.
        SetFocus(GetDlgItem(dialog, IDCANCEL));
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_EQ(focused_control(dialog), IDC_SERVER_TREE);
        notify(dialog, IDC_SERVER_TREE, NM_DBLCLK);
        EXPECT_TRUE(IsWindow(dialog));

        // No identity shown: OK stays off and an OK by message focuses the box.
        EXPECT_TRUE(select_label(tree_of(d), L"Net/Leaf"));
        EXPECT_TRUE(ok_enabled(d));
        SendDlgItemMessageW(dialog, IDC_IDENTITY_BOX, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        command(dialog, IDC_IDENTITY_BOX, CBN_SELCHANGE);
        EXPECT_FALSE(ok_enabled(d));
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_EQ(focused_control(dialog), IDC_IDENTITY_BOX);

        // A double-click on a server with an identity accepts.
        pick_identity(d, L"ann");
        notify(dialog, IDC_SERVER_TREE, NM_DBLCLK);
        return IDCANCEL;
    });
    CConnectDialog dialog({}, &env.main());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(env.boxes.empty());
    ASSERT_NE(dialog.chosen_server(), nullptr);
    EXPECT_EQ(dialog.chosen_server()->server_name, "Leaf");
}

}  // namespace
