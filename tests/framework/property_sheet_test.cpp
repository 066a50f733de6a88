/*
 * Runs property sheets on real windows and checks validation, the Apply button, OK, Cancel and the
 * modal loop. Pages append what happens to them to the events list, shared by the whole file and
 * cleared in SetUp, while a hook collects message box texts instead of showing them. Some tests
 * create a modeless sheet and press its buttons directly. Others call DoModal, either with a
 * modal_dialog hook that plays the user or with the real loop running.
 */
#include "framework/data_exchange.h"
#include "framework/frame_wnd.h"
#include "framework/property_sheet.h"
#include "framework/ui_hooks.h"
#include "framework/win_app.h"

#include "framework/app_test_support.h"
#include "framework/frame_test_resources.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// What the pages and sheets did, in order.
std::vector<std::string> events;

// Records activation as well as Apply and reset. number_page does not record activation, so
// switching to it leaves no entry in the expected lists.
class name_page : public CPropertyPage {
public:
    CString name = L"quill";
    bool modified_at_start = false;

    name_page() : CPropertyPage(IDD_PAGE_NAME, IDS_PAGE_NAME) {}

    BOOL OnInitDialog() override
    {
        CPropertyPage::OnInitDialog();
        // Runs while the sheet is still making the page, the case where Apply has to be enabled
        // before creation is over.
        if (modified_at_start) SetModified(TRUE);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, IDC_PAGE_NAME, name); }
    BOOL OnSetActive() override
    {
        events.push_back("name active");
        return CPropertyPage::OnSetActive();
    }
    BOOL OnApply() override
    {
        events.push_back("name applied");
        return CPropertyPage::OnApply();
    }
    void OnReset() override { events.push_back("name reset"); }
};

class number_page : public CPropertyPage {
public:
    int number = 5;
    // Called at the end of the page's initialisation, which lets a test act from inside the
    // sheet's creation; left empty, it does nothing.
    std::function<void(number_page&)> on_init;

    number_page() : CPropertyPage(IDD_PAGE_NUMBER, IDS_PAGE_NUMBER) {}

    BOOL OnInitDialog() override
    {
        CPropertyPage::OnInitDialog();
        if (on_init) on_init(*this);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        // The transfer comes before the range check, so a refused value is already stored: typing
        // 42 leaves number at 42 although the limits are 1 and 10.
        DDX_Text(dx, IDC_PAGE_NUMBER, number);
        DDV_MinMaxInt(dx, number, 1, 10);
    }
    BOOL OnApply() override
    {
        // The value is part of the entry, which shows that the typed text was read into number
        // before the page was applied.
        events.push_back("number applied: " + std::to_string(number));
        return CPropertyPage::OnApply();
    }
    void OnReset() override { events.push_back("number reset"); }

    void type(const wchar_t* text) const { SetDlgItemText(IDC_PAGE_NUMBER, text); }
};

// A sheet that, like the options sheet, acts once after each of its messages
// when a page applied.
class counting_sheet : public CPropertySheet {
public:
    // Set by the pages through a pointer while they apply, and cleared by WindowProc.
    bool changed = false;
    int updates = 0;

    using CPropertySheet::CPropertySheet;

    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override
    {
        // The pages apply inside this call, so the flag is looked at after it. Two pages that set
        // it within one message give one update, provided no nested sheet message returns between
        // them and takes the flag first.
        const LRESULT result = CPropertySheet::WindowProc(message, wparam, lparam);
        if (changed) {
            changed = false;
            ++updates;
        }
        return result;
    }
};

class applying_page : public name_page {
public:
    // Must point at the sheet's flag before the page is applied, as OnApply writes through it
    // without a test.
    bool* changed = nullptr;
    BOOL OnApply() override
    {
        *changed = true;
        return name_page::OnApply();
    }
};

class Sheets : public testing::Test {
protected:
    CWinApp app;
    // TearDown ends this frame with DestroyWindow and not with delete; as in MFC, a frame window
    // frees itself once its window is destroyed.
    CFrameWnd* main = new CFrameWnd;
    std::vector<CString> messages;
    // Has to stay below messages: the hook writes to that list, which must be built earlier and
    // destroyed later.
    fw::scoped_ui_hooks hooks{collecting_hooks()};

    void SetUp() override
    {
        events.clear();
        ASSERT_TRUE(main->Create(nullptr, L"Sheets"));
        app.m_pMainWnd = main;
        main->ShowWindow(SW_SHOWNORMAL);
    }

    void TearDown() override
    {
        main->DestroyWindow();
        // A WM_QUIT left in the thread's queue would end the message loop of the next test at
        // once.
        fw_test::take_quit_message();
    }

    fw::ui_hooks collecting_hooks()
    {
        fw::ui_hooks made;
        made.message_box = [this](HWND, const wchar_t* text, const wchar_t*, UINT) {
            messages.emplace_back(text);
            return IDOK;
        };
        return made;
    }

