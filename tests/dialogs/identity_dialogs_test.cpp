// The Edit identity and Manage identities dialogs against a real identity
// list whose model writes identities.xml into the test's own folder.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/edit_identity_dialog.h"
#include "dialogs/manage_identities_dialog.h"
#include "foundation/desktop.h"
#include "framework/combo_box.h"
#include "model/auto_join_list.h"
#include "model/connection_script_list.h"
#include "model/identity_file.h"
#include "res/dialogs_ids.h"
#include "services/favourite_list.h"
#include "stored_list_dialogs.h"

namespace {

using namespace dialog_test;

// Drives the identity dialogs modally through scripted steps and checks what they leave in memory,
// on disk and in message boxes. A test queues handlers with modal_steps and calls DoModal; each
// handler then acts on the open dialog and returns the code to close it with if it is still open.
// The fixture offers both sides for comparison: nicks() reads the list in memory, saved_default()
// reads the file afresh. The cascade tests at the end build on the same fixture and put one of
// four files in trouble before a delete or rename.
class IdentityDialogs : public StoredListDialogTest {
protected:
    // The reference is to the identity in the core's list, so tests can set further fields through
    // it and hand its address to a dialog.
    identity& add(const char* nick) { return core().identities().add(identity_entry(nick)); }

    // The default nick identities.xml names.
    std::string saved_default()
    {
        // Loaded into a throwaway list, so the answer comes from the file and the core's own
        // identities are not touched.
        identity_list loaded;
        std::string nick;
        load_identities(loaded, core().data_folder, nick, nullptr, 0);
        return nick;
    }

