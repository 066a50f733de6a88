/*
 * Checks dialogs against real windows: which windows a modal run disables, where a dialog opens,
 * how values travel between members and controls, and when a modeless object is deleted. A
 * scripted dialog posts itself a message while it initialises, so its script runs from the real
 * modal loop and has to end the dialog or post a quit message, or DoModal would not return. The
 * data exchange tests replace that loop with a hook, which receives the dialog already created and
 * filled and plays the user. Modeless dialogs delete themselves, so their tests read static
 * counters, which must be reset first. The fixture supplies the main window and empties the queue
 * of a quit message afterwards.
 */
#include "framework/basic_controls.h"
#include "framework/data_exchange.h"
#include "framework/dialog.h"
#include "framework/frame_wnd.h"
#include "framework/ui_hooks.h"
#include "framework/win_app.h"

#include "framework/app_test_resources.h"
#include "framework/app_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Test hooks: a modal dialog run by `modal`, message boxes collected in `messages`.
fw::ui_hooks hooks_with(std::function<INT_PTR(CWnd&, UINT)> modal, std::vector<CString>* messages = nullptr)
{
    // A hook that is not assigned below keeps the value it has in a default-constructed set.
    fw::ui_hooks hooks;
    hooks.modal_dialog = std::move(modal);
    // The lambda keeps the bare pointer, so the vector has to be declared before the scoped hooks
    // that use it and outlive them.
    if (messages)
        hooks.message_box = [messages](HWND, const wchar_t* text, const wchar_t*, UINT) {
            // Stores the text as a CString of its own, because the pointer need not stay valid
            // after the call.
            messages->emplace_back(text);
            // Answers the box at once, as if OK had been pressed, so no real message box waits for
            // a user.
            return IDOK;
        };
    return hooks;
}

// Reads at most 255 characters, as the last place is for the terminator. The buffer starts zeroed,
// so a failed read gives an empty string, not garbage.
CString text_of(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return CString(text);
}

// A main window for the dialogs to belong to.
class Dialogs : public testing::Test {
protected:
    // Declared before the frame, so the application object exists when the frame is constructed
    // and is destroyed only after TearDown has destroyed the frame's window.
    CWinApp app;
    CFrameWnd* main = new CFrameWnd;

    void SetUp() override
    {
        // ASSERT stops the set-up here, so no test body runs without a main window.
        ASSERT_TRUE(main->LoadFrame(IDR_MAIN, WS_OVERLAPPEDWINDOW));
        // The scripted and data dialogs are mostly made without a parent. The tests expect them to
        // take this window as their owner, so it has to be set before a dialog runs.
        app.m_pMainWnd = main;
        main->ShowWindow(SW_SHOWNORMAL);
    }

    void TearDown() override
    {
        main->DestroyWindow();
        // A WM_QUIT left in the thread's queue would end the first message loop of the next test.
        fw_test::take_quit_message();
    }
};

// Runs its script once the modal loop has started, so the real loop is used.
class scripted_dialog : public CDialog {
public:
    // Runs inside OnInitDialog, before the modal loop pumps its first message. Use it for what
    // must happen during initialisation, such as moving the window or cutting its owner.
    std::function<void(scripted_dialog&)> on_init;
    // Runs from the loop when the posted WM_APP is dispatched, once the dialog has been placed and
    // its owner disabled.
    std::function<void(scripted_dialog&)> script;

    explicit scripted_dialog(CWnd* parent = nullptr) : CDialog(IDD_PLAIN, parent) {}

    // The base class initialises first, so on_init sees a finished dialog. The message is posted,
    // not sent: a sent one would run the script here, before any loop had started. TRUE leaves it
    // to the system to set the initial focus.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (on_init) on_init(*this);
        PostMessage(WM_APP);
        return TRUE;
    }

protected:
    // Without a script nothing ends the dialog, so a test that calls DoModal has to set one.
    LRESULT OnScript(WPARAM, LPARAM)
    {
        if (script) script(*this);
        return 0;
    }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

