/*
 * Tests the window wrapper layer against real Windows windows: attaching objects during creation,
 * subclassing existing controls, reflecting notifications to the control that sent them,
 * containing exceptions and self-deletion in handlers, translating messages before dispatch, and
 * cleaning up after failed creation. Most tests use small CWnd subclasses whose message tables
 * chain to a base class map and whose handlers count or log calls. A test creates the windows,
 * triggers messages directly or through an API call, and compares the records afterwards. Because
 * SendMessage to a window of the same thread returns after its handler has run, no message loop is
 * needed.
 */
#include "framework/basic_controls.h"
#include "framework/desktop_controls.h"
#include "framework/module_state.h"
#include "framework/wnd.h"

#include "framework/test_resources.h"
#include "framework/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records the messages the tests look for, then lets them through.
class recorder : public CWnd {
public:
    std::vector<UINT> seen;

protected:
    // One handler serves three messages, and its parameters do not say which one arrived, so the
    // number is read from the current message.
    LRESULT OnRecord(WPARAM, LPARAM)
    {
        seen.push_back(GetCurrentMessage()->message);
        // WM_NCCREATE must get a nonzero answer or Windows abandons the creation, so the handler
        // passes on the default result rather than one of its own.
        return Default();
    }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

constinit const fw::message_entry recorder::message_entries[] = {
    fw::on_message<&recorder::OnRecord>(WM_NCCREATE),
    fw::on_message<&recorder::OnRecord>(WM_CREATE),
    fw::on_message<&recorder::OnRecord>(WM_INITDIALOG),
};
constinit const fw::message_map recorder::messages{&CWnd::messages, recorder::message_entries};

bool contains(const std::vector<UINT>& messages, UINT message)
{
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

TEST(WindowCreation, ObjectSeesNcCreateForRegisteredAndSystemClasses)
{
    // The cast gives the list elements one common type; a bare nullptr beside string literals
    // would not compile here.
    for (const wchar_t* window_class : {static_cast<const wchar_t*>(nullptr), L"BUTTON", L"EDIT"}) {
        recorder wnd;
        ASSERT_TRUE(wnd.CreateEx(0, window_class, L"t", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr));
        ASSERT_FALSE(wnd.seen.empty());
        // The recorder lists just the three messages in its table, so this shows that WM_NCCREATE
        // came before WM_CREATE, not that it was the first message of all.
        EXPECT_EQ(wnd.seen.front(), static_cast<UINT>(WM_NCCREATE));
        EXPECT_TRUE(contains(wnd.seen, WM_CREATE));
        // The handle map must lead back to this very object, not to some temporary wrapper.
        EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
    }
}

TEST(WindowCreation, DialogObjectSeesNcCreateAndInitDialogButNotItsControls)
{
    recorder dialog;
    // The helper holds a creation hook for the object while CreateDialogParamW runs. The dialog's
    // controls are created during that same call, so the hook has to pick out the dialog and
    // ignore them.
    const HWND window = fw_test::create_dialog(dialog, IDD_PROBE);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(dialog.m_hWnd, window);
    ASSERT_FALSE(dialog.seen.empty());
    EXPECT_EQ(dialog.seen.front(), static_cast<UINT>(WM_NCCREATE));
    EXPECT_TRUE(contains(dialog.seen, WM_INITDIALOG));
    // A null result here proves that the edit control inside the dialog was not given an object.
    EXPECT_EQ(CWnd::FromHandlePermanent(GetDlgItem(window, IDC_PROBE_EDIT)), nullptr);
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

// One wrapper class on a wide and on an ANSI edit control.
class text_edit : public CEdit {
public:
    bool saw_unicode = false;
    std::string narrow_text;
    std::wstring wide_text;
    // One slot shared by every text_edit, so the wide and the ANSI control in the test below both
    // hand the same address to the subclassing code.
    static WNDPROC class_slot;

    WNDPROC* GetSuperWndProcAddr() override { return &class_slot; }

protected:
    // The text pointer has the character type of the window, not of the sender, so IsWindowUnicode
    // decides how to read it. Reading narrow bytes as wide characters would give garbage and could
    // run past the end.
    LRESULT OnSetText(WPARAM, LPARAM lparam)
    {
        saw_unicode = IsWindowUnicode(m_hWnd) != FALSE;
        if (saw_unicode)
            wide_text = reinterpret_cast<const wchar_t*>(lparam);
        else
            narrow_text = reinterpret_cast<const char*>(lparam);
        // Lets the edit control store the text; the test reads it back with GetWindowText.
        return Default();
    }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

WNDPROC text_edit::class_slot = nullptr;

constinit const fw::message_entry text_edit::message_entries[] = {
    fw::on_message<&text_edit::OnSetText>(WM_SETTEXT),
};
constinit const fw::message_map text_edit::messages{&CEdit::messages, text_edit::message_entries};

TEST(Subclassing, OneWrapperClassOnAWideThenAnAnsiEditPassesNarrowTextToTheSecond)
{
    const HWND wide = CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 80, 20, nullptr, nullptr, nullptr, nullptr);
    const HWND ansi = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 80, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(wide && ansi);

    text_edit first, second;
    ASSERT_TRUE(first.SubclassWindow(wide));
    // The slot is passed explicitly here, after the first wrapper has already been attached with
    // the same one. A procedure remembered for the wide control must not spoil the ANSI one.
    ASSERT_TRUE(subclass_window(ansi, &second, &text_edit::class_slot));
    EXPECT_TRUE(IsWindowUnicode(wide));
    // Installing a window procedure with the wide API would turn an ANSI window into a Unicode
    // one, so both kinds are checked after subclassing.
    EXPECT_FALSE(IsWindowUnicode(ansi));

    SendMessageW(wide, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"wide \u00e9t\u00e9"));
    SendMessageA(ansi, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("narrow text"));

    EXPECT_TRUE(first.saw_unicode);
    EXPECT_EQ(first.wide_text, L"wide \u00e9t\u00e9");
    EXPECT_FALSE(second.saw_unicode);
    EXPECT_EQ(second.narrow_text, "narrow text");

    // Reading the text back shows that it also passed through the original edit procedure intact,
    // not merely through the handler.
    char narrow[32] = {};
    GetWindowTextA(ansi, narrow, 32);
    EXPECT_STREQ(narrow, "narrow text");
    wchar_t back[32] = {};
    GetWindowTextW(wide, back, 32);
    EXPECT_STREQ(back, L"wide \u00e9t\u00e9");

    // Attaching a second wrapper, or the same wrapper twice, fails.
    text_edit third;
    EXPECT_FALSE(subclass_window(ansi, &third, &text_edit::class_slot));
    DestroyWindow(wide);
    DestroyWindow(ansi);
    // The windows are gone but the objects are still alive on the stack, so their handles must
    // have been cleared.
    EXPECT_EQ(first.m_hWnd, nullptr);
    EXPECT_EQ(second.m_hWnd, nullptr);
}

// A window class of the test's own whose procedure counts WM_NCDESTROY.
int original_nc_destroys = 0;

// Stands in for the procedure a window had before subclassing. The count tells whether
// WM_NCDESTROY still reached it.
LRESULT CALLBACK counting_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCDESTROY) ++original_nc_destroys;
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND create_counting_window()
{
    // The static makes registration happen once per process. Two tests call this function, and
    // registering the same class name a second time would fail.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = counting_procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FwTestCounting";
        return RegisterClassW(&wc) != 0;
    }();
    // An ASSERT macro returns without a value, so it cannot be used in a function that returns a
    // handle.
    EXPECT_TRUE(registered);
    return CreateWindowExW(0, L"FwTestCounting", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// Counts the final callback without deleting the object, since the tests keep it on the stack.
class nc_destroy_watch : public CWnd {
public:
    int post_nc_destroys = 0;
    void PostNcDestroy() override { ++post_nc_destroys; }
};

TEST(Subclassing, UnsubclassBeforeDestroyLeavesNcDestroyToTheOriginalProcedure)
{
    // The counter is global and shared with the next test, so each one starts by resetting it.
    original_nc_destroys = 0;
    const HWND window = create_counting_window();
    nc_destroy_watch wnd;
    ASSERT_TRUE(wnd.SubclassWindow(window));

    // Detaching returns the handle and removes the map entry. The later destruction is then seen
    // by the window's own procedure alone: one WM_NCDESTROY there, no PostNcDestroy here.
    EXPECT_EQ(wnd.UnsubclassWindow(), window);
    EXPECT_EQ(CWnd::FromHandlePermanent(window), nullptr);
    DestroyWindow(window);

    EXPECT_EQ(original_nc_destroys, 1);
    EXPECT_EQ(wnd.post_nc_destroys, 0);
}

TEST(Subclassing, DestroyingASubclassedWindowCallsTheOriginalThenPostNcDestroy)
{
    original_nc_destroys = 0;
    const HWND window = create_counting_window();
    nc_destroy_watch wnd;
    ASSERT_TRUE(wnd.SubclassWindow(window));
    // This time the wrapper is still attached, so both counts must reach 1: the message is passed
    // on to the original procedure, and the object gets its callback as well.
    DestroyWindow(window);

    EXPECT_EQ(original_nc_destroys, 1);
    EXPECT_EQ(wnd.post_nc_destroys, 1);
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(window), nullptr);
}

// Controls with reflected entries inside a dialog whose object also has entries.
class reflecting_tree : public CWnd {
public:
    int selection_changes = 0;

protected:
    // Handles the tree's own TVN_SELCHANGED, which Windows sends to the parent and the framework
    // hands back to the control.
    void OnSelChanged(NMHDR*, LRESULT* result)
    {
        ++selection_changes;
        *result = 0;
    }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

constinit const fw::message_entry reflecting_tree::message_entries[] = {
    fw::on_notify_reflect<&reflecting_tree::OnSelChanged>(TVN_SELCHANGED),
};
constinit const fw::message_map reflecting_tree::messages{&CWnd::messages, reflecting_tree::message_entries};

class reflecting_edit : public CEdit {
public:
    int changes = 0;
    // Grey here and white in host, so the brush that comes back tells which of the two answered.
    HBRUSH brush = reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    // Starts at a value that is no control type, so finding CTLCOLOR_EDIT later proves that the
    // handler ran.
    UINT colour_type = 0xFFFF;

protected:
    void OnChange() { ++changes; }
    HBRUSH OnCtlColor(HDC, UINT ctl_type)
    {
        colour_type = ctl_type;
        return brush;
    }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

constinit const fw::message_entry reflecting_edit::message_entries[] = {
    fw::on_control_reflect<&reflecting_edit::OnChange>(EN_CHANGE),
    fw::on_ctlcolor_reflect<&reflecting_edit::OnCtlColor>(),
};
constinit const fw::message_map reflecting_edit::messages{&CEdit::messages, reflecting_edit::message_entries};

// The parent has entries for the same notifications as its controls. Its counters staying at 0
// show that a control's reflected entry took the notification first.
class host : public CWnd {
public:
    int parent_selection_changes = 0;
    int parent_edit_changes = 0;
    std::vector<UINT> colour_types;

protected:
    void OnTreeSelChanged(NMHDR*, LRESULT*) { ++parent_selection_changes; }
    void OnEditChange() { ++parent_edit_changes; }
    // Unlike the reflected form, this one also receives the control's window, because one entry
    // serves many controls.
    HBRUSH OnCtlColor(HDC, HWND, UINT ctl_type)
    {
        colour_types.push_back(ctl_type);
        return reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

constinit const fw::message_entry host::message_entries[] = {
    fw::on_notify<&host::OnTreeSelChanged>(TVN_SELCHANGED, IDC_TREE),
    fw::on_control<&host::OnEditChange>(EN_CHANGE, IDC_EDIT),
    fw::on_ctlcolor<&host::OnCtlColor>(),
};
constinit const fw::message_map host::messages{&CWnd::messages, host::message_entries};

class Reflection : public testing::Test {
protected:
    void SetUp() override
    {
        // The dialog template can create a tree only once that window class is registered, so this
        // has to come before create_dialog.
        fw::init_common_controls();
        ASSERT_NE(fw_test::create_dialog(dialog, IDD_CONTROLS), nullptr);
        ASSERT_TRUE(tree.SubclassDlgItem(IDC_TREE, &dialog));
        ASSERT_TRUE(tree.SubclassDlgItem(IDC_TREE, &dialog));   // again: already there
        ASSERT_TRUE(edit.SubclassDlgItem(IDC_EDIT, &dialog));
    }
    // Runs before the members are destroyed, so the tree and edit objects are still alive while
    // their windows go away.
    void TearDown() override { dialog.DestroyWindow(); }

    host dialog;
    reflecting_tree tree;
    reflecting_edit edit;
};

TEST_F(Reflection, TreeNotificationReachesTheControlsOwnEntryOnly)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    // The structure's text pointer is not const because it also serves for retrieving text;
    // inserting an item just reads it.
    insert.item.pszText = const_cast<wchar_t*>(L"item");
    const auto item = reinterpret_cast<HTREEITEM>(tree.SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    ASSERT_NE(item, nullptr);
    // Selecting the item makes the tree send TVN_SELCHANGED to its parent. The one change must
    // count 1 in the tree and 0 in the dialog.
    tree.SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));

