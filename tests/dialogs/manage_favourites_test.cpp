// The favourites manager: the tree that mirrors the list, where New folder and
// New put their nodes, what a drop moves and what it refuses, and the file.

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "dialogs/manage_favourites_dialog.h"
#include "foundation/text_conversion.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"
#include "stored_list_fixture.h"
#include "support/temp_folder.h"

namespace {

using namespace dialog_test;
using path = std::vector<const wchar_t*>;
using outline = std::vector<std::wstring>;

// Closes the inner folders before the outer one, so that expanding a single folder later shows its
// subfolders collapsed. The tests need this known state, because the result of a drop or of New
// folder depends on whether a folder is open.
void collapse_all(HWND tree, HTREEITEM parent = TVI_ROOT)
{
    for (HTREEITEM item = TreeView_GetChild(tree, parent); item; item = TreeView_GetNextSibling(tree, item)) {
        collapse_all(tree, item);
        TreeView_Expand(tree, item, TVE_COLLAPSE);
    }
}

// Walks the folders depth first and writes a node before its children, with two spaces for each
// level: at depth 2, "Jazz" becomes "    Jazz". Names are stored as UTF-8 and converted here.
void add_lines(const favourite_folder& folder, int depth, outline& lines)
{
    for (const auto& child : folder.children()) {
        lines.push_back(std::wstring(2 * depth, L' ') + utf8_to_utf16(child->name()));
        // The cast relies on is_folder(), which has to be asked first.
        if (child->is_folder()) add_lines(static_cast<const favourite_folder&>(*child), depth + 1, lines);
    }
}

// The list in the form of tree_outline.
outline list_outline(const favourite_list& list)
{
    // The root's line is written by hand, so its children start at depth 1.
    outline lines{L"Favourites"};
    add_lines(list.root(), 1, lines);
    return lines;
}

// The folder that holds the node of that name, "Favourites" for the root.
std::wstring parent_of(const favourite_folder& folder, const std::string& name)
{
    // Searches depth first and stops at the first match in list order, so the name should occur
    // only once. The root is recognised by having no parent. An empty result means "not found",
    // and the recursion uses it to go on with the next child.
    for (const auto& child : folder.children()) {
        if (child->name() == name) return folder.parent() ? utf8_to_utf16(folder.name()) : L"Favourites";
        if (child->is_folder()) {
            const std::wstring found = parent_of(static_cast<const favourite_folder&>(*child), name);
            if (!found.empty()) return found;
        }
    }
    return {};
}

// The outline of what fill() builds; the two have to be changed together.
const outline filled{L"Favourites", L"  Music", L"    Jazz", L"    #blues", L"  #tea", L"  Films", L"    #cinema"};

class ManageFavourites : public StoredListTest {
protected:
    // The data folder is set before fill(), so that the list's file ends up in the temporary
    // folder and not elsewhere.
    ManageFavourites()
    {
        add_identity(core, "Bob", {"Net", "Peer"}, true);
        core.data_folder = utf16_to_utf8(folder.path());
        fill();
    }
    // This body runs before the member folder is destroyed, so the core stops naming the temporary
    // folder while it still exists.
    ~ManageFavourites() override { core.data_folder.clear(); }

    // Root: Music {Jazz (empty), #blues}, #tea, Films {#cinema}.
    void fill()
    {
        // Emptying the list first lets a test call fill() again for each case and start from the
        // same nodes. The order of the calls below is the order of the nodes in the tree.
        favourites.discard_all();
        favourite_folder& music = favourites.add_folder(favourites.root(), "Music");
        favourites.add_folder(music, "Jazz");
        favourites.add_favourite(music, {"Net", "*"}, "Bob", "#blues", 0);
        favourites.add_favourite(favourites.root(), {"Net", "*"}, "Bob", "#tea", 0);
        favourite_folder& films = favourites.add_folder(favourites.root(), "Films");
        favourites.add_favourite(films, {"Net", "*"}, "Bob", "#cinema", 0);
    }

    // favorites.xml as a fresh list reads it.
    outline file_outline()
    {
        // Reading the file into a second list shows what was really written; the list in memory
        // would look right even if nothing had been saved.
        favourite_list read(core.identities(), core.stored_files());
        EXPECT_EQ(load_favourites(read, {}, 0), list_load_result::loaded);
        return list_outline(read);
    }