// The initialiser of a static member has the access of its class, so it may name the protected
// handler. With constinit the table is built at compile time and does not depend on the order in
// which static objects are initialised.
constinit const fw::message_entry scripted_dialog::message_entries[] = {
    fw::on_message<&scripted_dialog::OnScript>(WM_APP),
};
// The first member links to the map of CDialog, so messages without an entry here, such as the
// command IDOK, still find their handlers there.
constinit const fw::message_map scripted_dialog::messages{&CDialog::messages, scripted_dialog::message_entries};

// The owner is disabled when the run starts, but by the end the window can no longer tell who it
// was. Enabling it again therefore has to rest on what was remembered at the start.
TEST_F(Dialogs, OwnerIsEnabledAgainAfterADialogThatRemovedItsOwner)
{
    scripted_dialog dialog;
    bool owner_disabled_inside = false;
    dialog.on_init = [&](scripted_dialog& self) {
        owner_disabled_inside = !main->IsWindowEnabled();
        // For a top-level window this index sets the owner, not a parent, and zero leaves the
        // dialog with none.
        SetWindowLongPtrW(self.m_hWnd, GWLP_HWNDPARENT, 0);
    };
    dialog.script = [](scripted_dialog& self) { self.EndDialog(IDCANCEL); };

    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(owner_disabled_inside);
    EXPECT_TRUE(main->IsWindowEnabled());
    // The dialog object lives on the stack and outlasts its window, so the handle has to be
    // cleared by the time DoModal returns.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

// The inner dialog runs its loop inside the handler of the outer one, so two modal loops are on
// the stack at once. Each line in the log shows which windows accept input at that moment.
TEST_F(Dialogs, NestedModalDialogsDisableAndEnableTheirOwnersInTurn)
{
    scripted_dialog outer;
    scripted_dialog* inner_parent = &outer;
    std::vector<std::string> seen;
    INT_PTR inner_result = 0;

    outer.script = [&](scripted_dialog& self) {
        scripted_dialog inner(inner_parent);
        inner.script = [&](scripted_dialog& inner_self) {
            seen.push_back(std::string("inner: main ") + (main->IsWindowEnabled() ? "on" : "off") + ", outer " +
                           (self.IsWindowEnabled() ? "on" : "off"));
            // Goes through the OK command and not straight to EndDialog, so the inner result also
            // proves that the default OK handling ends a dialog with IDOK.
            inner_self.SendMessage(WM_COMMAND, IDOK);
        };
        inner_result = inner.DoModal();
        // The inner run is over but the outer one is not, so only the outer dialog may be enabled
        // again. The main window has to wait for the outer DoModal to return.
        seen.push_back(std::string("outer: main ") + (main->IsWindowEnabled() ? "on" : "off") + ", outer " +
                       (self.IsWindowEnabled() ? "on" : "off"));
        self.EndDialog(IDCANCEL);
    };

    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    EXPECT_EQ(inner_result, IDOK);
    const std::vector<std::string> expected{"inner: main off, outer off", "outer: main off, outer on"};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(main->IsWindowEnabled());
}

// A modal run has to remember exactly which windows it disabled. If it enabled every window at the
// end, it would also wake one that had been disabled before it started.
TEST_F(Dialogs, AModalRunDisablesEveryOtherWindowOfTheProgramAndGivesBackWhatItTook)
{
    // A detached frame, a hidden frame and a frame that was disabled already.
    auto* detached = new CFrameWnd;
    auto* hidden = new CFrameWnd;
    auto* disabled = new CFrameWnd;
    for (CFrameWnd* frame : {detached, hidden, disabled}) ASSERT_TRUE(frame->LoadFrame(IDR_MAIN, WS_OVERLAPPEDWINDOW));
    // Shown without activation, so the main window stays the active one.
    detached->ShowWindow(SW_SHOWNOACTIVATE);
    disabled->ShowWindow(SW_SHOWNOACTIVATE);
    disabled->EnableWindow(FALSE);
    // Writes the windows in a fixed order, as in "main off detached off ", and leaves out a null
    // pointer or an object whose window is gone. Passing null for the outer dialog therefore gives
    // the shorter text expected after the run.
    const auto states = [&](const CWnd* outer) {
        std::string text;
        const std::pair<const char*, const CWnd*> windows[] = {
            {"main", main}, {"detached", detached}, {"hidden", hidden}, {"disabled", disabled}, {"outer", outer}};
        for (const auto& [name, window] : windows)
            if (window && window->m_hWnd) text += std::string(name) + (window->IsWindowEnabled() ? " on " : " off ");
        return text;
    };

    std::vector<std::string> seen;
    scripted_dialog outer;
    outer.script = [&](scripted_dialog& self) {
        seen.push_back(states(&self));
        scripted_dialog inner(&self);
        inner.script = [&](scripted_dialog& inner_self) {
            seen.push_back(states(&self));
            inner_self.EndDialog(IDOK);
        };
        inner.DoModal();
        seen.push_back(states(&self));
        self.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    seen.push_back(states(nullptr));

    // The four states are before, during and after the inner run, and after the outer one. The
    // hidden frame stays on throughout, as a run takes visible windows only. The inner run finds
    // just the outer dialog still enabled, so that is all it gives back. The frame disabled
    // beforehand is still off at the end.
    const std::vector<std::string> expected{
        "main off detached off hidden on disabled off outer on ",
        "main off detached off hidden on disabled off outer off ",
        "main off detached off hidden on disabled off outer on ",
        "main on detached on hidden on disabled off ",
    };
    EXPECT_EQ(seen, expected);
    // The fixture knows only its main window, so these frames have to be destroyed here or they
    // would still be open in the next test.
    for (CFrameWnd* frame : {detached, hidden, disabled}) frame->DestroyWindow();
}

// Pure arithmetic on rectangles, without a window, so the result does not depend on the screen of
// the machine.
TEST(DialogPlacement, CentredOnTheOwnerAStepInFromItsCornerAndInsideTheWorkArea)
{
    const RECT work{0, 0, 1000, 700};
    const RECT owner{100, 100, 700, 500};   // 600 x 400
    // Centring adds half the difference in size to the owner's corner. In the first case x is 100
    // + (600 - 200) / 2 = 300 and y is 100 + (400 - 100) / 2 = 250.
    const struct {
        const char* name;
        // Only its size counts: the second case moves the same 200 x 100 rectangle elsewhere and
        // expects the same origin.
        RECT dialog;
        RECT owner;
        // The least distance from the owner's corner. A dialog of 580 x 390 would be centred just
        // 10 and 5 pixels in and hide its owner almost wholly, so it goes to 100 + 30 = 130 on
        // both axes.
        int step;
        // The work area has the last word. Near the right edge a 300 wide dialog may start at 1000
        // - 300 = 700 at most, and above the screen a centred y of -400 becomes 0. If the dialog
        // is larger than the area, the top left corner wins, so its caption stays reachable.
        POINT origin;
    } cases[] = {
        {"smaller: centred", {0, 0, 200, 100}, owner, 30, {300, 250}},
        {"where it stood makes no difference", {640, 20, 840, 120}, owner, 30, {300, 250}},
        {"as large as its owner: a step in", {0, 0, 600, 400}, owner, 30, {130, 130}},
        {"larger than its owner: a step in", {0, 0, 800, 500}, owner, 30, {130, 130}},
        {"only a little smaller: a step in", {0, 0, 580, 390}, owner, 30, {130, 130}},
        {"owner near the right edge", {0, 0, 300, 200}, {800, 100, 1000, 300}, 30, {700, 130}},
        {"owner above the screen", {0, 0, 300, 200}, {100, -500, 700, -100}, 30, {250, 0}},
        {"larger than the work area", {0, 0, 1200, 900}, owner, 30, {0, 0}},
        {"no owner: the work area", {0, 0, 200, 100}, work, 0, {400, 300}},
    };
    for (const auto& c : cases) {
        const POINT origin = fw::centred_dialog_origin(c.dialog, c.owner, work, c.step);
        EXPECT_EQ(origin.x, c.origin.x) << c.name;
        EXPECT_EQ(origin.y, c.origin.y) << c.name;
    }
}

// Compares real windows with the function tested above, then checks a few relations directly, so
// that an error shared by both sides would still show.
TEST_F(Dialogs, ADialogOpensCentredOnItsOwnerANestedOneAStepInAndOneThatPlacedItselfStays)
{
    // A fixed, roomy place for the main window, so that a small dialog can be centred on it.
    main->MoveWindow(60, 40, 700, 520);
    const auto rect_of = [](HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect;
    };
    const auto work_area = [](HWND window) {
        MONITORINFO monitor{};
        // GetMonitorInfoW fails unless the size is filled in first.
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
        return monitor.rcWork;
    };
    // May be called after the dialog has been placed, because the function uses only the size of
    // the dialog's rectangle and not where it stands.
    const auto expected = [&](HWND dialog, HWND owner) {
        return fw::centred_dialog_origin(rect_of(dialog), rect_of(owner), work_area(owner), fw::cascade_step());
    };

    RECT outer_rect{};
    RECT inner_rect{};
    POINT outer_expected{};
    POINT inner_expected{};
    scripted_dialog outer;
    outer.script = [&](scripted_dialog& self) {
        // Measured inside the script, since the window no longer exists once DoModal has returned.
        outer_rect = rect_of(self.m_hWnd);
        outer_expected = expected(self.m_hWnd, main->m_hWnd);
        scripted_dialog inner(&self);
        inner.script = [&](scripted_dialog& inner_self) {
            inner_rect = rect_of(inner_self.m_hWnd);
            inner_expected = expected(inner_self.m_hWnd, self.m_hWnd);
            inner_self.EndDialog(IDOK);
        };
        inner.DoModal();
        self.EndDialog(IDOK);
    };
    outer.DoModal();
    EXPECT_EQ(outer_rect.left, outer_expected.x);
    EXPECT_EQ(outer_rect.top, outer_expected.y);
    const RECT main_rect = rect_of(main->m_hWnd);
    // Halving an odd difference in size loses half a pixel, so the centres may lie one apart.
    EXPECT_NEAR((outer_rect.left + outer_rect.right) / 2, (main_rect.left + main_rect.right) / 2, 1);
    EXPECT_NEAR((outer_rect.top + outer_rect.bottom) / 2, (main_rect.top + main_rect.bottom) / 2, 1);
    EXPECT_EQ(inner_rect.left, inner_expected.x);
    EXPECT_EQ(inner_rect.top, inner_expected.y);
    // Both dialogs come from the same template, so centring alone would put the inner one exactly
    // over the outer. The step is what keeps the outer one visible.
    EXPECT_EQ(inner_rect.left, outer_rect.left + fw::cascade_step()) << "a step right of the same-sized outer";
    EXPECT_EQ(inner_rect.top, outer_rect.top + fw::cascade_step()) << "a step below it";

    scripted_dialog placed;
    RECT placed_rect{};
    // Moves the dialog during initialisation. SWP_NOSIZE makes the two zeros for width and height
    // count for nothing. The framework has to notice the move and leave out its own centring.
    placed.on_init = [](scripted_dialog& self) { self.SetWindowPos(nullptr, 7, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER); };
    placed.script = [&](scripted_dialog& self) {
        placed_rect = rect_of(self.m_hWnd);
        self.EndDialog(IDOK);
    };
    placed.DoModal();
    EXPECT_EQ(placed_rect.left, 7);
    EXPECT_EQ(placed_rect.top, 9);
}

// The modal loop takes WM_QUIT out of the queue, so it has to post it again, or the loop around it
// would never learn that the program is ending. The exit code 5 has to survive this, and the owner
// must be enabled here too.
TEST_F(Dialogs, QuitMessageInsideEndsTheDialogWithMinusOneAndIsPostedAgain)
{
    scripted_dialog dialog;
    dialog.script = [](scripted_dialog&) { PostQuitMessage(5); };
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_TRUE(main->IsWindowEnabled());
    EXPECT_EQ(fw_test::take_quit_message(), 5);
}

// Exchanges every kind of value with the data dialog's controls.
class data_dialog : public CDialog {
public:
    // These starting values are what the first load is expected to show in the controls. Saving
    // writes the user's entries back into the same members.
    CString name = L"Alice";
    int number = -12;
    UINT count = 7;
    int flag = 1;
    // Counts the buttons of the group from zero, so 2 is the third one.
    int radio = 2;
    CString choice = L"beta";
    int choice_index = 0;
    // Attached to the edit control by the exchange and detached when the window goes, so it is of
    // use only while the dialog is open.
    CEdit name_edit;
    int name_changes = 0;
    // Chooses whether the combo box is exchanged by position or by text. Set it before DoModal.
    bool use_index = false;

    data_dialog() : CDialog(IDD_DATA) {}

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        return TRUE;
    }

    // The items are in alphabetical order already, so beta has index 1 whether or not the box
    // sorts its list.
    void fill_choices() const
    {
        const HWND box = GetDlgItem(IDC_CHOICE);
        for (const wchar_t* item : {L"alpha", L"beta", L"gamma"})
            ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }

protected:
    // One function serves both directions: it fills the controls when loading and reads them when
    // m_bSaveAndValidate is set. Each DDV line follows the DDX line of its field, as a check that
    // fails puts the focus on the control exchanged last.
    void DoDataExchange(CDataExchange* dx) override
    {
        // Filled before the selection is exchanged, which needs the items. The count keeps a
        // second UpdateData(FALSE) from adding the three items again.
        if (!dx->m_bSaveAndValidate && SendDlgItemMessage(IDC_CHOICE, CB_GETCOUNT) == 0) fill_choices();
        DDX_Control(dx, IDC_NAME, name_edit);
        DDX_Text(dx, IDC_NAME, name);
        // Works in both directions: on loading it limits what can be typed, on saving it refuses a
        // longer text.
        DDV_MaxChars(dx, name, 8);
        DDX_Text(dx, IDC_NUMBER, number);
        DDX_Text(dx, IDC_COUNT, count);
        DDV_MinMaxUInt(dx, count, 1, 100);
        DDX_Check(dx, IDC_FLAG, flag);
        DDX_Radio(dx, IDC_RADIO_FIRST, radio);
        if (use_index)
            DDX_CBIndex(dx, IDC_CHOICE, choice_index);
        else
            DDX_CBString(dx, IDC_CHOICE, choice);
    }

    void OnNameChange() { ++name_changes; }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

constinit const fw::message_entry data_dialog::message_entries[] = {
    fw::on_control<&data_dialog::OnNameChange>(EN_CHANGE, IDC_NAME),
};
constinit const fw::message_map data_dialog::messages{&CDialog::messages, data_dialog::message_entries};

TEST_F(Dialogs, DataExchangeLoadsAndSavesEveryKindOfControl)
{
    data_dialog dialog;
    // These hooks stay in force until the object leaves its scope. The lambda is called in place
    // of the modal loop, when the first load is already done.
    fw::scoped_ui_hooks hooks(hooks_with([&](CWnd& window, UINT template_id) -> INT_PTR {
        EXPECT_EQ(template_id, static_cast<UINT>(IDD_DATA));
        EXPECT_EQ(text_of(window.GetDlgItem(IDC_NAME)), L"Alice");
        EXPECT_EQ(text_of(window.GetDlgItem(IDC_NUMBER)), L"-12");
        EXPECT_EQ(text_of(window.GetDlgItem(IDC_COUNT)), L"7");
        EXPECT_EQ(window.IsDlgButtonChecked(IDC_FLAG), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(window.IsDlgButtonChecked(IDC_RADIO_THIRD), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(window.SendDlgItemMessage(IDC_CHOICE, CB_GETCURSEL), 1);
        EXPECT_EQ(dialog.name_edit.m_hWnd, window.GetDlgItem(IDC_NAME));
        EXPECT_EQ(dialog.name_changes, 0);   // filling the controls is not the user's doing

        window.SetDlgItemText(IDC_NAME, L"Bob");
        // An edit control sends EN_CHANGE while its text is being set, so the count has risen by
        // the time the call returns.
        EXPECT_EQ(dialog.name_changes, 1);
        // Spaces around a number are accepted, and this is read as 42.
        window.SetDlgItemText(IDC_NUMBER, L"  42 ");
        window.SetDlgItemText(IDC_COUNT, L"99");
        window.CheckDlgButton(IDC_FLAG, BST_UNCHECKED);
        // CheckDlgButton changes one button and leaves the rest of the group alone. Without this
        // line two buttons would be checked when the group is read.
        window.CheckDlgButton(IDC_RADIO_THIRD, BST_UNCHECKED);
        window.CheckDlgButton(IDC_RADIO_FIRST, BST_CHECKED);
        window.SendDlgItemMessage(IDC_CHOICE, CB_SETCURSEL, 2);
        window.SendMessage(WM_COMMAND, IDOK);
        // This value does not count, because the OK command has already ended the dialog with
        // IDOK, which DoModal then returns.
        return 0;
    }));

    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.name, L"Bob");
    EXPECT_EQ(dialog.number, 42);
    EXPECT_EQ(dialog.count, 99u);
    EXPECT_EQ(dialog.flag, 0);
    EXPECT_EQ(dialog.radio, 0);
    EXPECT_EQ(dialog.choice, L"gamma");
    EXPECT_EQ(dialog.name_edit.m_hWnd, nullptr);   // gone with the dialog

    // A second run attaches the control again; CBIndex reads the selection.
    dialog.use_index = true;
    // Starts at a value other than the one selected below, so the 1 at the end can only come from
    // saving.
    dialog.choice_index = 0;
    // Takes over from the first hooks, which are still in scope, and its lambda plays the second
    // run.
    fw::scoped_ui_hooks again(hooks_with([&](CWnd& window, UINT) -> INT_PTR {
        EXPECT_EQ(dialog.name_edit.m_hWnd, window.GetDlgItem(IDC_NAME));
        EXPECT_TRUE(dialog.UpdateData(FALSE));   // attaching twice changes nothing
        window.SendDlgItemMessage(IDC_CHOICE, CB_SETCURSEL, 1);
        window.SendMessage(WM_COMMAND, IDOK);
        return 0;
    }));
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.choice_index, 1);
}

// Every case enters one bad value, presses OK, then corrects the field and presses OK again. The
// other fields keep their valid defaults, so the message can only come from the field under test.
TEST_F(Dialogs, FailedValidationKeepsTheDialogOpenWithTheFocusOnTheField)
{
    struct failure_case {
        int id;
        const wchar_t* text;
        const wchar_t* message;
    };
    // 2147483648 is one more than an int holds and 4294967296 one more than a UINT, so both have
    // to be refused and not wrapped round; so has -3 in the unsigned field. 101 and 0 are read
    // without trouble and fail only the range check of 1 to 100.
    const failure_case cases[] = {
        {IDC_NUMBER, L"12a", L"Please enter an integer."},
        {IDC_NUMBER, L"", L"Please enter an integer."},
        {IDC_NUMBER, L"2147483648", L"Please enter an integer."},
        {IDC_COUNT, L"-3", L"Please enter a positive integer."},
        {IDC_COUNT, L"4294967296", L"Please enter a positive integer."},
        {IDC_COUNT, L"101", L"Please enter an integer between 1 and 100."},
        {IDC_COUNT, L"0", L"Please enter an integer between 1 and 100."},
    };
    for (const failure_case& test : cases) {
        data_dialog dialog;
        std::vector<CString> messages;
        fw::scoped_ui_hooks hooks(hooks_with(
            [&](CWnd& window, UINT) -> INT_PTR {
                window.SetDlgItemText(test.id, test.text);
                window.SendMessage(WM_COMMAND, IDOK);
                EXPECT_TRUE(IsWindow(window.m_hWnd)) << test.text;
                EXPECT_EQ(GetFocus(), window.GetDlgItem(test.id)) << test.text;
                // 5 is valid for both fields, so the same correction serves all the cases.
                window.SetDlgItemText(test.id, L"5");
                window.SendMessage(WM_COMMAND, IDOK);
                // Would be the result if the dialog were still open. DoModal returning IDOK shows
                // that the second OK did end it.
                return IDCANCEL;
            },
            &messages));
        EXPECT_EQ(dialog.DoModal(), IDOK) << test.text;
        // Stops here if there is no message, as the next line reads the first one.
        ASSERT_EQ(messages.size(), 1u) << test.text;
        EXPECT_EQ(messages[0], test.message);
    }
}

TEST_F(Dialogs, MaxCharsLimitsTypingAndRefusesLongerText)
{
    data_dialog dialog;
    std::vector<CString> messages;
    fw::scoped_ui_hooks hooks(hooks_with(
        [&](CWnd& window, UINT) -> INT_PTR {
            const HWND edit = window.GetDlgItem(IDC_NAME);
            // Selects the loaded name, so the first letter typed replaces it. Otherwise the five
            // letters of Alice would leave room for just three more.
            SendMessageW(edit, EM_SETSEL, 0, -1);
            // Twelve characters arrive as typed input, and the edit control drops those after the
            // eighth.
            for (const wchar_t ch : std::wstring(L"abcdefghijkl")) SendMessageW(edit, WM_CHAR, ch, 0);
            EXPECT_EQ(text_of(edit), L"abcdefgh");

            // Text set by the program passes the limit; saving refuses it.
            SetWindowTextW(edit, L"ninechars");
            window.SendMessage(WM_COMMAND, IDOK);
            // The refused OK left the dialog open, so this time the hook's own value becomes the
            // result of DoModal.
            return IDCANCEL;
        },
        &messages));
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], L"Please enter no more than 8 characters.");
}

