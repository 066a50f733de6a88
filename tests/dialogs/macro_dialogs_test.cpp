// The macro editor's name rules (the "/" put in front, protocol and input
// commands refused, another macro's name refused, empty fields kept open) and
// the manager's rows, which follow the list.

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "appearance/image_lists.h"
#include "dialogs/macro_dialogs.h"
#include "irc/session_manager.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"
#include "stored_list_fixture.h"

namespace {

using namespace dialog_test;
using rows = std::vector<std::vector<std::wstring>>;

// Each test here works on the core's own macro list. The editor's use of message ids is measured
// from outside: the fixture draws from the session manager's counter before and after, and the gap
// between the two ids shows how many were taken in between.
class MacroDialogs : public StoredListTest {
protected:
    macro_list& list = core.macros();

    // The message ids taken from the session manager's counter since the last call.
    int ids_taken()
    {
        // Reading the counter uses up an id as well, hence the - 1. With last_id_ at 10 and one id
        // taken since, next is 12 and the result is 12 - 10 - 1 = 1.
        const int next = core.sessions().take_message_id();
        const int taken = next - last_id_ - 1;
        last_id_ = next;
        return taken;
    }

private:
    // The base class is built before this member, so core can be used here. The id drawn is the
    // starting point for the first call of ids_taken().
    int last_id_ = core.sessions().take_message_id();
};

// Every case types a name and commands, presses OK and then looks at one of two outcomes: the
// editor closed and built an entry, or it stayed open with the focus on the field to correct.
TEST_F(MacroDialogs, TheEditorRefusesNamesThatTypingWouldNotReach)
{
    // The one stored macro gives the /GREET case a name to collide with and the Properties cases
    // an entry to edit.
    list.add("/greet", "Says hello", "/me waves", true);
    struct name_case {
        const wchar_t* typed;
        bool edit_greet;             // Properties on /greet rather than New
        const wchar_t* commands;
        const wchar_t* box;          // the text shown; null for none
        int focus;                   // the field kept in front; 0 when the editor closed
        const char* stored_name;     // the name built when it closed
        int ids;                     // message ids taken by the check
    };
    const wchar_t* command_box = L"A command of this name already exists: choose another name for the macro.";
    const wchar_t* macro_box = L"A macro of this name already exists.";
    // "JOIN" meets the same refusal as "/JOIN", so the slash goes in front before the check. The
    // ids show the order of the steps: an empty name stops the editor before an id is taken (0),
    // while empty commands are noticed only after the name has passed (1). When /greet is edited
    // its own name is accepted unchanged, but "/Greet" still counts as taken.
    const name_case cases[] = {
        {L"hello", false, L"/say hi", nullptr, 0, "/hello", 1},
        {L"/hello", false, L"/say hi", nullptr, 0, "/hello", 1},
        {L"/JOIN", false, L"/say hi", command_box, IDC_MACRO_NAME, nullptr, 1},
        {L"JOIN", false, L"/say hi", command_box, IDC_MACRO_NAME, nullptr, 1},
        {L"/PRIVMSG", false, L"/say hi", command_box, IDC_MACRO_NAME, nullptr, 1},
        {L"/001", false, L"/say hi", command_box, IDC_MACRO_NAME, nullptr, 1},
        {L"/msg", false, L"/say hi", command_box, IDC_MACRO_NAME, nullptr, 1},
        {L"/ME", false, L"/say hi", command_box, IDC_MACRO_NAME, nullptr, 1},
        {L"/xyzzy", false, L"/say hi", command_box, IDC_MACRO_NAME, nullptr, 1},
        {L"/GREET", false, L"/say hi", macro_box, IDC_MACRO_NAME, nullptr, 1},
        {L"/Greet", true, L"/say hi", macro_box, IDC_MACRO_NAME, nullptr, 1},
        {L"/greet", true, L"/say hi", nullptr, 0, "/greet", 1},
        {L"", false, L"/say hi", nullptr, IDC_MACRO_NAME, nullptr, 0},
        {L"/hello", false, L"", nullptr, IDC_SCRIPT, nullptr, 1},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << to_narrow(c.typed) << "\"" << (c.edit_greet ? " as /greet" : ""));
        env.boxes.clear();
        // The result is dropped on purpose: the call only moves the starting point, so that the
        // count after DoModal covers this case alone.
        ids_taken();
        CEditMacroDialog editor(list, c.edit_greet ? list.find("/greet") : nullptr, &env.main());
        int focus = 0;
        // DoModal gives back the handler's still_open when the click on OK left the editor open,
        // and IDOK when the click closed it. The checks below tell the two outcomes apart by this
        // value.
        answers.on(IDD_EDIT_MACRO, [&](HWND d) {
            EXPECT_EQ(text_of(d), c.edit_greet ? L"Edit Macro" : L"New Macro");
            type_text(d, IDC_MACRO_NAME, c.typed);
            type_text(d, IDC_SCRIPT, c.commands);
            click(d, IDOK);
            // Read right after the click, while the dialog is still there; the value is compared
            // only in the cases where the editor stays open.
            focus = focused_control(d);
            return still_open;
        });
        const INT_PTR result = editor.DoModal();
        EXPECT_EQ(ids_taken(), c.ids);
        if (c.box) {
            // This has to be an ASSERT, because boxes[0] below may only be read when a box was
            // recorded.
            ASSERT_EQ(env.boxes.size(), 1u);
            EXPECT_EQ(env.boxes[0].text, c.box);
            // No icon bits are set in the box's type, so it is shown without an icon.
            EXPECT_EQ(env.boxes[0].type & MB_ICONMASK, 0u);
        } else {
            EXPECT_TRUE(env.boxes.empty());
        }
        if (c.stored_name) {
            EXPECT_EQ(result, IDOK);
            macro_entry built;
            editor.GetMacro(built);
            EXPECT_EQ(built.name, c.stored_name);
            EXPECT_EQ(built.script, "/say hi");
        } else {
            EXPECT_EQ(result, still_open);
            EXPECT_EQ(focus, c.focus);
        }
    }
    // Accepted cases hand their entry out through GetMacro only, so /greet is still alone in the
    // list after all of them.
    EXPECT_EQ(list.size(), 1u) << "the editor never changes the list";
}