    std::vector<std::string> nicks()
    {
        std::vector<std::string> result;
        for (const identity& i : core().identity_entries())
            result.push_back(i.nick);
        return result;
    }
};

// What a test types into the three text fields, in the order in which the dialog checks them.
struct identity_input {
    const wchar_t* nick;
    const wchar_t* name;
    const wchar_t* email;
};

void fill(HWND dialog, const identity_input& input)
{
    type_text(dialog, IDC_NICK, input.nick);
    type_text(dialog, IDC_FULL_NAME, input.name);
    type_text(dialog, IDC_EMAIL, input.email);
}

// Each case breaks a field and expects one message, with focus on that field. Where two fields are
// bad, as with both name and e-mail empty, the earlier one must be named.
TEST_F(IdentityDialogs, EditRefusesTheFirstBadFieldWithItsMessageAndFocus)
{
    identity& bob = add("bob");
    struct refusal_case {
        const char* what;
        bool edit_bob;
        identity_input input;
        UINT message;   // 0: accepted
        int focus;
    };
    // The accepted cases mark the limits of the rules: brackets may start a nick, a hyphen or
    // digit may follow a letter, "Bob" is free beside "bob" because nicks are compared exactly,
    // and an identity does not clash with itself.
    const refusal_case cases[] = {
        {"empty nick", false, {L"", L"", L""}, IDS_NICK_EMPTY, IDC_NICK},
        {"digit first", false, {L"1abc", L"N", L"e@x"}, IDS_NICK_FIRST_CHARACTER, IDC_NICK},
        {"hyphen first", false, {L"-x", L"N", L"e@x"}, IDS_NICK_FIRST_CHARACTER, IDC_NICK},
        {"blank", false, {L"a b", L"N", L"e@x"}, IDS_NICK_CHARACTERS, IDC_NICK},
        {"non-ASCII", false, {L"\u00e9", L"N", L"e@x"}, IDS_NICK_CHARACTERS, IDC_NICK},
        {"another's exact nick", false, {L"bob", L"N", L"e@x"}, IDS_NICK_EXISTS, IDC_NICK},
        {"empty name", false, {L"ann", L"", L""}, IDS_FULL_NAME_EMPTY, IDC_FULL_NAME},
        {"empty e-mail", false, {L"ann", L"N", L""}, IDS_EMAIL_EMPTY, IDC_EMAIL},
        {"blank in the e-mail", false, {L"ann", L"N", L"john smith@x"}, IDS_EMAIL_CHARACTERS, IDC_EMAIL},
        {"leading colon in the e-mail", false, {L"ann", L"N", L":j@x"}, IDS_EMAIL_CHARACTERS, IDC_EMAIL},
        {"brackets", false, {L"[away]", L"N", L"e@x"}, 0, 0},
        {"letter, hyphen, digit", false, {L"a-1", L"N", L"e@x"}, 0, 0},
        {"case variant of another", false, {L"Bob", L"N", L"e@x"}, 0, 0},
        {"own unchanged nick", true, {L"bob", L"N", L"e@x"}, 0, 0},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes pile up in the environment, so without this the count below would include those of
        // earlier cases.
        env.boxes.clear();
        // No control has this id, so a handler that did not run cannot pass for one that found the
        // right focus.
        int focus = -1;
        modal_steps steps;
        steps.then(IDD_EDIT_IDENTITY, [&](CDialog& d) -> INT_PTR {
            fill(d.m_hWnd, c.input);
            // An accepted OK ends the dialog with IDOK. A refused one leaves it open, focus can
            // still be read, and the IDCANCEL returned below closes it; the result of DoModal thus
            // tells the two apart.
            click(d.m_hWnd, IDOK);
            focus = focused_control(d.m_hWnd);
            return IDCANCEL;
        });
        // Editing bob lets his own nick through; with null the same nick counts as taken.
        CEditIdentityDialog dialog(c.edit_bob ? &bob : nullptr, &env.main());
        const INT_PTR result = dialog.DoModal();
        if (c.message == 0) {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(env.boxes.empty());
            continue;
        }
        EXPECT_EQ(result, IDCANCEL);
        // An assertion that stops the test, since the next lines index the first box.
        ASSERT_EQ(env.boxes.size(), 1u);
        EXPECT_EQ(env.boxes[0].text, resource_text(c.message));
        // MB_OK is zero, so this also demands that the box has no icon.
        EXPECT_EQ(env.boxes[0].type & (MB_TYPEMASK | MB_ICONMASK), static_cast<UINT>(MB_OK));
        EXPECT_EQ(focus, c.focus);
    }
}

// Starts from an output that already has values, to show which of them GetIdentity overwrites and
// which it leaves.
TEST_F(IdentityDialogs, GetIdentityCopiesEveryFieldButTheLastServer)
{
    identity& ann = add("ann");
    ann.alternate_nicks = {"ann_", "ann2"};
    // A second identity, because with ann alone the default box would be ticked and disabled and
    // could not be clicked.
    add("zed");
    modal_steps steps;
    steps.then(IDD_EDIT_IDENTITY, [&](CDialog& d) -> INT_PTR {
        fill(d.m_hWnd, {L"anna", L"Anna Example", L"anna@example.net"});
        click(d.m_hWnd, IDC_INVISIBLE);
        click(d.m_hWnd, IDC_DEFAULT_IDENTITY);
        click(d.m_hWnd, IDOK);
        return IDCANCEL;
    });
    CEditIdentityDialog dialog(&ann, &env.main());
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The server group "Keep" is the mark: it must survive the call, while the nick "x" must not.
    identity out = identity_entry("x", {"Keep", "me"});
    bool make_default = false;
    dialog.GetIdentity(out, make_default);
    EXPECT_EQ(out.nick, "anna");
    EXPECT_EQ(out.name, "Anna Example");
    EXPECT_EQ(out.email, "anna@example.net");
    EXPECT_TRUE(out.invisible);
    // These were not touched in the dialog, so they must have travelled from ann through it.
    EXPECT_EQ(out.alternate_nicks, (std::vector<std::string>{"ann_", "ann2"}));
    EXPECT_EQ(out.last_server_used.server_group, "Keep");
    EXPECT_TRUE(make_default);
}

// With no other identity to choose, the box is ticked and greyed, whether that one is being
// created or edited. As soon as another exists, the user decides.
TEST_F(IdentityDialogs, TheDefaultBoxIsForcedOnlyForTheOnlyIdentity)
{
    struct default_case {
        const char* what;
        int identities;
        bool edit_first;
        bool ticked;
        bool enabled;
    };
    const default_case cases[] = {
        {"no identity yet", 0, false, true, false},
        {"editing the only one", 1, true, true, false},
        {"a second one", 1, false, false, true},
    };
    for (const default_case& c : cases) {
        SCOPED_TRACE(c.what);
        while (!core().identities().empty()) core().identities().remove(&core().identity_entries().front());
        // The list was emptied just above because the cases share one core; each then starts with
        // none or one.
        for (int i = 0; i < c.identities; ++i) add("ann");
        // In the third case ann is the default, which is why the box of the new identity starts
        // unticked.
        core().set_default_identity(identity_entry("ann"));
        modal_steps steps;
        steps.then(IDD_EDIT_IDENTITY, [&](CDialog& d) -> INT_PTR {
            EXPECT_EQ(IsDlgButtonChecked(d.m_hWnd, IDC_DEFAULT_IDENTITY) == BST_CHECKED, c.ticked);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(d.m_hWnd, IDC_DEFAULT_IDENTITY)) != FALSE, c.enabled);
            return IDCANCEL;
        });
        // The address of the stored identity means editing it; null means creating one.
        CEditIdentityDialog dialog(c.edit_first ? &core().identities().entries().front() : nullptr, &env.main());
        dialog.DoModal();
    }
}

