// A chat window's system menu: the detach or attach command and the popups of
// per-window options, their check marks, and the same commands from the main
// window's menu bar while the window is maximised.

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "app/chat_window_fixture.h"
#include "app/child_frame.h"
#include "app/desktop_frame.h"
#include "app/quillmere_doc.h"
#include "framework/mdi.h"
#include "framework/view.h"
#include "res/app_ids.h"
#include "services/favourites_submenu.h"

namespace {

using namespace app_test;

// The zeroed buffer makes an item without text, such as a separator, read as an empty string. Text
// longer than 199 characters is cut.
std::wstring item_text(HMENU menu, int position)
{
    wchar_t text[200] = {};
    GetMenuStringW(menu, position, text, 200, MF_BYPOSITION);
    return text;
}

// The result has one entry per menu position, null where the item opens no popup, so an index into
// it is also a menu position. An invalid menu gives an empty list, because GetMenuItemCount then
// returns -1.
std::vector<HMENU> popups_of(HMENU menu)
{
    std::vector<HMENU> popups;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) popups.push_back(GetSubMenu(menu, i));
    return popups;
}

// The window menu's commands that are checked, over all popups of menu.
std::set<UINT> checked_commands(HMENU menu)
{
    std::set<UINT> checked;
    for (const HMENU popup : popups_of(menu)) {
        // Null entries are skipped, so a command that stands directly in the menu, such as Detach,
        // is never part of the result. Tests that care about its check mark read position 0
        // themselves.
        for (int i = 0; popup && i < GetMenuItemCount(popup); ++i)
            if (GetMenuState(popup, i, MF_BYPOSITION) & MF_CHECKED) checked.insert(GetMenuItemID(popup, i));
    }
    return checked;
}

// FALSE asks for the window's own copy of the menu as it stands; TRUE would reset it to the
// system's default and lose the added items.
HMENU system_menu(CFrameWnd& frame)
{
    return GetSystemMenu(frame.GetSafeHwnd(), FALSE);
}

// Opens the frame's system menu as the system does: the check marks follow.
std::set<UINT> open_system_menu(CFrameWnd& frame)
{
    const HMENU menu = system_menu(frame);
    // The TRUE in the high word marks the menu as a window menu. SendMessage returns only after
    // the frame has handled the message, so the marks read next are up to date.
    frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
    return checked_commands(menu);
}

// Counts the documents' requests to apply the window's options again.
class update_probe final : public CView {
public:
    int options_updates = 0;
    void OnUpdate(CView*, LPARAM hint, LPARAM hint_object) override
    {
        // Both halves of the hint must match, so updates the document sends for other reasons do
        // not disturb the count.
        if (hint == 0 && hint_object == update_hint::options_changed) ++options_updates;
    }
};

// Reduces an option of whatever type to a comparable number, with nothing for an empty option. The
// look has no single number to give, so it counts as 1; the constexpr branch keeps the cast to int
// from being compiled for it.
template <typename T>
std::optional<int> state_of(const option<T>& field)
{
    if (field.empty()) return std::nullopt;
    if constexpr (std::is_same_v<T, appearance>)
        return 1;
    else
        return static_cast<int>(field.front());
}

// Each option's state: its value, or nothing while the window has none (for
// the look: 1 while it has its own).
const std::map<std::string, std::function<std::optional<int>(const window_settings&)>> option_states = {
    {"encoding", [](const window_settings& r) { return state_of(r.encoding); }},
    {"alignment", [](const window_settings& r) { return state_of(r.alignment); }},
    {"before", [](const window_settings& r) { return state_of(r.paragraph_spacing_before); }},
    {"after", [](const window_settings& r) { return state_of(r.paragraph_spacing_after); }},
    {"formatting", [](const window_settings& r) { return state_of(r.formatting); }},
    {"same style", [](const window_settings& r) { return state_of(r.paragraph_same_style_no_space); }},
    {"look", [](const window_settings& r) { return state_of(r.display); }},
    {"joins", [](const window_settings& r) { return state_of(r.show_joins); }},
    {"parts", [](const window_settings& r) { return state_of(r.show_parts); }},
    {"quits", [](const window_settings& r) { return state_of(r.show_quits); }},
};