TEST_F(MacroDialogs, ANewMacroStartsEnabledAndAStoredOneKeepsEveryField)
{
    // Stored as disabled, the opposite of what a new macro starts with, so that a default showing
    // through in the second editor would be noticed.
    macro_entry greet{"/greet", "Says hello", "/me waves\r\n/say hi %1", false};
    list.add(greet);
    macro_entry built_new, built_edited;
    answers.on(IDD_EDIT_MACRO, [](HWND d) {
        EXPECT_TRUE(checked(d, IDC_MACRO_ENABLED));
        EXPECT_EQ(focused_control(d), IDC_MACRO_NAME);
        // Letters outside ASCII show the conversion to UTF-8: U+03B1 and U+03B2 come back below as
        // the bytes CE B1 and CE B2.
        type_text(d, IDC_MACRO_NAME, L"/\u03b1\u03b2");
        type_text(d, IDC_SCRIPT, L"/say \u03b3");
        click(d, IDOK);
        return still_open;
    });
    CEditMacroDialog fresh(list, nullptr, &env.main());
    ASSERT_EQ(fresh.DoModal(), IDOK);
    fresh.GetMacro(built_new);
    EXPECT_EQ(built_new.name, "/\xCE\xB1\xCE\xB2");
    EXPECT_EQ(built_new.script, "/say \xCE\xB3");
    EXPECT_TRUE(built_new.enabled);

    // This answer takes the place of the one above for the same dialog id. It types nothing, so
    // whatever the editor builds comes from the stored entry, line break in the script included.
    answers.on(IDD_EDIT_MACRO, [](HWND d) {
        EXPECT_FALSE(checked(d, IDC_MACRO_ENABLED));
        EXPECT_EQ(item_text(d, IDC_SCRIPT), L"/me waves\r\n/say hi %1");
        EXPECT_EQ(item_text(d, IDC_MACRO_DESCRIPTION), L"Says hello");
        click(d, IDOK);
        return still_open;
    });
    CEditMacroDialog edited(list, list.find("/greet"), &env.main());
    ASSERT_EQ(edited.DoModal(), IDOK);
    edited.GetMacro(built_edited);
    EXPECT_EQ(built_edited.name, greet.name);
    EXPECT_EQ(built_edited.description, greet.description);
    EXPECT_EQ(built_edited.script, greet.script);
    EXPECT_FALSE(built_edited.enabled);
}