bool enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

// Add and Delete are never both enabled in these steps: Delete needs an item that matches the text
// exactly, Add needs a text that is neither listed nor the nickname itself. The combo box messages
// that search for strings ignore case, so they could not tell these items apart.
TEST_F(IdentityDialogs, AlternativeNicksAddAndDeleteExactly)
{
    identity& ann = add("ann");
    // "Nick" and "nick" differ only in case, so deleting the second shows whether the match is
    // exact; an inexact one would hit the first.
    ann.alternate_nicks = {"Nick", "nick", "other"};
    modal_steps steps;
    steps.then(IDD_EDIT_IDENTITY, [&](CDialog& d) -> INT_PTR {
        const HWND dialog = d.m_hWnd;
        const HWND box = GetDlgItem(dialog, IDC_ALT_NICK);
        EXPECT_FALSE(enabled(dialog, IDC_ADD_ALT_NICK));
        EXPECT_FALSE(enabled(dialog, IDC_DELETE_ALT_NICK));

        type_into_combo(dialog, IDC_ALT_NICK, L"ann");   // the nickname itself
        EXPECT_FALSE(enabled(dialog, IDC_ADD_ALT_NICK));
        EXPECT_FALSE(enabled(dialog, IDC_DELETE_ALT_NICK));
        type_into_combo(dialog, IDC_ALT_NICK, L"other");   // already listed
        EXPECT_FALSE(enabled(dialog, IDC_ADD_ALT_NICK));
        EXPECT_TRUE(enabled(dialog, IDC_DELETE_ALT_NICK));
        // Another case makes it another nick: it can be added and is not there to delete.
        type_into_combo(dialog, IDC_ALT_NICK, L"OTHER");
        EXPECT_TRUE(enabled(dialog, IDC_ADD_ALT_NICK));
        EXPECT_FALSE(enabled(dialog, IDC_DELETE_ALT_NICK));

        // Choosing from the list while the edit field still shows the old text.
        type_into_combo(dialog, IDC_ALT_NICK, L"fresh");
        // CB_SETCURSEL picks "nick" but sends no notification. The old text is then put back and
        // the notification sent by hand, the state in which a dialog gets it when the user picks
        // from the list. Judged by the edit text, "fresh" would enable Add; judged by the selected
        // item, Delete.
        SendMessageW(box, CB_SETCURSEL, 1, 0);
        SetWindowTextW(box, L"fresh");
        command(dialog, IDC_ALT_NICK, CBN_SELCHANGE);
        EXPECT_TRUE(enabled(dialog, IDC_DELETE_ALT_NICK));
        EXPECT_FALSE(enabled(dialog, IDC_ADD_ALT_NICK));

        // "nick" beside "Nick": exactly that item goes. The button had the
        // keyboard focus as it went grey: the nick box takes it.
        SetWindowTextW(box, L"nick");
        SetFocus(GetDlgItem(dialog, IDC_DELETE_ALT_NICK));
        click(dialog, IDC_DELETE_ALT_NICK);
        // The edit field is a child window of the combo box, so focus on either counts.
        EXPECT_TRUE(GetFocus() == box || IsChild(box, GetFocus()));
        // Three items less one; the next check shows that "Nick" is still the first of them.
        EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 2);
        wchar_t first[16] = {};
        SendMessageW(box, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
        EXPECT_STREQ(first, L"Nick");
        EXPECT_EQ(text_of(box), L"");
        EXPECT_FALSE(enabled(dialog, IDC_DELETE_ALT_NICK));

        // Add refuses a bad nick with its message and keeps the text.
        type_into_combo(dialog, IDC_ALT_NICK, L"9lives");
        // "9lives" begins with a digit. The message this causes is checked after the dialog has
        // closed.
        click(dialog, IDC_ADD_ALT_NICK);
        EXPECT_EQ(text_of(box), L"9lives");
        type_into_combo(dialog, IDC_ALT_NICK, L"ann_");
        click(dialog, IDC_ADD_ALT_NICK);
        EXPECT_EQ(text_of(box), L"");
        // The two left after the delete, plus "ann_"; the refused nick was not added.
        EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 3);
        click(dialog, IDOK);
        return IDCANCEL;
    });
    CEditIdentityDialog dialog(&ann, &env.main());
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // One box for the whole run: only the bad nick caused a message, not the delete or the good
    // nick.
    ASSERT_EQ(env.boxes.size(), 1u);
    EXPECT_EQ(env.boxes[0].text, resource_text(IDS_NICK_FIRST_CHARACTER));
    identity out;
    bool make_default = false;
    dialog.GetIdentity(out, make_default);
    // The delete took "nick" alone and kept the order, and the new nick went to the end.
    EXPECT_EQ(out.alternate_nicks, (std::vector<std::string>{"Nick", "other", "ann_"}));
}

