/*
 * Exercises child activation, the menu shared by the children, command routing and window lifetime
 * on a live MDI frame. Each test opens chat documents through the application, drives the frame or
 * a child with window messages or direct calls, and reads back the active child, titles, focus and
 * menu states. Handlers leave strings in the frame_events list, which the fixture clears before a
 * test, so order can be checked as well as effect. The shared menu is one object that the children
 * use in turn; tests therefore note its handle and item count before changing anything and compare
 * afterwards.
 */
#include "framework/mdi.h"
#include "framework/ui_hooks.h"

#include "framework/frame_test_resources.h"
#include "framework/frame_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using fw_test::frame_events;

class Mdi : public fw_test::MdiFixture {
protected:
    // Pumps what is waiting through the application's loop functions, so that
    // keys meet the accelerators.
    void pump()
    {
        // The peek leaves the message queued for PumpMessage to fetch, and keeps the loop from
        // waiting on an empty queue. The limit of 50 ends the loop even if handling messages keeps
        // producing new ones. A WM_QUIT is left in the queue.
        MSG message;
        for (int step = 0; step < 50 && PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); ++step) {
            if (message.message == WM_QUIT) break;
            app.PumpMessage();
        }
    }

    static std::vector<UINT> item_states(HMENU menu)
    {
        // Reading by position also covers separators and popups, which have no command id to look
        // them up by.
        std::vector<UINT> states;
        for (int index = 0; index < GetMenuItemCount(menu); ++index)
            states.push_back(GetMenuState(menu, static_cast<UINT>(index), MF_BYPOSITION));
        return states;
    }

    static CString title_of(const CWnd& window)
    {
        CString text;
        window.GetWindowText(text);
        return text;
    }
};

TEST_F(Mdi, ActivationSwapsInTheSharedMenuAndTheLastChildGivesTheFramesMenuBack)
{
    const HMENU own = frame->GetMenu();
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own, frame->m_hMenuDefault);
    const HMENU shared = shared_menu();
    const int shared_items = GetMenuItemCount(shared);
    // Position 3 holds while no child is maximised; a maximised child's system menu goes in at
    // position 0 and shifts the rest.
    const HMENU window_popup = GetSubMenu(shared, 3);
    // Counted before a child exists. Three open children should add four items, a separator and
    // one entry each, and closing the last should bring back this number.
    const int window_items = GetMenuItemCount(window_popup);

    fw_test::test_document* first = app.open_chat(L"#one");
    fw_test::test_document* second = app.open_chat(L"#two");
    fw_test::test_document* third = app.open_chat(L"#three");
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(frame->GetMenu(), shared);
    EXPECT_EQ(frame->MDIGetActive(), child_of(third));
    EXPECT_EQ(title_of(*frame), L"#three - MDI Test");
    // The Window popup lists the children below its own items.
    EXPECT_EQ(GetMenuItemCount(window_popup), window_items + 1 + 3);

    frame->MDIActivate(child_of(first)->GetSafeHwnd());
    EXPECT_EQ(frame->MDIGetActive(), child_of(first));
    EXPECT_EQ(frame->GetMenu(), shared);
    EXPECT_EQ(title_of(*frame), L"#one - MDI Test");

    // Closing the active child and then the second leaves just the third, so the check does not
    // depend on which child the MDI client activates next.
    child_of(first)->SendMessage(WM_CLOSE);
    child_of(second)->SendMessage(WM_CLOSE);
    EXPECT_EQ(frame->GetMenu(), shared);
    EXPECT_EQ(frame->MDIGetActive(), child_of(third));

    child_of(third)->SendMessage(WM_CLOSE);
    EXPECT_EQ(frame->MDIGetActive(), nullptr);
    EXPECT_EQ(frame->GetMenu(), own);
    EXPECT_EQ(title_of(*frame), L"MDI Test");
    // The template's menu is whole and unchanged.
    EXPECT_TRUE(IsMenu(shared));
    EXPECT_EQ(GetMenuItemCount(shared), shared_items);
    EXPECT_EQ(GetMenuItemCount(window_popup), window_items);
}