    static HWND apply_button(const CPropertySheet& sheet) { return GetDlgItem(sheet.GetSafeHwnd(), 0x3021); }
};

TEST_F(Sheets, ApplyWithAPageThatFailsValidationKeepsThatPage)
{
    CPropertySheet sheet(IDS_SHEET_CAPTION, main);
    name_page name;
    number_page number;
    sheet.AddPage(&name);
    sheet.AddPage(&number);
    ASSERT_TRUE(sheet.Create(main));
    ASSERT_TRUE(sheet.SetActivePage(1));
    ASSERT_EQ(sheet.GetActivePage(), &number);
    EXPECT_EQ(sheet.GetPage(1)->GetSheet(), &sheet);

    number.type(L"42");
    EXPECT_FALSE(sheet.SetActivePage(0));   // leaving the page validates it
    EXPECT_EQ(sheet.GetActivePage(), &number);
    // Cleared so that an empty list after Apply proves that no page was applied, not even the
    // valid name page: the active page is validated before the first OnApply.
    events.clear();
    sheet.PressButton(PSBTN_APPLYNOW);
    // One box comes from the refused page change and one from Apply.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], L"Please enter an integer between 1 and 10.");
    EXPECT_EQ(sheet.GetActivePage(), &number);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(number.number, 42);   // read, then refused

    number.type(L"7");
    sheet.PressButton(PSBTN_APPLYNOW);
    // Pages apply in sheet order, although the number page is the active one.
    const std::vector<std::string> applied{"name applied", "number applied: 7"};
    EXPECT_EQ(events, applied);
    EXPECT_EQ(sheet.GetActivePage(), &number);
}

TEST_F(Sheets, SetModifiedEnablesApplyAlsoWhileThePageIsBeingMade)
{
    CPropertySheet sheet(IDS_SHEET_CAPTION, main);
    name_page name;
    // Set before Create, which already makes the first page.
    name.modified_at_start = true;
    number_page number;
    sheet.AddPage(&name);
    sheet.AddPage(&number);
    ASSERT_TRUE(sheet.Create(main));
    EXPECT_TRUE(IsWindowEnabled(apply_button(sheet)));

    name.SetModified(FALSE);
    EXPECT_FALSE(IsWindowEnabled(apply_button(sheet)));
    sheet.SetActivePage(1);
    number.SetModified(TRUE);
    EXPECT_TRUE(IsWindowEnabled(apply_button(sheet)));
    EXPECT_TRUE(number.IsModified());

    // A successful Apply leaves the pages unchanged and Apply disabled.
    sheet.PressButton(PSBTN_APPLYNOW);
    EXPECT_FALSE(number.IsModified());
    EXPECT_FALSE(IsWindowEnabled(apply_button(sheet)));
}

TEST_F(Sheets, ASheetOpensCentredOnItsOwnerAndAfterApplyEnterPressesOkAgain)
{
    main->MoveWindow(60, 40, 700, 520);
    CPropertySheet sheet(IDS_SHEET_CAPTION, main);
    name_page name;
    sheet.AddPage(&name);
    ASSERT_TRUE(sheet.Create(main));
    RECT placed{};
    sheet.GetWindowRect(&placed);
    RECT owner{};
    main->GetWindowRect(&owner);
    // A frame at 60, 40 of 700 by 520 has its centre at 410, 300. Both rectangles are read back,
    // and the tolerance of 1 absorbs the half pixel lost in integer division.
    EXPECT_NEAR((placed.left + placed.right) / 2, (owner.left + owner.right) / 2, 1);
    EXPECT_NEAR((placed.top + placed.bottom) / 2, (owner.top + owner.bottom) / 2, 1);

    // Apply pressed with the mouse has the focus when it disables itself.
    name.SetModified(TRUE);
    const HWND apply = apply_button(sheet);
    const HWND ok = GetDlgItem(sheet.GetSafeHwnd(), IDOK);
    // With TRUE as the last argument the message takes a window handle, and the dialog moves the
    // default button along with the focus, which SetFocus alone would not do.
    sheet.SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(apply), TRUE);
    ASSERT_EQ(GetFocus(), apply);
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(0x3021, BN_CLICKED), reinterpret_cast<LPARAM>(apply));
    EXPECT_FALSE(IsWindowEnabled(apply));
    // A disabled button that kept the focus would swallow the keyboard, and Enter would do
    // nothing.
    EXPECT_EQ(GetFocus(), ok);
    EXPECT_EQ(LOWORD(sheet.SendMessage(DM_GETDEFID)), IDOK);
    EXPECT_TRUE(GetWindowLongW(ok, GWL_STYLE) & BS_DEFPUSHBUTTON);

    events.clear();
    PostMessageW(ok, WM_KEYDOWN, VK_RETURN, 1);
    // A modeless sheet answers null here once OK or Cancel has ended it. The peek below avoids
    // waiting on an empty queue, and 20 steps bound the loop.
    for (int step = 0; step < 20 && sheet.SendMessage(PSM_GETCURRENTPAGEHWND) != 0; ++step) {
        MSG peek;
        if (!PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) break;
        app.PumpMessage();
    }
    EXPECT_EQ(sheet.SendMessage(PSM_GETCURRENTPAGEHWND), 0) << "Enter ended the sheet with OK";
    // Apply's own entry was cleared above, so this one comes from OK.
    EXPECT_EQ(events, std::vector<std::string>{"name applied"});
    sheet.DestroyWindow();
}