// One menu command, the key of the option it sets in option_states, and the state that option must
// have afterwards. A state of nothing means the command takes away the window's own value.
struct command_case {
    UINT id;
    std::string option;
    std::optional<int> state;
};

// The ids are 16 apart and multiples of 16, which leaves the low four bits free for the system in
// WM_SYSCOMMAND. A state cannot be worked out from its id: alignment goes 0, 2, 1, 3 in id order,
// and for "after" 53568 gives 4 while 53584 gives 3.
const std::vector<command_case> commands = {
    {53280, "encoding", 0},   {53296, "encoding", 1},   {53312, "encoding", std::nullopt},
    {53328, "alignment", std::nullopt}, {53344, "alignment", 0}, {53360, "alignment", 2},
    {53376, "alignment", 1},  {53392, "alignment", 3},
    {53408, "before", std::nullopt}, {53424, "before", 0}, {53440, "before", 1},
    {53456, "before", 2},     {53472, "before", 3},     {53488, "before", 4},
    {53504, "after", std::nullopt}, {53520, "after", 0}, {53536, "after", 1},
    {53552, "after", 2},      {53584, "after", 3},      {53568, "after", 4},
    {53600, "formatting", std::nullopt}, {53616, "formatting", 0}, {53632, "formatting", 1},
    {53648, "formatting", 2},
    {53664, "same style", std::nullopt}, {53680, "same style", 1}, {53696, "same style", 0},
    {53712, "look", 1},       {53728, "look", std::nullopt},
    {53744, "joins", 1},      {53760, "joins", 0},      {53776, "joins", std::nullopt},
    {53792, "parts", 1},      {53808, "parts", 0},      {53824, "parts", std::nullopt},
    {53840, "quits", 1},      {53856, "quits", 0},      {53872, "quits", std::nullopt},
};

// The commands for one option form a group in which one item at a time is checked.
std::set<UINT> commands_of(const std::string& option)
{
    std::set<UINT> ids;
    for (const command_case& c : commands)
        if (c.option == option) ids.insert(c.id);
    return ids;
}

TEST_F(ChatWindows, TheSystemMenuShowsTheWindowMenusPopupsAndMessagesOnlyInAChannel)
{
    chat_target& channel = join("#menu");
    auto* channel_frame = dynamic_cast<CChildFrame*>(frame_of(channel));
    auto* server_frame = dynamic_cast<CChildFrame*>(frame_of(*s->get_server_target(false)));
    ASSERT_NE(channel_frame, nullptr);
    ASSERT_NE(server_frame, nullptr);

    const struct {
        CChildFrame* frame;
        // Indexes into the frame's window_menu. The server window leaves out popup 4, Messages,
        // although its window_menu has all six.
        std::vector<int> popups;  // of menu 214, in order
    } cases[] = {{channel_frame, {0, 1, 2, 3, 4, 5}}, {server_frame, {0, 1, 2, 3, 5}}};
    for (const auto& c : cases) {
        const HMENU menu = system_menu(*c.frame);
        const std::vector<HMENU> own = popups_of(c.frame->window_menu);
        ASSERT_EQ(own.size(), 6u);
        EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(ID_WINDOW_DETACH));
        EXPECT_EQ(item_text(menu, 0), L"&Detach into a separate window");
        EXPECT_FALSE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_CHECKED);
        EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR);
        // Detach is at 0 and a separator at 1, so the popups start at 2. For the channel they fill
        // 2 to 7, with a separator at 8 and Restore at 9; for the server window they end at 6 and
        // Restore is at 8.
        int position = 2;
        for (const int popup : c.popups) {
            // The handles themselves are compared: the system menu shows the very popups that
            // window_menu holds, not copies. That is why they have to be taken out again before
            // the system menu is destroyed.
            EXPECT_EQ(GetSubMenu(menu, position), own[popup]) << "popup " << popup;
            EXPECT_EQ(item_text(menu, position), item_text(c.frame->window_menu, popup));
            ++position;
        }
        EXPECT_TRUE(GetMenuState(menu, position, MF_BYPOSITION) & MF_SEPARATOR);
        EXPECT_EQ(GetMenuItemID(menu, position + 1), static_cast<UINT>(SC_RESTORE)) << "the system's own items follow";
    }
    // Position 6 is the first popup position, 2, plus the popup's index, 4.
    EXPECT_EQ(item_text(system_menu(*channel_frame), 6), L"Messages");
}