    EXPECT_EQ(tree.selection_changes, 1);
    EXPECT_EQ(dialog.parent_selection_changes, 0);
}

TEST_F(Reflection, EditChangeReachesTheControlsOwnEntryOnly)
{
    // Changing the text makes the edit control send EN_CHANGE to the dialog as a WM_COMMAND, which
    // is where reflection steps in.
    edit.SetWindowText(L"changed");
    EXPECT_EQ(edit.changes, 1);
    EXPECT_EQ(dialog.parent_edit_changes, 0);

    // Once the control lets go, the parent's entry gets the notification.
    edit.UnsubclassWindow();
    // The edit has no object now, so the same notification falls through to the dialog's entry and
    // its count goes from 0 to 1.
    SetDlgItemTextW(dialog, IDC_EDIT, L"again");
    EXPECT_EQ(dialog.parent_edit_changes, 1);
}

TEST_F(Reflection, ColourRequestsGoToTheControlFirstAndOneParentEntryTakesTheRest)
{
    const HDC dc = GetDC(dialog);
    // The request is sent by hand, with the control's handle in lparam as Windows does it, so the
    // test does not depend on painting.
    const LRESULT edit_brush = dialog.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit.m_hWnd));
    EXPECT_EQ(edit_brush, reinterpret_cast<LRESULT>(edit.brush));
    EXPECT_EQ(edit.colour_type, static_cast<UINT>(CTLCOLOR_EDIT));