// Adding a nick drops the list down. Escape must then close only the list, although in a dialog
// the same key normally means Cancel.
TEST_F(IdentityDialogs, EscapeInTheListThatAddOpensClosesTheListAndKeepsTheDialog)
{
    identity& ann = add("ann");
    // Both flags start at the opposite of what is expected, so a handler that never ran fails the
    // test.
    bool dropped_after_add = false;
    bool dropped_after_escape = true;
    modal_steps steps;
    steps.then(IDD_EDIT_IDENTITY, [&](CDialog& d) -> INT_PTR {
        const HWND dialog = d.m_hWnd;
        const HWND box = GetDlgItem(dialog, IDC_ALT_NICK);
        const HWND add_button = GetDlgItem(dialog, IDC_ADD_ALT_NICK);
        type_into_combo(dialog, IDC_ALT_NICK, L"ann_");
        // Pressed with the mouse: the button has the focus as the list opens.
        SetFocus(add_button);
        click(dialog, IDC_ADD_ALT_NICK);
        dropped_after_add = SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
        // Posted and not sent, so that the key passes through the message loop, where the dialog
        // could take it for Cancel. GetFocus() gives the window that would get a real key press.
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
        // The top two bits say that the key was down and is now released; the low part is a repeat
        // count of one.
        PostMessageW(GetFocus(), WM_KEYUP, VK_ESCAPE, 0xC0000001);
        // The predicate never holds, so messages are handled for the full 100 ms before the list
        // is looked at.
        pump_until([] { return false; }, std::chrono::milliseconds(100));
        dropped_after_escape = SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
        // Escape closes the list but does not take back the nick that was added.
        EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 1);
        // Closes a dialog that is still open with IDOK; had Escape cancelled it, DoModal would
        // report that instead.
        return IDOK;
    });
    CEditIdentityDialog dialog(&ann, &env.main());
    EXPECT_EQ(dialog.DoModal(), IDOK) << "Escape cancelled the dialog";
    EXPECT_TRUE(dropped_after_add);
    EXPECT_FALSE(dropped_after_escape);
}

// Selects the list item of that nick alone and presses the button.
void press_on(HWND dialog, const wchar_t* nick, int button)
{
    const HWND list = GetDlgItem(dialog, IDC_IDENTITY_LIST);
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // Every row is set, not just the wanted one, so a selection left from before cannot join in.
    // If no row has that nick, nothing is selected when the button is pressed.
    for (int item = 0; item < count; ++item) {
        wchar_t text[64] = {};
        LVITEMW lv{};
        lv.iSubItem = 0;
        lv.pszText = text;
        lv.cchTextMax = 64;
        SendMessageW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&lv));
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED;
        // Compared exactly, case included, with at most 63 characters of the row's text.
        state.state = std::wstring(text) == nick ? LVIS_SELECTED : 0;
        SendMessageW(list, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&state));
    }
    click(dialog, button);
}