TEST_F(ChatWindows, EachWindowCommandSetsItsOptionChecksItAloneInItsGroupAndUpdatesTheViewsOnce)
{
    chat_target& channel = join("#options");
    CFrameWnd& frame = *frame_of(channel);
    update_probe probe;
    // The probe joins the document as one more view, so it hears the same updates as the real
    // ones.
    document_of(channel)->AddView(&probe);
    // Stands in for the look dialog and accepts at once without a change. Command 53712 needs the
    // acceptance to give the window a look of its own.
    app.window_appearance = [](appearance&) { return true; };
    // A reference to the stored record, so each command's effect shows here without another
    // lookup.
    const window_settings& record = app.GetWindowSettings(channel);

    ASSERT_EQ(commands.size(), 38u);
    // The commands run one after another in the same window, so each starts from what the one
    // before left. The first command of a group that clears an option, such as 53328, must still
    // cause an update.
    for (const command_case& c : commands) {
        SCOPED_TRACE(c.id);
        const int updates = probe.options_updates;
        frame.SendMessage(WM_SYSCOMMAND, c.id, 0);
        EXPECT_EQ(option_states.at(c.option)(record), c.state);
        EXPECT_EQ(probe.options_updates, updates + 1);

        const std::set<UINT> checked = open_system_menu(frame);
        std::set<UINT> in_group;
        for (const UINT id : commands_of(c.option))
            if (checked.count(id)) in_group.insert(id);
        // Comparing whole sets proves both halves: the chosen command is checked, and the others
        // of its group are not.
        EXPECT_EQ(in_group, std::set<UINT>{c.id});
    }
    EXPECT_FALSE(GetMenuState(system_menu(frame), 0, MF_BYPOSITION) & MF_CHECKED) << "detach: the frame's kind";
}

TEST_F(ChatWindows, TheSystemsLowFourBitsOfASystemCommandAreIgnored)
{
    chat_target& channel = join("#bits");
    CFrameWnd& frame = *frame_of(channel);
    const window_settings& record = app.GetWindowSettings(channel);
    // Both offsets fit in the four bits that are ignored, 15 being the largest that does. With the
    // table's id for state 3, 53392 + 15 is 53407, and clearing the low four bits gives 53392
    // again.
    frame.SendMessage(WM_SYSCOMMAND, ID_WINDOW_ENCODING_UTF8 + 5, 0);
    EXPECT_EQ(state_of(record.encoding), 1);
    frame.SendMessage(WM_SYSCOMMAND, ID_WINDOW_ALIGN_JUSTIFY + 15, 0);
    EXPECT_EQ(state_of(record.alignment), 3);
    EXPECT_EQ(open_system_menu(frame).count(ID_WINDOW_ALIGN_JUSTIFY), 1u);
}