    // Neither the label nor the button has an object attached, so their requests have no reflected
    // entry to go to.
    const HWND label = GetDlgItem(dialog, IDC_STATIC_TEXT);
    const HWND button = GetDlgItem(dialog, IDC_BUTTON);
    dialog.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
    dialog.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(button));
    ReleaseDC(dialog, dc);

    // Exactly two entries: the edit's earlier request is absent because the control answered it,
    // and the single parent entry covered two different colour messages.
    const std::vector<UINT> expected{CTLCOLOR_STATIC, CTLCOLOR_BTN};
    EXPECT_EQ(dialog.colour_types, expected);
}

// Faults inside handlers.
class thrower : public CWnd {
public:
    int paints = 0;

protected:
    LRESULT OnThrow(WPARAM, LPARAM) { throw std::runtime_error("handler failed"); }
    LRESULT OnPaint(WPARAM, LPARAM)
    {
        ++paints;
        // An int is not a std::exception, so reporting this one needs more than a handler for
        // standard exceptions.
        throw 17;
    }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

constinit const fw::message_entry thrower::message_entries[] = {
    fw::on_message<&thrower::OnThrow>(WM_APP + 7),
    fw::on_message<&thrower::OnPaint>(WM_PAINT),
};
constinit const fw::message_map thrower::messages{&CWnd::messages, thrower::message_entries};

TEST(Faults, ExceptionInAHandlerIsReportedAndTheDefaultResultReturned)
{
    // Declared before the window, so it is destroyed after it and the sink stays in place while
    // the window is torn down.
    fw_test::captured_warnings warnings;
    thrower wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"thrower", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60, nullptr, nullptr));

    // The default procedure returns 0 for a message in the WM_APP range, and the exception must
    // not escape from SendMessage.
    EXPECT_EQ(wnd.SendMessage(WM_APP + 7), 0);
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find(L"handler failed"), std::wstring::npos);

    // A failed paint still validates the window, so it is not painted forever.
    wnd.Invalidate();
    wnd.UpdateWindow();
    // At least 1 rather than exactly 1, because the system may ask for further paints of a visible
    // window.
    EXPECT_GE(wnd.paints, 1);
    EXPECT_FALSE(GetUpdateRect(wnd, nullptr, FALSE));
    // One warning from the first throw plus one for each paint: a single paint makes two lines.
    EXPECT_EQ(warnings.lines.size(), 1u + static_cast<std::size_t>(wnd.paints));
}