// Three runs over one list: bob's delete refused at the question, then confirmed, then the delete
// of an identity that is not the default.
TEST_F(IdentityDialogs, DeletingTheDefaultAsksThenMakesTheFirstRemainingDefault)
{
    add("ann");
    add("bob");
    add("cid");
    core().set_default_identity(identity_entry("bob"));
    // An entry for bob and one for cid: the delete must take the first with it and leave the
    // second.
    core().auto_join_list().add({"Net", "*"}, "bob", "#tea");
    core().auto_join_list().add({"Net", "*"}, "cid", "#tea");

    env.answer_box = [](const shown_box&) { return IDNO; };
    {
        // The steps live in a block of their own, so those of one run are gone before the next run
        // sets up its own.
        modal_steps steps;
        steps.then(IDD_MANAGE_IDENTITIES, [&](CDialog& d) -> INT_PTR {
            press_on(d.m_hWnd, L"bob", IDC_DELETE);
            return IDOK;
        });
        CManageIdentitiesDialog(&env.main()).DoModal();
    }
    ASSERT_EQ(env.boxes.size(), 1u);
    EXPECT_EQ(env.boxes[0].text, resource_text(IDS_DELETE_IDENTITY));
    EXPECT_EQ(env.boxes[0].type & (MB_TYPEMASK | MB_ICONMASK), static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
    // Answering No leaves the list as it was, bob included.
    EXPECT_EQ(nicks(), (std::vector<std::string>{"ann", "bob", "cid"}));

    env.answer_box = [](const shown_box&) { return IDYES; };
    {
        modal_steps steps;
        steps.then(IDD_MANAGE_IDENTITIES, [&](CDialog& d) -> INT_PTR {
            press_on(d.m_hWnd, L"bob", IDC_DELETE);
            // Checked while the manager is still open: its default box has already moved on to
            // ann, and Delete is grey because the deleted row was the selected one.
            EXPECT_EQ(item_text(d.m_hWnd, IDC_DEFAULT_IDENTITY), L"ann");
            EXPECT_FALSE(enabled(d.m_hWnd, IDC_DELETE));
            return IDOK;
        });
        CManageIdentitiesDialog(&env.main()).DoModal();
    }
    EXPECT_EQ(nicks(), (std::vector<std::string>{"ann", "cid"}));
    EXPECT_EQ(core().default_identity().nick, "ann");
    // The new default has to reach the file as well as the model.
    EXPECT_EQ(saved_default(), "ann");
    ASSERT_EQ(core().auto_join_list().entries().size(), 1u);
    EXPECT_EQ(core().auto_join_list().entries().front().nick_name, "cid");

    // A non-default one leaves the default alone.
    {
        // The answer is still Yes from the run before.
        modal_steps steps;
        steps.then(IDD_MANAGE_IDENTITIES, [&](CDialog& d) -> INT_PTR {
            press_on(d.m_hWnd, L"cid", IDC_DELETE);
            return IDOK;
        });
        CManageIdentitiesDialog(&env.main()).DoModal();
    }
    EXPECT_EQ(nicks(), (std::vector<std::string>{"ann"}));
    EXPECT_EQ(saved_default(), "ann");
}

// The file is read right after each edit, with the manager still open. If the list were saved
// before the default was set, the file would name the previous default.
TEST_F(IdentityDialogs, NewAndPropertiesSetTheDefaultBeforeTheListSavesIt)
{
    identity& ann = add("ann");
    ann.last_server_used = {"Net", "Hub"};
    core().set_default_identity(ann);

    modal_steps steps;
    // The edit steps below are used in order: the first answers New, the second Properties.
    steps.then(IDD_MANAGE_IDENTITIES, [&](CDialog& d) -> INT_PTR {
        EXPECT_FALSE(enabled(d.m_hWnd, IDC_DELETE));
        EXPECT_FALSE(enabled(d.m_hWnd, IDC_PROPERTIES));
        click(d.m_hWnd, IDC_NEW);
        EXPECT_EQ(saved_default(), "zoe");
        EXPECT_EQ(item_text(d.m_hWnd, IDC_DEFAULT_IDENTITY), L"zoe");

        press_on(d.m_hWnd, L"ann", IDC_PROPERTIES);
        EXPECT_EQ(saved_default(), "anne");
        return IDOK;
    })
        .then(IDD_EDIT_IDENTITY, [](CDialog& d) -> INT_PTR {
            EXPECT_EQ(text_of(d.m_hWnd), resource_text(IDS_NEW_IDENTITY));
            fill(d.m_hWnd, {L"zoe", L"Zoe", L"zoe@x"});
            click(d.m_hWnd, IDC_DEFAULT_IDENTITY);
            click(d.m_hWnd, IDOK);
            return IDCANCEL;
        })
        .then(IDD_EDIT_IDENTITY, [](CDialog& d) -> INT_PTR {
            // Only the nick is typed; the other fields keep what ann had, and that is enough for
            // OK to accept.
            type_text(d.m_hWnd, IDC_NICK, L"anne");
            click(d.m_hWnd, IDC_DEFAULT_IDENTITY);
            click(d.m_hWnd, IDOK);
            return IDCANCEL;
        });
    CManageIdentitiesDialog(&env.main()).DoModal();

    EXPECT_EQ(nicks(), (std::vector<std::string>{"anne", "zoe"}));
    EXPECT_EQ(core().default_identity().nick, "anne");
    // Ann had "Net" as her last server; after the edit through Properties it is empty.
    EXPECT_TRUE(core().identity_entries().front().last_server_used.server_group.empty());
}

// The choice takes effect in memory at once, while the file keeps the default of the last save.
TEST_F(IdentityDialogs, ChoosingADefaultChangesTheModelButNotTheFile)
{
    add("ann");
    add("bob");
    core().set_default_identity(identity_entry("ann"));
    // Puts ann in the file as default, so that the last check has a known value to find unchanged.
    ASSERT_TRUE(save_identities(core().identities(), "ann", core().data_folder));
    modal_steps steps;
    steps.then(IDD_MANAGE_IDENTITIES, [&](CDialog& d) -> INT_PTR {
        const HWND box = GetDlgItem(d.m_hWnd, IDC_DEFAULT_IDENTITY);
        // The -1 makes the search start at the first item. The message selects without notifying
        // the dialog, so the notification follows by hand.
        SendMessageW(box, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"bob"));
        command(d.m_hWnd, IDC_DEFAULT_IDENTITY, CBN_SELCHANGE);
        return IDOK;
    });
    CManageIdentitiesDialog(&env.main()).DoModal();
    EXPECT_EQ(core().default_identity().nick, "bob");
    EXPECT_EQ(saved_default(), "ann");
}