// The list view fills in only the members named in mask, so the image index has to be asked for
// explicitly.
int row_image(HWND dialog, int row)
{
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    SendDlgItemMessageW(dialog, IDC_MACRO_LIST, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

TEST_F(MacroDialogs, TheManagersRowsFollowTheListAndMarkADisabledMacro)
{
    list.add("/greet", "Says hello", "/me waves", false);
    list.add("/away", "Gone for a while", "/away %*", true);
    // Registered before the manager opens, because the click on Properties further down runs this
    // editor inside the manager's handler. /greet is stored disabled, so one click on the box
    // enables it.
    answers.on(IDD_EDIT_MACRO, [](HWND editor) {
        click(editor, IDC_MACRO_ENABLED);
        type_text(editor, IDC_MACRO_NAME, L"/hello");
        click(editor, IDOK);
        return still_open;
    });
    // /greet was added first but is expected second: the rows are in order of name, and the marker
    // is part of the row's text only.
    answers.on(IDD_MANAGE_MACROS, [&](HWND manager) {
        EXPECT_EQ(list_rows(manager, IDC_MACRO_LIST),
                  (rows{{L"/away", L"Gone for a while"}, {L"/greet (disabled)", L"Says hello"}}));
        EXPECT_EQ(row_image(manager, 0), icon_macro);
        RECT client{};
        GetClientRect(GetDlgItem(manager, IDC_MACRO_LIST), &client);
        // The division drops the remainder: a client width of 302 gives columns of 100 and 200,
        // and 2 pixels stay free.
        const int third = client.right / 3;
        EXPECT_EQ(SendDlgItemMessageW(manager, IDC_MACRO_LIST, LVM_GETCOLUMNWIDTH, 0, 0), third);
        EXPECT_EQ(SendDlgItemMessageW(manager, IDC_MACRO_LIST, LVM_GETCOLUMNWIDTH, 1, 0), 2 * third);

        select_rows(manager, IDC_MACRO_LIST, {1});
        click(manager, IDC_PROPERTIES);
        EXPECT_EQ(list_rows(manager, IDC_MACRO_LIST),
                  (rows{{L"/away", L"Gone for a while"}, {L"/hello", L"Says hello"}}))
            << "renamed and enabled: one row, without the marker";

        // The change works on a copy, since modify takes the stored entry and its replacement. It
        // goes straight to the list without a click in the dialog, so the rows can only be right
        // if the manager follows the list.
        macro_entry off = *list.find("/away");
        off.enabled = false;
        list.modify(*list.find("/away"), off);
        list.add("/brb", "", "/away Back soon", true);
        EXPECT_EQ(list_rows(manager, IDC_MACRO_LIST),
                  (rows{{L"/away (disabled)", L"Gone for a while"}, {L"/brb", L""}, {L"/hello", L"Says hello"}}));

        // Rows 0 and 2 are /away and /hello. The selection has a gap, so /brb between them must
        // survive.
        select_rows(manager, IDC_MACRO_LIST, {0, 2});
        click(manager, IDC_DELETE);
        EXPECT_EQ(list_rows(manager, IDC_MACRO_LIST), (rows{{L"/brb", L""}}));
        return IDOK;
    });
    CManageMacrosDialog(list, &env.main()).DoModal();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.entries().front().name, "/brb");
    EXPECT_TRUE(env.boxes.empty()) << "Delete does not ask";
}

TEST_F(MacroDialogs, NewAddsTheMacroTheEditorBuilt)
{
    answers.on(IDD_EDIT_MACRO, [](HWND editor) {
        // The name is typed without a slash; the row and the stored entry both carry "/op".
        type_text(editor, IDC_MACRO_NAME, L"op");
        type_text(editor, IDC_MACRO_DESCRIPTION, L"Gives operator status");
        type_text(editor, IDC_SCRIPT, L"/mode %C% +o %1\r\n/say done");
        click(editor, IDOK);
        return still_open;
    });
    // Filled while the manager is open and compared after it has closed, when the dialog's
    // controls can no longer be asked.
    std::vector<std::vector<std::wstring>> shown;
    answers.on(IDD_MANAGE_MACROS, [&](HWND manager) {
        click(manager, IDC_NEW);
        shown = list_rows(manager, IDC_MACRO_LIST);
        return IDOK;
    });
    CManageMacrosDialog(list, &env.main()).DoModal();
    EXPECT_EQ(shown, (rows{{L"/op", L"Gives operator status"}}));
    const macro_entry* op = list.find("/op");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->script, "/mode %C% +o %1\r\n/say done");
    EXPECT_TRUE(op->enabled);
}

}  // namespace