class self_destroyer : public CWnd {
public:
    // The counters are static because the tests read them after the object itself has been
    // deleted.
    static inline int destructions = 0;
    static inline int post_nc_destroys = 0;
    static inline int destructions_seen_in_handler = -1;
    int touched_after_destroy = 0;

    ~self_destroyer() override { ++destructions; }
    void PostNcDestroy() override
    {
        ++post_nc_destroys;
        // Requires an object made with new. Deleting it here is the usual pattern for windows that
        // own themselves.
        delete this;
    }

protected:
    LRESULT OnClose(WPARAM, LPARAM)
    {
        // Destruction is synchronous: PostNcDestroy, and with it delete this, runs before this
        // call returns, while the handler is still on the stack.
        DestroyWindow();
        destructions_seen_in_handler = destructions;
        touched_after_destroy = 1;   // the object must still be there
        return 0;
    }
    LRESULT OnDeleteNow(WPARAM, LPARAM)
    {
        // Deletes the object without destroying its window first. As in OnClose, the destructor is
        // expected to wait until the handler has returned, so the count copied next must still be
        // 0.
        delete this;
        destructions_seen_in_handler = destructions;
        return 0;
    }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

constinit const fw::message_entry self_destroyer::message_entries[] = {
    fw::on_message<&self_destroyer::OnClose>(WM_CLOSE),
    fw::on_message<&self_destroyer::OnDeleteNow>(WM_APP + 8),
};
constinit const fw::message_map self_destroyer::messages{&CWnd::messages, self_destroyer::message_entries};

TEST(Faults, WindowDestroyingItselfInItsHandlerIsDeletedOnceAfterTheHandler)
{
    self_destroyer::destructions = 0;
    self_destroyer::post_nc_destroys = 0;
    auto* wnd = new self_destroyer;
    ASSERT_TRUE(wnd->CreateEx(0, nullptr, L"self", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr));
    // Copied now because wnd may not be used once the message below has been handled.
    const HWND window = wnd->m_hWnd;

    SendMessageW(window, WM_CLOSE, 0, 0);

    // 0 inside the handler and 1 afterwards together show that the deletion was put off, not lost,
    // and that it happened once.
    EXPECT_EQ(self_destroyer::destructions_seen_in_handler, 0);
    EXPECT_EQ(self_destroyer::post_nc_destroys, 1);
    EXPECT_EQ(self_destroyer::destructions, 1);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(CWnd::FromHandlePermanent(window), nullptr);
}

TEST(Faults, ObjectDeletedInsideItsHandlerGoesWhenTheHandlerReturns)
{
    self_destroyer::destructions = 0;
    self_destroyer::post_nc_destroys = 0;
    auto* wnd = new self_destroyer;
    ASSERT_TRUE(wnd->CreateEx(0, nullptr, L"self", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr));
    const HWND window = wnd->m_hWnd;

    // This message leads to OnDeleteNow, the path where the object is deleted while its window
    // still exists.
    SendMessageW(window, WM_APP + 8, 0, 0);

    EXPECT_EQ(self_destroyer::destructions_seen_in_handler, 0);
    EXPECT_EQ(self_destroyer::destructions, 1);
    // The object owned its window, so the window went with it; PostNcDestroy
    // belongs to an object that is still attached, which this one no longer was.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(self_destroyer::post_nc_destroys, 0);
}

// The walk of PreTranslateMessage from a control up to its top-level window.
class translator : public CWnd {
public:
    // Both translators keep a reference to the same log, so it must outlive them; the shared list
    // shows the order of the calls.
    translator(std::vector<std::string>& log, std::string name, BOOL answer)
        : log_(log), name_(std::move(name)), answer_(answer)
    {
    }
    BOOL PreTranslateMessage(MSG*) override
    {
        log_.push_back(name_);
        // TRUE means the message was taken, which ends the walk.
        return answer_;
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
    BOOL answer_;
};

TEST(MessageLoop, PreTranslateWalksFromTheControlUpAndStopsAtTheFirstTaker)
{
    struct walk_case {
        BOOL child_answer;
        BOOL result;
        std::vector<std::string> calls;
    };
    // In the first case the child declines, so the top window is asked and takes it: child, top.
    // In the second the child takes it and the top window is not asked. Both results are TRUE, so
    // the list of calls is what tells them apart.
    for (const walk_case& c : {walk_case{FALSE, TRUE, {"child", "top"}}, walk_case{TRUE, TRUE, {"child"}}}) {
        std::vector<std::string> log;
        translator top(log, "top", TRUE);
        translator child(log, "child", c.child_answer);
        ASSERT_TRUE(top.CreateEx(0, nullptr, L"top", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
        // For a child window the menu argument carries the control id, here 5.
        ASSERT_TRUE(child.CreateEx(0, L"BUTTON", L"b", WS_CHILD, 0, 0, 10, 10, top.m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(5))));
        // A control without an object in between is passed over.
        const HWND plain = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, child.m_hWnd, nullptr, nullptr, nullptr);

        // Addressed to the plain static control, which has no object and so leaves no entry in the
        // log; the walk has to go on to its parent.
        MSG message{plain, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
        EXPECT_EQ(CWnd::WalkPreTranslateTree(nullptr, &message), c.result);
        EXPECT_EQ(log, c.calls);
    }
}

} // namespace

namespace {

// Owner-drawn items: a control's request reaches the control first; a menu's
// (control id 0) reaches the owner even when its menu handle equals a window's.
class owner_drawn_button : public CWnd {
public:
    int reflected = 0;

protected:
    // Returning TRUE tells the sender that the item was drawn.
    LRESULT OnDrawItemReflect(WPARAM, LPARAM)
    {
        ++reflected;
        return TRUE;
    }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

constinit const fw::message_entry owner_drawn_button::message_entries[] = {
    fw::on_message_reflect<&owner_drawn_button::OnDrawItemReflect>(WM_DRAWITEM),
};
constinit const fw::message_map owner_drawn_button::messages{&CWnd::messages, owner_drawn_button::message_entries};

class drawing_owner : public CWnd {
public:
    std::vector<UINT> drawn_ids;

protected:
    // wparam holds the control id, or 0 when the request comes from a menu, so the list shows
    // which kinds reached the owner.
    LRESULT OnDrawItem(WPARAM wparam, LPARAM)
    {
        drawn_ids.push_back(static_cast<UINT>(wparam));
        return TRUE;
    }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

constinit const fw::message_entry drawing_owner::message_entries[] = {
    fw::on_message<&drawing_owner::OnDrawItem>(WM_DRAWITEM),
};
constinit const fw::message_map drawing_owner::messages{&CWnd::messages, drawing_owner::message_entries};

TEST(OwnerDraw, RequestsGoToTheControlOrForMenusToTheOwner)
{
    drawing_owner owner;
    owner_drawn_button button;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    // Neither window is made visible, so no real painting adds requests to the two sent by hand.
    ASSERT_TRUE(button.CreateEx(0, L"BUTTON", L"b", WS_CHILD | BS_OWNERDRAW, 0, 0, 20, 20, owner.m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(9))));