    // A change counts as done only when the tree, the list in memory and the file agree on it.
    void expect_tree_list_and_file(HWND d, const outline& expected)
    {
        EXPECT_EQ(tree_outline(d, IDC_FAVOURITE_TREE), expected);
        EXPECT_EQ(list_outline(favourites), expected);
        EXPECT_EQ(file_outline(), expected);
    }

    temp_folder folder;
    favourite_list& favourites = env.shell.favourites();
};

// Sends the notification the tree control would send for a double click. It names no item, so what
// opens depends on the current selection. Pending messages are handled before the return, and
// callers can check the result at once.
void double_click_tree(HWND dialog)
{
    NMHDR header{GetDlgItem(dialog, IDC_FAVOURITE_TREE), IDC_FAVOURITE_TREE, static_cast<UINT>(NM_DBLCLK)};
    SendMessageW(dialog, WM_NOTIFY, IDC_FAVOURITE_TREE, reinterpret_cast<LPARAM>(&header));
    pump_messages();
}

// As with a list view, only the members named in mask are filled in.
int item_image(HWND tree, HTREEITEM item)
{
    TVITEMW data{};
    data.mask = TVIF_IMAGE;
    data.hItem = item;
    TreeView_GetItem(tree, &data);
    return data.iImage;
}

// The root can be neither deleted nor edited, but it can take new nodes, and the buttons have to
// show this as soon as the dialog opens. Folders, the root among them, use image 0 and favourites
// image 1.
TEST_F(ManageFavourites, OpensOnTheRootAndOnlyAFavouriteOpensAnEditorOnDoubleClick)
{
    CManageFavouritesDialog dialog(&env.main());
    answers.on(IDD_EDIT_FAVOURITE, [](HWND editor) {
        EXPECT_EQ(item_text(editor, IDC_CHANNEL), L"#tea");
        return IDCANCEL;
    });
    answers.on(IDD_MANAGE_FAVOURITES, [&](HWND d) {
        const HWND tree = GetDlgItem(d, IDC_FAVOURITE_TREE);
        EXPECT_EQ(tree_outline(d, IDC_FAVOURITE_TREE), filled);
        EXPECT_EQ(selected_tree_text(d, IDC_FAVOURITE_TREE), L"Favourites");
        EXPECT_FALSE(enabled(d, IDC_DELETE));
        EXPECT_FALSE(enabled(d, IDC_PROPERTIES));
        EXPECT_TRUE(enabled(d, IDC_NEW));
        EXPECT_TRUE(enabled(d, IDC_NEW_FOLDER));
        EXPECT_EQ(item_image(tree, find_tree_item(tree, {L"Favourites"})), 0);
        EXPECT_EQ(item_image(tree, find_tree_item(tree, {L"Favourites", L"Music"})), 0);
        EXPECT_EQ(item_image(tree, find_tree_item(tree, {L"Favourites", L"#tea"})), 1);

        // The first double click falls on the root, the second on Music. The list of opened
        // dialogs is compared after both and must hold the manager alone.
        double_click_tree(d);
        EXPECT_TRUE(select_tree_item(d, IDC_FAVOURITE_TREE, {L"Favourites", L"Music"}));
        EXPECT_TRUE(enabled(d, IDC_DELETE));
        EXPECT_TRUE(enabled(d, IDC_PROPERTIES));
        double_click_tree(d);
        EXPECT_EQ(answers.opened, (std::vector<UINT>{IDD_MANAGE_FAVOURITES})) << "a folder opens nothing";

        EXPECT_TRUE(select_tree_item(d, IDC_FAVOURITE_TREE, {L"Favourites", L"#tea"}));
        double_click_tree(d);
        EXPECT_EQ(answers.opened, (std::vector<UINT>{IDD_MANAGE_FAVOURITES, IDD_EDIT_FAVOURITE}));
        // The editor was cancelled, so nothing may differ from the start.
        expect_tree_list_and_file(d, filled);
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(env.boxes.empty());
}

// The target decides where the node lands. A favourite, or a collapsed folder with content, gets
// it as next sibling; an expanded or an empty folder takes it in as first child. The root has no
// siblings, so it takes the node in even when collapsed. A folder can't go into itself or anything
// below it, and the root can't be dragged.
TEST_F(ManageFavourites, ADropMovesTheNodeBelowTheTargetAsShownAndRefusedDropsChangeNothing)
{
    struct drop_case {
        const char* name;
        path dragged;
        path target;  // empty: no item was under the cursor
        std::vector<path> expanded;
        outline after;  // empty: nothing changes
    };
    const path music{L"Favourites", L"Music"};
    const path films{L"Favourites", L"Films"};
    const drop_case cases[] = {
        {"a favourite onto a favourite in another folder: right after it",
         {L"Favourites", L"Films", L"#cinema"},
         {L"Favourites", L"Music", L"#blues"},
         {},
         {L"Favourites", L"  Music", L"    Jazz", L"    #blues", L"    #cinema", L"  #tea", L"  Films"}},
        {"a folder onto an expanded folder: its first child",
         films,
         music,
         {music},
         {L"Favourites", L"  Music", L"    Films", L"      #cinema", L"    Jazz", L"    #blues", L"  #tea"}},
        {"a folder onto a collapsed folder with content: its next sibling",
         films,
         music,
         {},
         {L"Favourites", L"  Music", L"    Jazz", L"    #blues", L"  Films", L"    #cinema", L"  #tea"}},
        {"a favourite onto a collapsed folder with content: its next sibling",
         {L"Favourites", L"#tea"},
         films,
         {},
         {L"Favourites", L"  Music", L"    Jazz", L"    #blues", L"  Films", L"    #cinema", L"  #tea"}},
        {"a folder onto an empty folder: its only child",
         films,
         {L"Favourites", L"Music", L"Jazz"},
         {music},
         {L"Favourites", L"  Music", L"    Jazz", L"      Films", L"        #cinema", L"    #blues", L"  #tea"}},
        {"onto the collapsed root: the root's first child",
         films,
         {L"Favourites"},
         {},
         {L"Favourites", L"  Films", L"    #cinema", L"  Music", L"    Jazz", L"    #blues", L"  #tea"}},
        {"onto itself", music, music, {music}, {}},
        {"into its own empty descendant", music, {L"Favourites", L"Music", L"Jazz"}, {music}, {}},
        {"into its own descendant favourite", music, {L"Favourites", L"Music", L"#blues"}, {music}, {}},
        {"the root dragged", {L"Favourites"}, {L"Favourites", L"#tea"}, {}, {}},
        {"no target", music, {}, {}, {}},
    };
    // An accepted drop changes the list and the file, so each case starts with a fresh fill(),
    // followed by a new dialog that builds its tree from it.
    for (const drop_case& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        CManageFavouritesDialog dialog(&env.main());
        answers.on(IDD_MANAGE_FAVOURITES, [&](HWND d) {
            const HWND tree = GetDlgItem(d, IDC_FAVOURITE_TREE);
            // Everything is closed first and only the folders named in the case are opened again,
            // since the same drop of Films onto Music ends inside Music when it is open and after
            // it when it is closed.
            collapse_all(tree);
            for (const path& open : c.expanded) TreeView_Expand(tree, find_tree_item(tree, open), TVE_EXPAND);
            const HTREEITEM dragged = find_tree_item(tree, c.dragged);
            const HTREEITEM target = c.target.empty() ? nullptr : find_tree_item(tree, c.target);
            EXPECT_NE(dragged, nullptr);
            // A mistyped path would also give a null target and turn the case into a "no target"
            // one, which changes nothing; this check makes it fail instead.
            EXPECT_EQ(target == nullptr, c.target.empty());
            // Calls the drop step directly with item handles, so no mouse movement has to be
            // simulated.
            dialog.on_drop(dragged, target);
            // A refused drop is held to the untouched outline in the tree, the list and the file
            // alike.
            expect_tree_list_and_file(d, c.after.empty() ? filled : c.after);
            if (!c.after.empty()) {
                EXPECT_EQ(selected_tree_text(d, IDC_FAVOURITE_TREE), c.dragged.back()) << "the moved item";
            }
            return IDOK;
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    EXPECT_TRUE(env.boxes.empty());
}

// A new favourite goes into the selected folder whether it is open or not, while a new folder goes
// into it only when it is open and beside it otherwise. With a favourite selected both go into the
// folder that holds it; with no selection, or on the root, both go into the root.
TEST_F(ManageFavourites, NewFolderAndNewChooseTheirFolderFromTheSelection)
{
    struct new_case {
        const char* name;
        path selected;  // empty: no item selected
        bool expand;
        const wchar_t* folder_parent;
        const wchar_t* favourite_parent;
    };
    const new_case cases[] = {
        {"nothing selected", {}, false, L"Favourites", L"Favourites"},
        {"a favourite", {L"Favourites", L"Music", L"#blues"}, false, L"Music", L"Music"},
        {"a collapsed folder: a folder beside it, a favourite inside", {L"Favourites", L"Music"}, false,
         L"Favourites", L"Music"},
        {"an expanded folder", {L"Favourites", L"Music"}, true, L"Music", L"Music"},
        {"the collapsed root", {L"Favourites"}, false, L"Favourites", L"Favourites"},
    };
    // These two answers serve every case, since each case presses both buttons once.
    answers.on(IDD_EDIT_FOLDER, [](HWND editor) {
        type_text(editor, IDC_FOLDER_NAME, L"Pop");
        click(editor, IDOK);
        return still_open;
    });
    answers.on(IDD_EDIT_FAVOURITE, [](HWND editor) {
        type_text(editor, IDC_CHANNEL, L"#new");
        click(editor, IDOK);
        return still_open;
    });
    for (const new_case& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        CManageFavouritesDialog dialog(&env.main());
        answers.on(IDD_MANAGE_FAVOURITES, [&](HWND d) {
            const HWND tree = GetDlgItem(d, IDC_FAVOURITE_TREE);
            // Run before each of the two buttons: New folder leaves its new node selected, so New
            // would otherwise start from "Pop" and not from the case's selection.
            const auto prepare = [&] {
                collapse_all(tree);
                const HTREEITEM item = c.selected.empty() ? nullptr : find_tree_item(tree, c.selected);
                EXPECT_EQ(item == nullptr, c.selected.empty());
                // A null item clears the selection. Selecting an item hidden in a collapsed folder
                // makes the tree open its parents, so Music is open again in the #blues case.
                TreeView_SelectItem(tree, item);
                if (c.expand) TreeView_Expand(tree, item, TVE_EXPAND);
            };
            prepare();
            click(d, IDC_NEW_FOLDER);
            EXPECT_EQ(selected_tree_text(d, IDC_FAVOURITE_TREE), L"Pop");
            prepare();
            click(d, IDC_NEW);
            EXPECT_EQ(selected_tree_text(d, IDC_FAVOURITE_TREE), L"#new");
            // The exact place among the siblings is not spelled out here; tree and list only have
            // to agree, and the parents are checked once the dialog has closed.
            EXPECT_EQ(tree_outline(d, IDC_FAVOURITE_TREE), list_outline(favourites));
            return IDOK;
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // The search by name is unambiguous, because fill() creates neither "Pop" nor "#new" and
        // each case adds each of them once.
        EXPECT_EQ(parent_of(favourites.root(), "Pop"), c.folder_parent);
        EXPECT_EQ(parent_of(favourites.root(), "#new"), c.favourite_parent);
        EXPECT_EQ(file_outline(), list_outline(favourites));
    }
    EXPECT_TRUE(env.boxes.empty());
}

TEST_F(ManageFavourites, DeleteTakesTheSubtreeAndPropertiesRebuildsTheItemInPlace)
{
    // Music {Jazz {#deep}, #blues}: removed from the bottom up.
    auto& music = static_cast<favourite_folder&>(*favourites.root().children().front());
    // fill() adds Music first to the root and Jazz first to Music, and both casts depend on that
    // order.
    auto& jazz = static_cast<favourite_folder&>(*music.children().front());
    // Added before the dialog opens, so that the tree is built with a third level below Music for
    // Delete to clear.
    favourites.add_favourite(jazz, {"Net", "*"}, "Bob", "#deep", 0);

    CManageFavouritesDialog dialog(&env.main());
    answers.on(IDD_MANAGE_FAVOURITES, [&](HWND d) {
        EXPECT_TRUE(select_tree_item(d, IDC_FAVOURITE_TREE, {L"Favourites", L"Music"}));
        // Takes Music, Jazz, #deep and #blues in one click. The references music and jazz are not
        // used after this point.
        click(d, IDC_DELETE);
        expect_tree_list_and_file(d, {L"Favourites", L"  #tea", L"  Films", L"    #cinema"});

        // Answers can be set while the manager is open; they apply when the next editor opens.
        answers.on(IDD_EDIT_FOLDER, [](HWND editor) {
            type_text(editor, IDC_FOLDER_NAME, L"Movies");
            click(editor, IDOK);
            return still_open;
        });
        EXPECT_TRUE(select_tree_item(d, IDC_FAVOURITE_TREE, {L"Favourites", L"Films"}));
        click(d, IDC_PROPERTIES);
        // Renaming must keep both the place after #tea and the child #cinema, although the item is
        // built anew.
        expect_tree_list_and_file(d, {L"Favourites", L"  #tea", L"  Movies", L"    #cinema"});
        EXPECT_EQ(selected_tree_text(d, IDC_FAVOURITE_TREE), L"Movies");

        // The text is typed but the editor cancelled, so "#gone" must not turn up; the outline
        // checked after the next edit still has #tea.
        answers.on(IDD_EDIT_FAVOURITE, [](HWND editor) {
            type_text(editor, IDC_CHANNEL, L"#gone");
            return IDCANCEL;
        });
        EXPECT_TRUE(select_tree_item(d, IDC_FAVOURITE_TREE, {L"Favourites", L"#tea"}));
        click(d, IDC_PROPERTIES);
        // Replaces the cancelling answer, so that this time the typed channel is accepted.
        answers.on(IDD_EDIT_FAVOURITE, [](HWND editor) {
            type_text(editor, IDC_CHANNEL, L"#kino");
            click(editor, IDOK);
            return still_open;
        });
        EXPECT_TRUE(select_tree_item(d, IDC_FAVOURITE_TREE, {L"Favourites", L"Movies", L"#cinema"}));
        click(d, IDC_PROPERTIES);
        expect_tree_list_and_file(d, {L"Favourites", L"  #tea", L"  Movies", L"    #kino"});
        EXPECT_EQ(selected_tree_text(d, IDC_FAVOURITE_TREE), L"#kino");

        // A change made elsewhere reaches the tree as well.
        favourites.remove_folder(favourites.root());
        // Removing the root folder empties it but leaves the root itself, so its line remains in
        // the tree, the list and the file.
        expect_tree_list_and_file(d, {L"Favourites"});
        // With every other node gone there is nothing left that could be deleted, and the button
        // has to follow without a click by the user.
        EXPECT_FALSE(enabled(d, IDC_DELETE));
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(env.boxes.empty());
}

TEST_F(ManageFavourites, AFailedWriteIsReportedAndTheChangeTakenBack)
{
    // Points the core at a subfolder that does not exist, so writes fail from here on. The
    // constructor has already filled the list with the good folder in place.
    core.data_folder = utf16_to_utf8(folder.path()) + "missing\\";
    CManageFavouritesDialog dialog(&env.main());
    answers.on(IDD_MANAGE_FAVOURITES, [&](HWND d) {
        const HWND tree = GetDlgItem(d, IDC_FAVOURITE_TREE);
        // Music is dropped onto itself, a move that is refused. If it tried to save anyway, the
        // failure would add a second entry to the unsaved list checked at the end.
        dialog.on_drop(find_tree_item(tree, {L"Favourites", L"Music"}), find_tree_item(tree, {L"Favourites", L"Music"}));
        EXPECT_TRUE(env.boxes.empty()) << "a refused drop writes nothing";

        EXPECT_TRUE(select_tree_item(d, IDC_FAVOURITE_TREE, {L"Favourites", L"Films"}));
        click(d, IDC_DELETE);  // two nodes, one action
        // Nothing later may write part of it: the folder and its channel are back.
        EXPECT_EQ(tree_outline(d, IDC_FAVOURITE_TREE), filled);
        // The list in memory has to be restored along with the tree; otherwise a later successful
        // save would carry out the deletion that was reported as failed.
        EXPECT_EQ(list_outline(favourites), filled);
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The application tells the user once per action; the dialog itself shows nothing.
    EXPECT_TRUE(env.boxes.empty());
    // Exactly one entry is expected, although deleting Films removes two nodes: the failure is
    // reported per action and not per node.
    EXPECT_EQ(env.shell.unsaved, std::vector<std::string>{"favorites.xml failed"});
}

}  // namespace