TEST_F(ChatWindows, TheCustomLookStartsFromTheThemeOrTheWindowsOwnAndCancelChangesNothing)
{
    chat_target& channel = join("#look");
    CFrameWnd& frame = *frame_of(channel);
    update_probe probe;
    document_of(channel)->AddView(&probe);
    const window_settings& record = app.GetWindowSettings(channel);

    std::vector<appearance> offered;
    bool accept = false;
    // The look is recorded before it is edited, so offered holds what each edit started from.
    // accept is captured by reference, which lets the test switch from cancel to OK without a new
    // callback.
    app.window_appearance = [&](appearance& look) {
        offered.push_back(look);
        look.background_colour = RGB(1, 2, 3);
        return accept;
    };
    frame.SendMessage(WM_SYSCOMMAND, ID_WINDOW_APPEARANCE_CUSTOM, 0);
    ASSERT_EQ(offered.size(), 1u);
    // The cast leaves only the look of the theme in the comparison, without its other members.
    EXPECT_EQ(offered[0], static_cast<const appearance&>(app.GetCurrentTheme()));
    // The callback did change the look it was given, so an empty option here shows that a
    // cancelled edit worked on a copy.
    EXPECT_TRUE(record.display.empty());
    EXPECT_EQ(probe.options_updates, 0);

    accept = true;
    frame.SendMessage(WM_SYSCOMMAND, ID_WINDOW_APPEARANCE_CUSTOM, 0);
    ASSERT_FALSE(record.display.empty());
    EXPECT_EQ(record.display.front().background_colour, RGB(1, 2, 3));
    EXPECT_EQ(probe.options_updates, 1);

    // Accepts nothing and edits nothing; this third call is only there to show which look is
    // offered once the window has its own.
    app.window_appearance = [&](appearance& look) {
        offered.push_back(look);
        return false;
    };
    frame.SendMessage(WM_SYSCOMMAND, ID_WINDOW_APPEARANCE_CUSTOM, 0);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[2].background_colour, RGB(1, 2, 3)) << "the window's own look is edited";
}

TEST_F(ChatWindows, AWindowThatClosesWhileItsLookIsEditedIsLeftAlone)
{
    chat_target& channel = join("#brief");
    // The handle is kept instead of the frame pointer, because it can still be tested with
    // IsWindow after the frame is gone.
    const HWND frame = frame_of(channel)->GetSafeHwnd();
    app.window_appearance = [&](appearance& look) {
        look.background_colour = RGB(4, 5, 6);
        // The window closes while its own command is still being handled further up the stack.
        // Returning true then asks for the look to be applied, so the handler must notice that the
        // window no longer exists before it touches it.
        SendMessageW(frame, WM_CLOSE, 0, 0);
        return true;
    };
    SendMessageW(frame, WM_SYSCOMMAND, ID_WINDOW_APPEARANCE_CUSTOM, 0);
    EXPECT_FALSE(IsWindow(frame));
}

// The system menu of a window as its own WM_DESTROY handling leaves it: which
// of the given popups it still holds.
class destroy_watch {
public:
    destroy_watch(HWND window, std::vector<HMENU> popups)
    {
        // A hook procedure gets no user data, so the running watch is reached through this static
        // pointer. Only one watch can therefore be active at a time.
        watched_ = this;
        window_ = window;
        popups_ = std::move(popups);
        // This kind of hook runs after the window procedure has returned, so the menu is seen as
        // the frame's WM_DESTROY handling left it. The hook covers this thread alone and so needs
        // no module handle.
        hook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, &destroy_watch::after_message, nullptr, GetCurrentThreadId());
    }
    ~destroy_watch()
    {
        // The hook goes first, so that it cannot run once the pointer is cleared.
        UnhookWindowsHookEx(hook_);
        watched_ = nullptr;
    }
    bool destroyed = false;
    // Counts the given popups still attached to the system menu; it means something only once
    // destroyed is true.
    int popups_left = 0;