TEST_F(Sheets, OkAppliesEveryCreatedPageAndNoOther)
{
    CPropertySheet sheet(IDS_SHEET_CAPTION, main);
    name_page name;
    number_page number;
    // Never activated, so its window is never made. Were it applied too, a second "name applied"
    // would appear.
    name_page never_shown;
    sheet.AddPage(&name);
    sheet.AddPage(&number);
    sheet.AddPage(&never_shown);
    bool main_disabled = false;
    fw::ui_hooks hooks = collecting_hooks();
    // Stands in for the modal loop: the sheet and its first page exist by now, and the owner
    // should be disabled.
    hooks.modal_dialog = [&](CWnd& window, UINT) -> INT_PTR {
        auto& running = dynamic_cast<CPropertySheet&>(window);
        main_disabled = !main->IsWindowEnabled();
        running.SetActivePage(1);
        number.type(L"3");
        running.PressButton(PSBTN_OK);
        return -5;   // the sheet's own result wins once it has ended
    };
    fw::scoped_ui_hooks scope(std::move(hooks));

    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(main_disabled);
    EXPECT_TRUE(main->IsWindowEnabled());
    EXPECT_EQ(sheet.GetSafeHwnd(), nullptr);
    const std::vector<std::string> expected{"name active", "name applied", "number applied: 3"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(number.number, 3);
}

TEST_F(Sheets, CancelResetsTheCreatedPagesAndAppliesNothing)
{
    CPropertySheet sheet(IDS_SHEET_CAPTION, main);
    name_page name;
    number_page number;
    sheet.AddPage(&name);
    sheet.AddPage(&number);
    fw::ui_hooks hooks = collecting_hooks();
    hooks.modal_dialog = [&](CWnd& window, UINT) -> INT_PTR {
        dynamic_cast<CPropertySheet&>(window).PressButton(PSBTN_CANCEL);
        // Differs from the expected IDCANCEL on purpose, so the test shows that the sheet's own
        // result is returned.
        return IDOK;
    };
    fw::scoped_ui_hooks scope(std::move(hooks));

    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // The number page was never shown, so it has no reset entry.
    const std::vector<std::string> expected{"name active", "name reset"};
    EXPECT_EQ(events, expected);
}

TEST_F(Sheets, TheModalLoopEndsWhenTheSheetIsClosed)
{
    // The last argument opens the sheet on page 1, so the number page is made first and the name
    // page not at all.
    CPropertySheet sheet(L"Loop", main, 1);
    name_page name;
    number_page number;
    // Pressed from inside the loop, once the first page has been made.
    number.on_init = [](number_page& page) {
        // Posted, not sent, because the sheet is still being created; the message waits until the
        // modal loop fetches it.
        PostMessageW(page.GetParent(), PSM_PRESSBUTTON, PSBTN_OK, 0);
    };
    sheet.AddPage(&name);
    sheet.AddPage(&number);
    EXPECT_EQ(sheet.DoModal(), IDOK);
    // Nothing was typed, so the applied value is the member's initial 5.
    const std::vector<std::string> expected{"number applied: 5"};
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(main->IsWindowEnabled());
}

TEST_F(Sheets, EverySheetMessageGoesThroughTheSheetsWindowProcedure)
{
    counting_sheet sheet(IDS_SHEET_CAPTION, main);
    applying_page first;
    applying_page second;
    first.changed = &sheet.changed;
    second.changed = &sheet.changed;
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create(main));
    // Visiting page 1 and returning creates both pages; a page without a window would not be
    // applied.
    sheet.SetActivePage(1);
    sheet.SetActivePage(0);

    // The Apply button's click reaches the sheet as a message: both pages
    // apply inside it, and the sheet acts once after it.
    first.SetModified(TRUE);
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(0x3021, BN_CLICKED), reinterpret_cast<LPARAM>(apply_button(sheet)));
    EXPECT_EQ(std::count(events.begin(), events.end(), "name applied"), 2);
    EXPECT_EQ(sheet.updates, 1);
}

} // namespace