    DRAWITEMSTRUCT control{};
    control.CtlType = ODT_BUTTON;
    control.CtlID = 9;
    control.hwndItem = button.m_hWnd;
    owner.SendMessage(WM_DRAWITEM, 9, reinterpret_cast<LPARAM>(&control));

    // The copy keeps the button's handle in hwndItem, a field that holds a menu handle for menu
    // items. That creates the clash: looking the value up as a window would find the button.
    DRAWITEMSTRUCT menu_item = control;
    menu_item.CtlType = ODT_MENU;
    menu_item.CtlID = 0;
    owner.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&menu_item));

    // The button saw the control's request and nothing else; the owner saw just the menu's, with
    // id 0. A menu request wrongly reflected would make these 2 and an empty list.
    EXPECT_EQ(button.reflected, 1);
    const std::vector<UINT> expected{0};
    EXPECT_EQ(owner.drawn_ids, expected);
}

} // namespace

namespace {

// However creation fails, PostNcDestroy runs exactly once, so an object that
// deletes itself there is neither leaked nor deleted twice.
class failing_creation : public CWnd {
public:
    // The three points of failure: before any window is requested, inside the request because the
    // class does not exist, and after the window exists.
    enum class failure { pre_create, unknown_class, on_create };
    explicit failing_creation(failure how) : how_(how) {}