// An identity's delete, or its new nick, reaches four files: identities.xml and
// the lists that name it. One of them in trouble refuses the whole change, on
// disk and in memory, so that no later edit of any list writes part of it.
enum class trouble { none, held_at_start, damaged_and_kept, read_only, a_folder };

// One run of the cascade test: the change, the file in trouble and the kind of trouble. The file
// name is empty when there is none.
struct cascade_case {
    bool rename;  // Ann becomes Anne; else Ann is deleted
    const wchar_t* file;
    trouble kind;
};

// googletest finds this by its name and the argument type, and prints a failing case with it.
void PrintTo(const cascade_case& c, std::ostream* out)
{
    *out << (c.rename ? "rename" : "delete") << " " << utf16_to_utf8(c.file) << " " << static_cast<int>(c.kind);
}

// The order matters: the snapshots in the test are indexed in step with it, and the first element
// is the identities file that cascade_cases() treats apart.
const wchar_t* const cascade_files[] = {L"identities.xml", L"favorites.xml", L"auto_join_list.xml",
                                        L"connection_scripts.xml"};

// For delete and rename alike: one case without trouble and four files times four kinds, less the
// one left out, which makes 16, so 32 in all.
std::vector<cascade_case> cascade_cases()
{
    std::vector<cascade_case> cases;
    for (const bool rename : {false, true}) {
        cases.push_back({rename, L"", trouble::none});
        for (const wchar_t* file : cascade_files)
            for (const trouble kind :
                 {trouble::held_at_start, trouble::damaged_and_kept, trouble::read_only, trouble::a_folder}) {
                // identities.xml not read at start-up would show no Ann to delete.
                if (kind == trouble::held_at_start && file == cascade_files[0]) continue;
                cases.push_back({rename, file, kind});
            }
    }
    return cases;
}

class IdentityCascade : public IdentityDialogs, public testing::WithParamInterface<cascade_case> {
protected:
    // What memory holds of the list of that file, by nick: identities, auto-join
    // entries, scripts and favourites.
    std::vector<std::string> held_nicks(const std::wstring& name)
    {
        // An unknown name gives an empty list, the same as a list with no entries.
        std::vector<std::string> found;
        if (name == L"identities.xml") return nicks();
        if (name == L"auto_join_list.xml")
            for (const auto_join_entry& e : core().auto_join_list().entries()) found.push_back(e.nick_name);
        if (name == L"connection_scripts.xml")
            for (const connection_script& e : core().connection_scripts().entries()) found.push_back(e.nick_name);
        if (name == L"favorites.xml")
            for (const auto& node : env.shell.favourites().root().children())
                found.push_back(static_cast<const favourite_entry&>(*node).nick_name);
        // The cast above holds only while the root has favourites and no folders. The test
        // therefore calls this before it adds its "Later" folder.
        return found;
    }
};