// A modeless dialog that deletes itself, as the program's modeless dialogs do.
class modeless_dialog : public CDialog {
public:
    // Static, because the tests read the counters after the object has deleted itself. They carry
    // over from one test to the next, so each test sets what it uses.
    static inline int deleted = 0;
    static inline int oks = 0;
    static inline bool destroy_in_init = false;
    ~modeless_dialog() override { ++deleted; }

    BOOL OnInitDialog() override
    {
        const BOOL result = CDialog::OnInitDialog();
        // Simulates a dialog that closes itself while it is being created. After this call only
        // the local result is used, so nothing here depends on the object still being there.
        if (destroy_in_init) DestroyWindow();
        return result;
    }

    // DestroyWindow comes last because it leads to the deletion of this object, so no member may
    // be used after it.
    void OnOK() override
    {
        ++oks;
        CDialog::OnOK();
        DestroyWindow();
    }
    // The window is gone for good at this point, so the object can follow it. It must therefore be
    // made with new, never on the stack.
    void PostNcDestroy() override { delete this; }
};

TEST_F(Dialogs, ModelessDialogGetsDialogKeysThroughTheMessageLoop)
{
    modeless_dialog::deleted = 0;
    modeless_dialog::oks = 0;
    auto* dialog = new modeless_dialog;
    ASSERT_TRUE(dialog->Create(IDD_PLAIN, main));
    dialog->ShowWindow(SW_SHOWNORMAL);
    EXPECT_TRUE(main->IsWindowEnabled());

    const HWND edit = dialog->GetDlgItem(IDC_NAME);
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    // Posted to the edit control, not to the dialog. Only a loop that offers its messages to the
    // dialog for key handling turns this Enter into the OK command.
    PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    // Looks before it pumps, as pumping an empty queue would block the test. The limit of 20 steps
    // ends the loop even if the dialog never closes.
    for (int step = 0; step < 20 && modeless_dialog::deleted == 0; ++step) {
        MSG peek;
        if (!PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) break;
        app.PumpMessage();
    }
    EXPECT_EQ(modeless_dialog::oks, 1);
    EXPECT_EQ(modeless_dialog::deleted, 1);
}

// Creation fails once before there is a window and once after the window has been made. In both
// cases the object has to be deleted exactly once, though the first never gets a window message
// that would lead to PostNcDestroy.
TEST_F(Dialogs, FailedCreationLeavesNoObjectBehind)
{
    struct failure {
        const char* name;
        UINT template_id;
        bool destroy_in_init;
    };
    const failure failures[] = {
        {"missing template", 9999, false},
        {"destroyed in OnInitDialog", IDD_PLAIN, true},
    };
    for (const failure& each : failures) {
        SCOPED_TRACE(each.name);
        modeless_dialog::deleted = 0;
        modeless_dialog::destroy_in_init = each.destroy_in_init;
        auto* dialog = new modeless_dialog;
        // The pointer is dangling after this call, whose failure has deleted the object, so only
        // the counter is read.
        EXPECT_FALSE(dialog->Create(each.template_id, main));
        EXPECT_EQ(modeless_dialog::deleted, 1);
    }
    // The flag is shared by all objects of the class and would make a later modeless dialog
    // destroy itself as well.
    modeless_dialog::destroy_in_init = false;
}

} // namespace
