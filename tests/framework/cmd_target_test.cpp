/*
 * Checks how commands, window messages and menu-state updates find their handlers through chained
 * message maps. Three window classes, each deriving from the one before, append to one shared log,
 * so a test can read off which level ran and in what order. Commands go in through OnCmdMsg
 * directly or through SendMessage on a real window, and CCmdUI objects drive the update handlers
 * against real menus. A second target, not a window, changes the menu while it is being updated,
 * to check that the walk keeps its place.
 */
#include "framework/cmd_target.h"
#include "framework/menu.h"
#include "framework/wnd.h"

#include "framework/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT ID_ONE = 100;        // level 1 command, no update handler
constexpr UINT ID_TWO = 101;        // level 2
constexpr UINT ID_THREE = 102;      // level 3
constexpr UINT ID_SHARED = 103;     // every level has an entry; the most derived wins
constexpr UINT ID_RANGE_FIRST = 110;
constexpr UINT ID_RANGE_LAST = 119;
constexpr UINT ID_DECLINED = 115;   // level 3's _ex entry declines it; level 1's range takes it
constexpr UINT ID_ENABLER = 120;    // update handler enables, no command handler
constexpr UINT ID_DISABLER = 121;   // update handler disables, command handler exists
constexpr UINT ID_NONE = 122;       // nothing anywhere
constexpr UINT ID_ROUTER = 123;     // update handler asks to continue routing
constexpr UINT WM_PROBE = WM_APP + 1;

// Having virtual functions gives this base its own vtable pointer, so it takes up real room at the
// front of level3. An empty base could share the address of the next one, and the pointer
// adjustment would go untested.
struct observer_interface {
    virtual ~observer_interface() = default;
    virtual void changed(int value) = 0;
};