private:
    static LRESULT CALLBACK after_message(int code, WPARAM wparam, LPARAM lparam)
    {
        const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
        if (code == HC_ACTION && watched_ && message->hwnd == watched_->window_ && message->message == WM_DESTROY) {
            watched_->destroyed = true;
            const HMENU menu = GetSystemMenu(message->hwnd, FALSE);
            // Null entries are plain commands and match nothing. A popup still attached here would
            // be destroyed along with the system menu, since Windows destroys a menu's submenus
            // with it.
            for (const HMENU popup : popups_of(menu))
                for (const HMENU own : watched_->popups_)
                    if (popup && popup == own) ++watched_->popups_left;
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    // Null while no watch exists.
    static inline destroy_watch* watched_ = nullptr;
    HWND window_ = nullptr;
    std::vector<HMENU> popups_;
    HHOOK hook_ = nullptr;
};

TEST_F(ChatWindows, DetachKeepsTheSizeDropsThePositionAndAttachBringsTheWindowBack)
{
    chat_target& channel = join("#move");
    app.settings.RememberWindowPos = true;
    app.settings.DisplayTabs = false;
    auto* child = dynamic_cast<CChildFrame*>(frame_of(channel));
    ASSERT_NE(child, nullptr);
    main_frame().MDIRestore(child->GetSafeHwnd());
    window_settings& record = app.GetWindowSettings(channel);
    window_placement placement;
    // The position and the size are unlike each other and unlikely as defaults, so the checks on
    // the new window can tell which of the two was carried over.
    placement.position = option<window_point>(window_point{123, 77});
    placement.size = option<window_size>(window_size{517, 333});
    record.placement = option<window_placement>(placement);

    // The handles are taken before the detach, because the child frame is replaced by a new one
    // and its pointer cannot be used afterwards.
    const HWND old_window = child->GetSafeHwnd();
    const std::vector<HMENU> popups = popups_of(child->window_menu);
    {
        const destroy_watch watch(old_window, popups);
        child->SendMessage(WM_SYSCOMMAND, ID_WINDOW_DETACH, 0);
        EXPECT_TRUE(watch.destroyed);
        EXPECT_EQ(watch.popups_left, 0) << "the system menu must not destroy the window menu's popups";
    }
    pump();
    EXPECT_FALSE(IsWindow(old_window));
    // Together with the watch this fixes who owns the popups: they leave the system menu alive and
    // are then destroyed once, with window_menu.
    for (const HMENU popup : popups) EXPECT_FALSE(IsMenu(popup)) << "destroyed with the window menu";

    auto* desktop = dynamic_cast<CDesktopFrame*>(frame_of(channel));
    ASSERT_NE(desktop, nullptr);
    RECT rect{};
    desktop->GetWindowRect(&rect);
    EXPECT_EQ(rect.right - rect.left, 517);
    EXPECT_EQ(rect.bottom - rect.top, 333);
    EXPECT_FALSE(rect.left == 123 && rect.top == 77) << "a child frame's position means nothing on the desktop";
    EXPECT_EQ(state_of(record.on_desktop), 1);
    EXPECT_TRUE(GetMenuState(system_menu(*desktop), 0, MF_BYPOSITION) & MF_CHECKED) << "checked while detached";

    // The same command works both ways: in a desktop frame it attaches the window again, and
    // on_desktop goes from 1 to 0.
    desktop->SendMessage(WM_SYSCOMMAND, ID_WINDOW_DETACH, 0);
    pump();
    EXPECT_NE(dynamic_cast<CChildFrame*>(frame_of(channel)), nullptr);
    EXPECT_EQ(state_of(record.on_desktop), 0);
}

TEST_F(ChatWindows, ASystemCommandOfAMaximisedWindowThatReachesTheMainFrameGoesToThatWindow)
{
    chat_target& channel = join("#bar");
    CMDIFrameWnd& main = main_frame();
    // Restored, the frame keeps it: the window stays inside.
    main.MDIRestore(frame_of(channel)->GetSafeHwnd());
    main.SendMessage(WM_SYSCOMMAND, ID_WINDOW_DETACH, 0);
    pump();
    EXPECT_NE(dynamic_cast<CChildFrame*>(frame_of(channel)), nullptr);

    // As Wine reports Detach chosen in the menu bar, low bits and all.
    main.MDIMaximize(frame_of(channel)->GetSafeHwnd());
    // The low bits must be masked here too, before the id is recognised and passed to the
    // maximised window.
    main.SendMessage(WM_SYSCOMMAND, ID_WINDOW_DETACH | 3, 0);
    pump();
    EXPECT_NE(dynamic_cast<CDesktopFrame*>(frame_of(channel)), nullptr);
    EXPECT_EQ(state_of(app.GetWindowSettings(channel).on_desktop), 1);
}

TEST_F(ChatWindows, AMaximisedWindowsCommandsComeFromTheMenuBarCheckedAndNeverGreyed)
{
    chat_target& channel = join("#bar");
    CFrameWnd& child = *frame_of(channel);
    CMDIFrameWnd& main = main_frame();
    const window_settings& record = app.GetWindowSettings(channel);
    const HMENU menu = system_menu(child);

    // Restored, the menu bar does not carry them.
    main.MDIRestore(child.GetSafeHwnd());
    // Commands chosen in the menu bar arrive as WM_COMMAND, not WM_SYSCOMMAND. With the child
    // restored, the main frame must leave this one alone, so the alignment stays unset.
    main.SendMessage(WM_COMMAND, ID_WINDOW_ALIGN_RIGHT, 0);
    EXPECT_TRUE(record.alignment.empty());

    main.MDIMaximize(child.GetSafeHwnd());
    main.SendMessage(WM_COMMAND, ID_WINDOW_ALIGN_RIGHT, 0);
    EXPECT_EQ(state_of(record.alignment), 2);

    // FALSE in the high word: opened from the menu bar, the child's system menu is announced to
    // the main frame as an ordinary popup. The check marks must be set all the same.
    main.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    EXPECT_EQ(checked_commands(menu).count(ID_WINDOW_ALIGN_RIGHT), 1u);
    EXPECT_FALSE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
    // Positions 2 to 7 are the six popups of a channel window, after Detach and the separator.
    for (int position = 2; position < 8; ++position) {
        const HMENU popup = GetSubMenu(menu, position);
        ASSERT_NE(popup, nullptr);
        // Each popup is announced before its items are read, as when a user opens it, because that
        // is when a frame sets its items' state.
        main.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, FALSE));
        for (int i = 0; i < GetMenuItemCount(popup); ++i) {
            if (GetMenuItemID(popup, i) == 0) continue;  // headings and separators
            EXPECT_FALSE(GetMenuState(popup, i, MF_BYPOSITION) & MF_GRAYED) << GetMenuItemID(popup, i);
        }
    }
}