TEST_F(Mdi, MenuItemsAreGreyedAsTheActiveChildAndTheFrameHandleThem)
{
    // With no child open this popup belongs to the frame's own menu, a different object from the
    // popup of the shared menu used below.
    const HMENU own_edit = GetSubMenu(frame->GetMenu(), 1);
    open_popup(own_edit, 1);
    EXPECT_TRUE(greyed(own_edit, ID_TEST_CHILD_ONLY));   // no window to handle it
    EXPECT_FALSE(greyed(own_edit, ID_TEST_FRAME_COMMAND));

    app.open_chat(L"#one");
    const HMENU shared_edit = GetSubMenu(shared_menu(), 1);
    open_popup(shared_edit, 1);
    EXPECT_FALSE(greyed(shared_edit, ID_TEST_CHILD_ONLY));
    EXPECT_FALSE(greyed(shared_edit, ID_TEST_FRAME_COMMAND));
    EXPECT_TRUE(greyed(shared_edit, ID_TEST_NOBODY));

    // The window commands and the child list stay usable.
    const HMENU window_popup = GetSubMenu(shared_menu(), 3);
    open_popup(window_popup, 3);
    for (const UINT id : {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE})
        EXPECT_FALSE(greyed(window_popup, id)) << id;
    // The child entries are acted on by the MDI client and have no command handler, so the rule
    // that greys ID_TEST_NOBODY must not reach them.
    EXPECT_FALSE(greyed(window_popup, AFX_IDM_FIRST_MDICHILD));
}

TEST_F(Mdi, CommandsAndAcceleratorsReachTheActiveChildBeforeTheFrame)
{
    // The first chat stays open but inactive, so the name in the recorded event shows which child
    // got the command.
    app.open_chat(L"#one");
    fw_test::test_document* second = app.open_chat(L"#two");
    frame->SendMessage(WM_COMMAND, ID_TEST_CHILD_ONLY);
    frame->SendMessage(WM_COMMAND, ID_TEST_FRAME_COMMAND);

    // Ctrl+K is in the child's table, Ctrl+F in the frame's.
    const HWND input = second->GetFirstView()->GetDlgItem(IDC_CHILD_INPUT);
    SetFocus(input);
    ASSERT_EQ(GetFocus(), input);
    {
        // Accelerators are matched against the key state at the moment the loop takes a message
        // out, so pump has to run while Ctrl is still set down, inside this block. The keys are
        // posted because a sent message would bypass the loop.
        const fw_test::scoped_keyboard_state keys;
        keys.set(VK_CONTROL, keys.down);
        PostMessageW(input, WM_KEYDOWN, 'K', 0);
        PostMessageW(input, WM_KEYDOWN, 'F', 0);
        pump();
    }

    const std::vector<std::string> expected{"child command in #two", "frame command", "child command in #two",
                                            "frame command"};
    const std::vector<std::string>& events = frame_events();
    // Compares the last four events, whatever was recorded before them. With just two events the
    // minimum is 2 and the range starts at begin, so the test fails cleanly instead of stepping in
    // front of the vector.
    EXPECT_EQ(std::vector<std::string>(events.end() - std::min<std::ptrdiff_t>(4, std::ssize(events)), events.end()),
              expected);
}