// Root of the test hierarchy and owner of the log. Each entry begins with the number of the level
// whose handler ran, so a wrong override or a wrong order shows up directly in the comparison.
class level1 : public CWnd {
public:
    std::vector<std::string> log;

protected:
    void OnOne() { log.push_back("1:one"); }
    void OnShared() { log.push_back("1:shared"); }
    void OnRange(UINT id) { log.push_back("1:range " + std::to_string(id)); }
    void OnDisabler() { log.push_back("1:disabler"); }
    void OnUpdateDisabler(CCmdUI* ui) { ui->Enable(FALSE); }
    // The distinct return value lets a test prove that the handler's result travels back to the
    // sender, and the logged wparam proves that the argument arrived.
    LRESULT OnProbe(WPARAM wparam, LPARAM) { log.push_back("1:probe " + std::to_string(wparam)); return 42; }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

// The handlers are protected, but the initializer of a static member is in class scope and may
// name them. constinit makes the compiler reject the table if it would need run-time
// initialization, so no start-up order between maps can matter.
constinit const fw::message_entry level1::message_entries[] = {
    fw::on_command<&level1::OnOne>(ID_ONE),
    fw::on_command<&level1::OnShared>(ID_SHARED),
    fw::on_command_range<&level1::OnRange>(ID_RANGE_FIRST, ID_RANGE_LAST),
    fw::on_command<&level1::OnDisabler>(ID_DISABLER),
    fw::on_update<&level1::OnUpdateDisabler>(ID_DISABLER),
    fw::on_message<&level1::OnProbe>(WM_PROBE),
};
// The first member links to the base class map and the second gives this class's own entries. A
// lookup that finds nothing in the entries continues through the link.
constinit const fw::message_map level1::messages{&CWnd::messages, level1::message_entries};

class level2 : public level1 {
protected:
    void OnTwo() { log.push_back("2:two"); }
    void OnShared() { log.push_back("2:shared"); }
    void OnUpdateEnabler(CCmdUI* ui) { ui->Enable(TRUE); }
    // Touches no menu state; it only asks for routing to go on, which the caller sees as an update
    // nobody handled.
    void OnUpdateRouter(CCmdUI* ui) { ui->ContinueRouting(); }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

constinit const fw::message_entry level2::message_entries[] = {
    fw::on_command<&level2::OnTwo>(ID_TWO),
    fw::on_command<&level2::OnShared>(ID_SHARED),
    fw::on_update<&level2::OnUpdateEnabler>(ID_ENABLER),
    fw::on_update<&level2::OnUpdateRouter>(ID_ROUTER),
};
// Links to level1, so ID_ONE, which has no entry here, is still found one step further down the
// chain.
constinit const fw::message_map level2::messages{&level1::messages, level2::message_entries};

// The observer interface comes first, so the command-target part of the object
// does not start at its address: handlers must still see the right `this`.
class level3 : public observer_interface, public level2 {
public:
    // Read by the handlers through `this`. If a handler were called with an unadjusted pointer,
    // the logged number would be wrong, which makes the payload the witness for the pointer
    // conversion.
    int payload = 7;
    void changed(int value) override { payload = value; }

protected:
    void OnThree() { log.push_back("3:three payload " + std::to_string(payload)); }
    void OnShared() { log.push_back("3:shared payload " + std::to_string(payload)); }
    // Handler whose result decides the routing: TRUE ends the search, FALSE lets it go on to the
    // base maps. It logs only when it accepts, so a declined id leaves no trace from this level.
    BOOL OnMaybe(UINT id)
    {
        if (id == ID_DECLINED) return FALSE;
        log.push_back("3:maybe " + std::to_string(id));
        return TRUE;
    }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

constinit const fw::message_entry level3::message_entries[] = {
    fw::on_command<&level3::OnThree>(ID_THREE),
    fw::on_command<&level3::OnShared>(ID_SHARED),
    fw::on_command_ex<&level3::OnMaybe>(ID_RANGE_FIRST, ID_RANGE_LAST),
};
constinit const fw::message_map level3::messages{&level2::messages, level3::message_entries};

TEST(CommandRouting, DispatchWalksTheChainFromTheMostDerivedMap)
{
    level3 target;
    // Sets the payload through the observer base, away from its default of 7, so the 9 in the log
    // shows that both bases reach the same object.
    target.changed(9);

    EXPECT_TRUE(target.OnCmdMsg(ID_THREE, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(target.OnCmdMsg(ID_TWO, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(target.OnCmdMsg(ID_ONE, CN_COMMAND, nullptr, nullptr));
    // All three levels have an entry for this id, but the log must gain one line only, from level
    // 3: the first match ends the walk.
    EXPECT_TRUE(target.OnCmdMsg(ID_SHARED, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(ID_NONE, CN_COMMAND, nullptr, nullptr));

    const std::vector<std::string> expected{"3:three payload 9", "2:two", "1:one", "3:shared payload 9"};
    EXPECT_EQ(target.log, expected);
}

TEST(CommandRouting, DecliningExtendedHandlerLetsTheBaseEntryRun)
{
    level3 target;
    // Both ids lie in the range 110 to 119 that level 3 and level 1 both cover. 112 is accepted by
    // OnMaybe and stops there; 115 is declined, so the walk reaches OnRange in level 1, which logs
    // it with its id.
    EXPECT_TRUE(target.OnCmdMsg(112, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(target.OnCmdMsg(ID_DECLINED, CN_COMMAND, nullptr, nullptr));
    const std::vector<std::string> expected{"3:maybe 112", "1:range 115"};
    EXPECT_EQ(target.log, expected);
}

TEST(CommandRouting, HandlerInformationQueryFindsWithoutCalling)
{
    level3 target;
    fw::handler_info info;
    // Passing a handler_info turns the call into a question: it reports who would handle the
    // command and leaves the handler uncalled, which the empty log at the end confirms.
    EXPECT_TRUE(target.OnCmdMsg(ID_ONE, CN_COMMAND, nullptr, &info));
    // The target is reported as its CCmdTarget part, so the expected pointer needs the same
    // conversion; the raw address of the level3 object is a different one.
    EXPECT_EQ(info.target, static_cast<CCmdTarget*>(&target));
    ASSERT_NE(info.entry, nullptr);
    EXPECT_EQ(info.entry->first_id, ID_ONE);

    fw::handler_info none;
    // A failed query must leave the structure without a target, so callers can test either the
    // result or the pointer.
    EXPECT_FALSE(target.OnCmdMsg(ID_NONE, CN_COMMAND, nullptr, &none));
    EXPECT_EQ(none.target, nullptr);
    EXPECT_TRUE(target.log.empty());
}

TEST(CommandRouting, WindowMessagesAndCommandsArriveThroughTheWindow)
{
    level3 target;
    // SendMessage needs a real window handle. Without WS_VISIBLE the popup stays off the screen
    // during the test.
    ASSERT_TRUE(target.CreateEx(0, nullptr, L"routing", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));

    EXPECT_EQ(target.SendMessage(WM_PROBE, 5, 0), 42);
    // The high word of WPARAM tells the source of the command: 0 is a menu, 1 an accelerator.
    // Nothing calls changed() in this test, so the payload logged is the default 7.
    target.SendMessage(WM_COMMAND, MAKEWPARAM(ID_THREE, 0), 0);
    // An accelerator for a command whose update handler disables it does nothing.
    target.SendMessage(WM_COMMAND, MAKEWPARAM(ID_DISABLER, 1), 0);

    const std::vector<std::string> expected{"1:probe 5", "3:three payload 7"};
    EXPECT_EQ(target.log, expected);
}

// One row of the table below. In the rows for ordinary commands the initial state is the opposite
// of the expected one, so an update that did nothing would fail; the two SC_CLOSE rows start in
// the expected state, because there the item must be left alone.
struct update_case {
    const char* name;
    UINT id;
    UINT initial;   // MF_ENABLED or MF_GRAYED
    bool greyed_after;
};

class DoUpdate : public testing::TestWithParam<update_case> {};

TEST_P(DoUpdate, SetsTheItemStateFromHandlers)
{
    const update_case& c = GetParam();
    level3 target;
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_STRING | c.initial, c.id, L"item"));

    // Describes the one item by menu, position, count and id, as a menu walk would. TRUE asks
    // DoUpdate to grey an item that has no handler.
    CCmdUI ui;
    ui.m_hMenu = menu;
    ui.m_nIndex = 0;
    ui.m_nIndexMax = 1;
    ui.m_nID = c.id;
    ui.DoUpdate(&target, TRUE);

    EXPECT_EQ((menu.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED) != 0, c.greyed_after);
    EXPECT_TRUE(target.log.empty()) << "an update must not run the command";
}

INSTANTIATE_TEST_SUITE_P(
    CommandUi, DoUpdate,
    testing::Values(update_case{"command_handler_enables", ID_ONE, MF_GRAYED, false},
                    update_case{"no_handler_greys", ID_NONE, MF_ENABLED, true},
                    update_case{"update_handler_enables", ID_ENABLER, MF_GRAYED, false},
                    update_case{"update_handler_disables", ID_DISABLER, MF_ENABLED, true},
                    update_case{"system_command_enabled_stays", SC_CLOSE, MF_ENABLED, false},
                    update_case{"system_command_greyed_stays", SC_CLOSE, MF_GRAYED, true}),
    [](const testing::TestParamInfo<update_case>& info) { return std::string(info.param.name); });

TEST(CommandUi, ContinueRoutingReportsTheUpdateAsUnhandled)
{
    level3 target;
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_ROUTER, L"router");
    menu.AppendMenu(MF_STRING, ID_ENABLER, L"enabler");

    CCmdUI ui;
    ui.m_hMenu = menu;
    ui.m_nID = ID_ROUTER;
    // FALSE leaves out the greying of unhandled items, so only the return value is under test: the
    // router's handler ran but asked to go on, which must count as unhandled, while the enabler's
    // counts as handled.
    EXPECT_FALSE(ui.DoUpdate(&target, FALSE));
    ui.m_nIndex = 1;
    ui.m_nID = ID_ENABLER;
    EXPECT_TRUE(ui.DoUpdate(&target, FALSE));
}

TEST(CommandUi, SetCheckAndSetTextChangeTheMenuItem)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_ONE, L"before");

    CCmdUI ui;
    ui.m_hMenu = menu;
    ui.m_nID = ID_ONE;
    ui.SetCheck(1);
    ui.SetText(L"after");

    EXPECT_NE(menu.GetMenuState(0, MF_BYPOSITION) & MF_CHECKED, 0u);
    CString text;
    menu.GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, L"after");
}

} // namespace

namespace {

constexpr UINT ID_RECENT_FIRST = 200;   // a recent-file style list of up to three items
constexpr UINT ID_RECENT_LAST = 202;
constexpr UINT ID_VANISHING = 210;      // its update handler removes its own item
constexpr UINT ID_PLAIN = 211;
constexpr UINT ID_AFTER = 212;

// Target whose update handlers edit the menu they are called for. The list of ids records each
// call in order, so a skipped or repeated item shows up as a difference.
class menu_target : public CCmdTarget {
public:
    std::vector<UINT> updated;

protected:
    // The body is empty because only the presence of the map entry matters: it makes ID_PLAIN a
    // command that somebody handles.
    void OnPlain() {}
    // Leaves the enabled state alone on purpose, so whether the item ends up enabled depends on
    // the command handler lookup.
    void OnUpdatePlain(CCmdUI* ui) { updated.push_back(ui->m_nID); }
    void OnUpdateAfter(CCmdUI* ui)
    {
        updated.push_back(ui->m_nID);
        ui->Enable(TRUE);
    }
    // Removes the item without correcting m_nIndex or m_nIndexMax. The following item slides into
    // the same position, so the walk has to notice the shorter menu or it would skip that item.
    void OnUpdateVanishing(CCmdUI* ui)
    {
        updated.push_back(ui->m_nID);
        DeleteMenu(ui->m_hMenu, ui->m_nIndex, MF_BYPOSITION);
    }
    // Replaces the placeholder by three items and points at the last one.
    void OnUpdateRecent(CCmdUI* ui)
    {
        updated.push_back(ui->m_nID);
        DeleteMenu(ui->m_hMenu, ui->m_nIndex, MF_BYPOSITION);
        for (UINT id = ID_RECENT_FIRST; id <= ID_RECENT_LAST; ++id)
            InsertMenuW(ui->m_hMenu, ui->m_nIndex + (id - ID_RECENT_FIRST), MF_BYPOSITION | MF_STRING, id, L"recent");
        // With the placeholder at position 0, the new items take positions 0 to 2 and the index
        // becomes 2. The walk then goes on after the last inserted item and does not update the
        // new ones again.
        ui->m_nIndex += ID_RECENT_LAST - ID_RECENT_FIRST;
        ui->m_nIndexMax = static_cast<UINT>(GetMenuItemCount(ui->m_hMenu));
        // The range has no command handler, so the handler marks the state as already decided for
        // this item.
        ui->m_bEnableChanged = TRUE;
    }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

constinit const fw::message_entry menu_target::message_entries[] = {
    fw::on_command<&menu_target::OnPlain>(ID_PLAIN),
    fw::on_update<&menu_target::OnUpdatePlain>(ID_PLAIN),
    fw::on_update<&menu_target::OnUpdateAfter>(ID_AFTER),
    fw::on_update<&menu_target::OnUpdateVanishing>(ID_VANISHING),
    fw::on_update_range<&menu_target::OnUpdateRecent>(ID_RECENT_FIRST, ID_RECENT_LAST),
};
constinit const fw::message_map menu_target::messages{&CCmdTarget::messages, menu_target::message_entries};

TEST(CommandUi, MenuUpdateVisitsEveryItemOnceWhileHandlersChangeTheMenu)
{
    menu_target target;
    CMenu menu, submenu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(submenu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_RECENT_FIRST, L"placeholder");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_VANISHING, L"vanishing");
    // The parent menu destroys its submenus, so the wrapper gives up the handle here; otherwise
    // two owners would destroy the same menu.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(submenu.Detach()), L"sub");
    menu.AppendMenu(MF_STRING | MF_GRAYED, ID_PLAIN, L"plain");
    menu.AppendMenu(MF_STRING | MF_GRAYED, ID_AFTER, L"after");
    menu.AppendMenu(MF_STRING, ID_NONE, L"none");

    fw::update_menu_items(menu, target, TRUE);

    // Seven items become nine when the placeholder turns into three, then eight when one vanishes.
    // The order is 200, 201, 202, separator, submenu, plain, after, none. IDs 201 and 202 are not
    // in the list because the walk was moved past them, and ID_NONE has no handler to record it.
    const std::vector<UINT> expected{ID_RECENT_FIRST, ID_VANISHING, ID_PLAIN, ID_AFTER};
    EXPECT_EQ(target.updated, expected);
    ASSERT_EQ(menu.GetMenuItemCount(), 8);
    EXPECT_EQ(menu.GetMenuItemID(2), ID_RECENT_LAST);
    // A position that opens a submenu has no command id and reports -1, which shows that the
    // submenu moved from position 3 to 4.
    EXPECT_EQ(menu.GetMenuItemID(4), static_cast<UINT>(-1));
    EXPECT_EQ(menu.GetMenuState(ID_PLAIN, MF_BYCOMMAND) & MF_GRAYED, 0u);   // has a command handler
    EXPECT_EQ(menu.GetMenuState(ID_AFTER, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(menu.GetMenuState(ID_NONE, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

} // namespace