// The run goes: fill the lists, cause the trouble, take snapshots, try the change, compare, then
// edit each list once more. The last part catches a change that was refused but lingers in memory,
// where the next ordinary save would write it out.
TEST_P(IdentityCascade, IsRefusedWholeOnDiskAndInMemoryAndNoLaterEditWritesPartOfIt)
{
    const cascade_case& c = GetParam();
    add("ann");
    add("bob");
    // With bob as default, the change to ann does not touch the default as well.
    core().set_default_identity(identity_entry("bob"));
    favourite_list& favourites = env.shell.favourites();
    // Ann comes first in each list, which the checks on the first entry later rely on.
    for (const char* nick : {"ann", "bob"}) {
        core().auto_join_list().add({"Net", "*"}, nick, "#tea");
        core().connection_scripts().add({"Net", "*"}, nick, "join #" + std::string(nick), true);
        favourites.add_favourite(favourites.root(), {"Net", "*"}, nick, "#tea", 0);
    }

    const std::wstring troubled = file(c.file);
    const std::string name = utf16_to_utf8(c.file);
    // Done after the filling, so each file exists and is whole before one of them is put in
    // trouble.
    switch (c.kind) {
    case trouble::none: break;
    case trouble::held_at_start:
        // Another program had it open: start-up read nothing of it.
        if (name == "favorites.xml") favourites.discard_all();
        if (name == "auto_join_list.xml") core().auto_join_list().discard_all();
        if (name == "connection_scripts.xml") core().connection_scripts().discard_all();
        // Tells the record of stored files that this one could not be read. Its content on disk is
        // intact and must not be replaced by the emptied list in memory.
        core().stored_files().loaded(name, list_load_result::unreadable);
        break;
    case trouble::damaged_and_kept:
        // Cut after its last entry, and the user kept what could be read.
        ASSERT_TRUE(rewrite_stored_file(troubled, read(c.file).substr(0, read(c.file).size() - 3)));
        // Only the file is cut short; the list in memory keeps its entries, as after a load that
        // saved what it could.
        core().stored_files().loaded(name, list_load_result::damaged_kept);
        break;
    case trouble::read_only: ASSERT_TRUE(SetFileAttributesW(troubled.c_str(), FILE_ATTRIBUTE_READONLY)); break;
    case trouble::a_folder:
        // A folder now has the file's name, so writing a file there must fail.
        ASSERT_TRUE(DeleteFileW(troubled.c_str()));
        ASSERT_TRUE(CreateDirectoryW(troubled.c_str(), nullptr));
        break;
    }
    std::vector<std::string> before;
    std::vector<std::vector<std::string>> in_memory;
    for (const wchar_t* file : cascade_files) {
        // Taken after the trouble was caused, so a damaged file is compared with its damaged
        // state. A folder has no content to read and gets an empty string.
        before.push_back(c.kind == trouble::a_folder && file == std::wstring(c.file) ? "" : read(file));
        in_memory.push_back(held_nicks(file));
    }
    // Drops any reports from the setup, so that the lines below count only those of the change.
    env.shell.unsaved.clear();
    env.answer_box = [](const shown_box&) { return IDYES; };

    modal_steps steps;
    steps.then(IDD_MANAGE_IDENTITIES, [&](CDialog& d) -> INT_PTR {
        // Delete asks its question, answered Yes above; Properties opens the editor, which the
        // extra step below handles.
        press_on(d.m_hWnd, L"ann", c.rename ? IDC_PROPERTIES : IDC_DELETE);
        return IDOK;
    });
    if (c.rename)
        steps.then(IDD_EDIT_IDENTITY, [](CDialog& d) -> INT_PTR {
            type_text(d.m_hWnd, IDC_NICK, L"anne");
            click(d.m_hWnd, IDOK);
            return IDCANCEL;
        });
    CManageIdentitiesDialog(&env.main()).DoModal();

    if (c.kind == trouble::none) {
        EXPECT_TRUE(env.shell.unsaved.empty());
        for (std::size_t i = 0; i < std::size(cascade_files); ++i) {
            const std::wstring file = cascade_files[i];
            EXPECT_NE(read(file.c_str()), before[i]) << utf16_to_utf8(file) << " is written";
            const std::string now = c.rename ? "anne" : "bob";
            // Ann was first in each list: renamed, she is still first as anne; deleted, bob has
            // moved up.
            EXPECT_EQ(held_nicks(file.c_str()).front(), now) << utf16_to_utf8(file);
        }
        return;
    }
    // The expected report names the file in trouble, then the other files in alphabetical order. A
    // read-only auto-join file gives "auto_join_list.xml failed +connection_scripts.xml
    // +favorites.xml +identities.xml". "failed" is for a write that did not work, "held" for a
    // file that was not to be written.
    std::string told = name + (c.kind == trouble::read_only || c.kind == trouble::a_folder ? " failed" : " held");
    std::vector<std::string> others;
    for (const wchar_t* file : cascade_files)
        if (std::wstring(file) != c.file && !held_nicks(file).empty()) others.push_back(utf16_to_utf8(file));
    std::sort(others.begin(), others.end());
    for (const std::string& other : others) told += " +" + other;
    // One report for the whole change, not one for each file.
    EXPECT_EQ(env.shell.unsaved, std::vector<std::string>{told});
    // Every list must hold the nicks it held before, including those whose own files were in no
    // trouble.
    for (std::size_t i = 0; i < std::size(cascade_files); ++i)
        EXPECT_EQ(held_nicks(cascade_files[i]), in_memory[i]) << utf16_to_utf8(cascade_files[i]) << " is back";

    // Later, one edit of each list; the one in trouble refuses its own.
    add("carol");
    core().auto_join_list().add({"Net", "*"}, "bob", "#later");
    core().connection_scripts().add({"Net", "*"}, "bob", "join #later", true);
    favourites.add_folder(favourites.root(), "Later");
    // Lifted only after the later edits, which must still meet a read-only file.
    SetFileAttributesW(troubled.c_str(), FILE_ATTRIBUTE_NORMAL);
    // The refused change and the refused later edit of the list in trouble; the edits of the other
    // three add none.
    EXPECT_EQ(env.shell.unsaved.size(), 2u);

    for (std::size_t i = 0; i < std::size(cascade_files); ++i) {
        const std::wstring file = cascade_files[i];
        if (file == c.file) {
            if (c.kind == trouble::a_folder)
                EXPECT_TRUE(is_folder(troubled));
            else
                EXPECT_EQ(read(file.c_str()), before[i]) << utf16_to_utf8(file) << " is left as it was";
            continue;
        }
        const std::string now = read(file.c_str());
        // The other three are written again, which shows that trouble with one file does not block
        // the rest.
        EXPECT_NE(now, before[i]) << utf16_to_utf8(file) << " took its later edit";
        // The quotes are part of the search, so "anne" cannot pass for "ann". Both nicks must
        // still be there: a delete that lingered in memory would have lost ann with this save.
        for (const char* kept : {"\"ann\"", "\"bob\""})
            EXPECT_NE(now.find(kept), std::string::npos) << utf16_to_utf8(file) << " still names " << kept;
        EXPECT_EQ(now.find("\"anne\""), std::string::npos) << utf16_to_utf8(file);
    }
}

std::string cascade_case_name(const testing::TestParamInfo<cascade_case>& info)
{
    const cascade_case& c = info.param;
    // Indexed by the value of trouble, so the order must follow the enum.
    static const char* const kinds[] = {"Written", "HeldAtStart", "DamagedAndKept", "ReadOnly", "AFolder"};
    std::string name = std::string(c.rename ? "Rename" : "Delete") + kinds[static_cast<int>(c.kind)];
    // googletest wants letters and digits in these names, so underscores are dropped and the
    // extension is cut off: the rename with a read-only auto_join_list.xml becomes
    // RenameReadOnlyautojoinlist. The names stay distinct because the four files differ in their
    // letters.
    for (const wchar_t* letter = c.file; *letter && *letter != L'.'; ++letter)
        if (std::iswalnum(*letter)) name += static_cast<char>(*letter);
    return name;
}

INSTANTIATE_TEST_SUITE_P(DeleteAndRename, IdentityCascade, testing::ValuesIn(cascade_cases()), cascade_case_name);

}  // namespace
