// The drag-and-drop tree: a drag started by the tree's own notification, the
// pointer moved and released with real cursor positions, and what the owner
// hears; auto-scroll while the pointer is held above or below; the ways a
// drag ends without a drop.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "appearance/image_lists.h"
#include "dialog_fixture.h"
#include "dialogs/drag_drop_tree_ctrl.h"

namespace {

using namespace dialog_test;

constexpr UINT tree_id = 4242;

class recording_owner final : public tree_drop_target {
public:
    void on_drop(HTREEITEM dragged, HTREEITEM target) override { drops.emplace_back(dragged, target); }
    std::vector<std::pair<HTREEITEM, HTREEITEM>> drops;
};

// The thread's cursor display count.
int cursor_count()
{
    const int count = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    return count;
}

class DragDropTree : public DialogTest {
protected:
    recording_owner owner;
    CDragDropTreeCtrl tree{owner};
    std::vector<HTREEITEM> items;

    // A tree of `count` items, `height` pixels high, in the main window.
    void make_tree(int count, int height)
    {
        env.main().SetWindowPos(nullptr, 40, 40, 400, 400, SWP_NOZORDER);
        const RECT place{10, 60, 210, 60 + height};
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASLINES | TVS_SHOWSELALWAYS, place,
                                &env.main(), tree_id));
        tree.SetImageList(env.shell.images().small_icons(), TVSIL_NORMAL);
        for (int i = 0; i < count; ++i)
            items.push_back(tree.InsertItem((L"item " + std::to_wstring(i)).c_str(), icon_folder, icon_folder));
        env.main().UpdateWindow();
    }

    // The middle of the item's text, in the tree's client coordinates.
    POINT centre_of(HTREEITEM item) const
    {
        RECT rect{};
        tree.GetItemRect(item, &rect, TRUE);
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    // The pointer at that client point: the real cursor, then the message.
    void point_at(POINT client, UINT message = WM_MOUSEMOVE)
    {
        POINT screen = client;
        tree.ClientToScreen(&screen);
        ASSERT_TRUE(SetCursorPos(screen.x, screen.y));
        tree.SendMessage(message, message == WM_MOUSEMOVE ? MK_LBUTTON : 0, MAKELPARAM(client.x, client.y));
    }

    // The tree's own notification, as it sends it to its parent.
    void begin_drag(HTREEITEM item)
    {
        point_at(centre_of(item));
        NMTREEVIEWW notification{};
        notification.hdr = {tree.m_hWnd, tree_id, static_cast<UINT>(TVN_BEGINDRAGW)};
        notification.action = TVC_UNKNOWN;
        notification.itemNew.mask = TVIF_HANDLE;
        notification.itemNew.hItem = item;
        notification.ptDrag = centre_of(item);
        env.main().SendMessage(WM_NOTIFY, tree_id, reinterpret_cast<LPARAM>(&notification));
    }

    int highlighted() const
    {
        int count = 0;
        for (const HTREEITEM item : items) count += tree.GetItemState(item, TVIS_DROPHILITED) != 0;
        return count;
    }

    // The control is idle again: no capture, highlight, timer or hidden cursor.
    void expect_idle(int cursor_before)
    {
        EXPECT_FALSE(tree.dragging());
        EXPECT_EQ(highlighted(), 0);
        EXPECT_NE(GetCapture(), tree.m_hWnd);
        EXPECT_EQ(cursor_count(), cursor_before);
        EXPECT_FALSE(tree.KillTimer(CDragDropTreeCtrl::scroll_timer)) << "the scroll timer still runs";
    }
};

TEST_F(DragDropTree, ReportsOneDropWithTheLastItemHighlightedAndComesBackIdle)
{
    struct drop_case {
        const char* name;
        int dragged;
        std::vector<int> path;  // the items the pointer moves over, in order
        bool release_below;     // released over the empty space under the items
        int reported;           // -1: null
    };
    const drop_case cases[] = {
        {"onto another item", 0, {1, 3}, false, 3},
        {"over empty space", 1, {2, 4}, true, 4},
        {"never leaving the item", 2, {}, false, 2},
    };
    make_tree(5, 300);
    for (const drop_case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.drops.clear();
        const int cursor_before = cursor_count();
        begin_drag(items[c.dragged]);
        ASSERT_TRUE(tree.dragging());
        EXPECT_EQ(GetCapture(), tree.m_hWnd);
        EXPECT_EQ(cursor_count(), cursor_before - 1);
        point_at(centre_of(items[c.dragged]));
        for (const int over : c.path) {
            point_at(centre_of(items[over]));
            EXPECT_EQ(tree.GetDropHilightItem(), items[over]);
        }
        POINT release = c.path.empty() ? centre_of(items[c.dragged]) : centre_of(items[c.path.back()]);
        if (c.release_below) release.y = 280;
        point_at(release);
        point_at(release, WM_LBUTTONUP);

        ASSERT_EQ(owner.drops.size(), 1u);
        EXPECT_EQ(owner.drops[0].first, items[c.dragged]);
        EXPECT_EQ(owner.drops[0].second, items[c.reported]);
        expect_idle(cursor_before);
    }
}