TEST_F(Mdi, AMaximisedChildsSystemMenuItemsAreNotGreyed)
{
    app.open_chat(L"#one");
    fw_test::test_document* second = app.open_chat(L"#two");
    CMDIChildWnd* child = child_of(second);
    child->MDIMaximize();
    BOOL maximised = FALSE;
    ASSERT_EQ(frame->MDIGetActive(&maximised), child);
    ASSERT_TRUE(maximised);

    // The child's system menu stands first in the frame's menu bar.
    const HMENU system_popup = GetSubMenu(frame->GetMenu(), 0);
    ASSERT_NE(system_popup, nullptr);
    // GetMenuState answers -1 for an absent item, and with all bits set that would pass for
    // greyed, so the item's presence is settled first.
    ASSERT_NE(GetMenuState(system_popup, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
    const std::vector<UINT> before = item_states(system_popup);
    // System menu items are system commands without a command handler; updating this popup like an
    // ordinary one would grey them.
    open_popup(system_popup, 0);
    EXPECT_EQ(item_states(system_popup), before);
    EXPECT_FALSE(greyed(system_popup, SC_CLOSE));
}

TEST_F(Mdi, DestroyingTheFrameWithAMaximisedChildLeavesTheSharedMenuWhole)
{
    const HMENU shared = shared_menu();
    const int shared_items = GetMenuItemCount(shared);
    fw_test::test_document* document = app.open_chat(L"#one");
    child_of(document)->MDIMaximize();
    ASSERT_GT(GetMenuItemCount(shared), shared_items);   // the child's buttons are in it

    frame->DestroyWindow();
    // TearDown looks at this pointer before it destroys the frame, so it must be null once the
    // window has gone.
    frame = nullptr;
    EXPECT_TRUE(IsMenu(shared));
    EXPECT_EQ(GetMenuItemCount(shared), shared_items);
    EXPECT_EQ(GetMenuItemID(shared, 0), static_cast<UINT>(-1));   // File, a popup, is first again
}

TEST_F(Mdi, AChildShownWithoutActivationLeavesTheActiveChildAndTheFocus)
{
    fw_test::test_document* first = app.open_chat(L"#one");
    CMDIChildWnd* first_child = child_of(first);
    const HWND input = first->GetFirstView()->GetDlgItem(IDC_CHILD_INPUT);
    SetFocus(input);
    ASSERT_EQ(GetFocus(), input);

    fw_test::forced_show = SW_SHOWNA;
    fw_test::test_document* second = app.open_chat(L"#two");
    // Reset before the assertion, so that the later chat opens in the ordinary way.
    fw_test::forced_show = -1;
    ASSERT_NE(second, nullptr);

    EXPECT_TRUE(child_of(second)->IsWindowVisible());
    EXPECT_EQ(frame->MDIGetActive(), first_child);
    EXPECT_EQ(GetFocus(), input);
    EXPECT_EQ(frame->GetMenu(), shared_menu());

    // Shown the ordinary way, a child is activated and takes the focus.
    fw_test::test_document* third = app.open_chat(L"#three");
    EXPECT_EQ(frame->MDIGetActive(), child_of(third));
    EXPECT_TRUE(IsChild(child_of(third)->GetSafeHwnd(), GetFocus()));
}

TEST_F(Mdi, ANewChildOfAMaximisedOneIsMaximisedToo)
{
    fw_test::test_document* first = app.open_chat(L"#one");
    child_of(first)->MDIMaximize();
    fw_test::test_document* second = app.open_chat(L"#two");
    BOOL maximised = FALSE;
    EXPECT_EQ(frame->MDIGetActive(&maximised), child_of(second));
    EXPECT_TRUE(maximised);
}

TEST_F(Mdi, WindowNewOpensANumberedSecondFrameOfTheActiveDocument)
{
    fw_test::test_document* document = app.open_chat(L"#one");
    frame->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    // A copy, which does not follow the later close; the count afterwards is asked of the document
    // again.
    const std::vector<CView*> views = document->GetViews();
    ASSERT_EQ(views.size(), 2u);
    CFrameWnd* first = views[0]->GetParentFrame();
    CFrameWnd* second = views[1]->GetParentFrame();
    EXPECT_NE(first, second);
    EXPECT_EQ(title_of(*first), L"#one:1");
    EXPECT_EQ(title_of(*second), L"#one:2");
    EXPECT_EQ(frame->MDIGetActive(), second);

    // Closing one window keeps the document; the other is alone again.
    second->SendMessage(WM_CLOSE);
    EXPECT_EQ(document->GetViews().size(), 1u);
    EXPECT_EQ(title_of(*first), L"#one");
}

TEST_F(Mdi, AChildWhoseViewClosesItsDocumentInAFrameCommandGoesAfterTheHandler)
{
    fw_test::test_document* document = app.open_chat(L"#one");
    // The handle and the static counters are noted now because the child and view objects are gone
    // after the command.
    const HWND child = child_of(document)->GetSafeHwnd();
    const int views_before = fw_test::test_view::deleted;
    const int frames_before = fw_test::test_child_frame::deleted;
    frame_events().clear();

    frame->SendMessage(WM_COMMAND, ID_TEST_CLOSE_CHAT);
    // The handler must reach its end before the objects are deleted. No messages are pumped
    // between the command and these checks, so the postponed deletion has to be complete when
    // SendMessage returns.
    EXPECT_EQ(std::count(frame_events().begin(), frame_events().end(), "close handler ends"), 1);
    EXPECT_EQ(std::count(frame_events().begin(), frame_events().end(), "deleted inside the close handler"), 0);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(fw_test::test_view::deleted, views_before + 1);
    EXPECT_EQ(fw_test::test_child_frame::deleted, frames_before + 1);
    EXPECT_EQ(frame->MDIGetActive(), nullptr);
}

TEST_F(Mdi, WindowNewWithoutAChildReportsTheFailure)
{
    std::vector<CString> messages;
    // The hook writes to messages by reference. The list is declared before the scope object and
    // so outlives it.
    fw::ui_hooks hooks;
    hooks.message_box = [&](HWND, const wchar_t* text, const wchar_t*, UINT) {
        messages.emplace_back(text);
        return IDOK;
    };
    fw::scoped_ui_hooks scope(std::move(hooks));
    // The command is greyed then, but a program may still send it.
    frame->OnCmdMsg(ID_WINDOW_NEW, CN_COMMAND, nullptr, nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], L"Command failed.");
}

} // namespace