// The popup of a menu bar with that text, or null.
HMENU popup_named(HMENU bar, const std::wstring& text)
{
    // The text must match exactly, including the ampersand of the access key.
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
        if (item_text(bar, i) == text) return GetSubMenu(bar, i);
    return nullptr;
}

TEST_F(ChatWindows, TheChatWindowsFavouritesPopupsShowTheFavouritesWithTheirIcons)
{
    chat_target& channel = join("#fav");  // a child frame, maximised: the shared menu is in the menu bar
    // Set between the two joins, so the first window is a child frame and the second opens on the
    // desktop.
    app.settings.OpenNewWindowOnDesktop = true;
    chat_target& detached = join("#desk");
    auto* desktop = dynamic_cast<CDesktopFrame*>(frame_of(detached));
    ASSERT_NE(desktop, nullptr);
    ASSERT_NE(dynamic_cast<CChildFrame*>(frame_of(channel)), nullptr);
    main_frame().MDIActivate(frame_of(channel)->GetSafeHwnd());

    // The folder is added when both windows already exist, and no popup is opened before the
    // checks, so the change itself has to reach both menus.
    app.favourites().add_folder(app.favourites().root(), "Evening");
    const HMENU own = GetSubMenu(GetMenu(desktop->GetSafeHwnd()), 4);
    const HMENU shared = popup_named(GetMenu(main_frame().GetSafeHwnd()), L"F&avourites");
    ASSERT_NE(shared, nullptr);
    for (const HMENU popup : {own, shared}) {
        // The tree follows the popup's fixed items, so a single folder makes the count one more
        // than first_tree_position.
        ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(favourites_submenu::first_tree_position) + 1);
        EXPECT_EQ(item_text(popup, favourites_submenu::first_tree_position), L"Evening");
    }

    // The height of the icon strip is the height of one icon, and the menu items are expected to
    // measure the same.
    BITMAP strip{};
    ASSERT_TRUE(GetObjectW(app.image_lists->icon_bitmap(), sizeof strip, &strip));
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    desktop->SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
    EXPECT_EQ(measure.itemHeight, static_cast<UINT>(strip.bmHeight));
    EXPECT_EQ(measure.itemWidth, 2u);
}

}  // namespace