    int post_nc_destroys = 0;
    void PostNcDestroy() override { ++post_nc_destroys; }
    // The first two failures leave no window behind, so no WM_NCDESTROY can trigger PostNcDestroy
    // and the framework has to call it on its own.
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override
    {
        if (how_ == failure::pre_create) return FALSE;
        if (how_ == failure::unknown_class) cs.lpszClass = L"FwTestNoSuchClass";
        return CWnd::PreCreateWindow(cs);
    }

protected:
    // Reached only if a window was really created. Windows then destroys it, so WM_NCDESTROY does
    // arrive, and the callback must not be made a second time when CreateEx reports the failure.
    LRESULT OnCreate(WPARAM, LPARAM) { return -1; }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    failure how_;
};

constinit const fw::message_entry failing_creation::message_entries[] = {
    fw::on_message<&failing_creation::OnCreate>(WM_CREATE),
};
constinit const fw::message_map failing_creation::messages{&CWnd::messages, failing_creation::message_entries};

TEST(WindowCreation, FailedCreationEndsInOnePostNcDestroy)
{
    using failure = failing_creation::failure;
    for (const failure how : {failure::pre_create, failure::unknown_class, failure::on_create}) {
        failing_creation wnd(how);
        EXPECT_FALSE(wnd.CreateEx(0, nullptr, L"fails", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        // The failure's number is printed on a mismatch, for example 1 for unknown_class, since
        // the loop shares one expectation among three cases.
        EXPECT_EQ(wnd.post_nc_destroys, 1) << static_cast<int>(how);
        EXPECT_EQ(wnd.m_hWnd, nullptr);
    }
}

} // namespace