TEST_F(DragDropTree, ADeletedTargetIsForgottenAndADeletedDragEndsWithoutADrop)
{
    make_tree(5, 300);
    const int cursor_before = cursor_count();
    begin_drag(items[0]);
    point_at(centre_of(items[3]));
    tree.DeleteItem(items[3]);
    point_at({20, 280}, WM_LBUTTONUP);
    ASSERT_EQ(owner.drops.size(), 1u);
    EXPECT_EQ(owner.drops[0], std::make_pair(items[0], HTREEITEM{}));

    begin_drag(items[1]);
    point_at(centre_of(items[2]));
    tree.DeleteItem(items[1]);
    items.erase(items.begin() + 3);
    items.erase(items.begin() + 1);
    expect_idle(cursor_before);
    point_at(centre_of(items[1]), WM_LBUTTONUP);
    EXPECT_EQ(owner.drops.size(), 1u);
}

TEST_F(DragDropTree, HeldAboveOrBelowScrollsOneLinePerTickAndOnlyDuringADrag)
{
    make_tree(40, 90);
    const int first_shown = 10;
    tree.SelectSetFirstVisible(items[first_shown]);
    RECT client{};
    tree.GetClientRect(&client);
    const POINT above{20, -15};
    const POINT below{20, client.bottom + 15};

    // Outside a drag a tick is the tree's own business.
    point_at(above);
    tree.SendMessage(WM_TIMER, CDragDropTreeCtrl::scroll_timer);
    EXPECT_EQ(tree.GetFirstVisibleItem(), items[first_shown]);

    begin_drag(items[first_shown + 1]);
    ASSERT_TRUE(tree.dragging());
    point_at(above);
    tree.SendMessage(WM_TIMER, CDragDropTreeCtrl::scroll_timer);
    EXPECT_EQ(tree.GetFirstVisibleItem(), items[first_shown - 1]);
    // A timer that is not the drag's does not scroll.
    tree.SendMessage(WM_TIMER, 77);
    EXPECT_EQ(tree.GetFirstVisibleItem(), items[first_shown - 1]);

    point_at(below);
    tree.SendMessage(WM_TIMER, CDragDropTreeCtrl::scroll_timer);
    tree.SendMessage(WM_TIMER, CDragDropTreeCtrl::scroll_timer);
    EXPECT_EQ(tree.GetFirstVisibleItem(), items[first_shown + 1]);
    point_at(below, WM_LBUTTONUP);
    EXPECT_EQ(owner.drops.size(), 1u);
}

TEST_F(DragDropTree, ALostCaptureACancelOrEscapeEndsTheDragWithoutADrop)
{
    const std::pair<const char*, std::function<void(CDragDropTreeCtrl&, CWnd&)>> ends[] = {
        {"capture taken by another window", [](CDragDropTreeCtrl&, CWnd& other) { other.SetCapture(); }},
        {"cancel mode", [](CDragDropTreeCtrl& t, CWnd&) { t.SendMessage(WM_CANCELMODE); }},
        {"Escape", [](CDragDropTreeCtrl& t, CWnd&) { t.SendMessage(WM_KEYDOWN, VK_ESCAPE); }},
    };
    make_tree(5, 300);
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        const int cursor_before = cursor_count();
        begin_drag(items[0]);
        point_at(centre_of(items[2]));
        ASSERT_EQ(tree.GetDropHilightItem(), items[2]);
        EXPECT_EQ(tree.SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS)
            << "Escape must reach the drag, not the dialog";

        end(tree, env.main());
        expect_idle(cursor_before);
        ReleaseCapture();
        point_at(centre_of(items[3]), WM_LBUTTONUP);
        EXPECT_TRUE(owner.drops.empty());
    }
}

}  // namespace
