// The text view's window object on real "VellixW" and "Vellix" controls.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "dialogs/text_view_wnd.h"
#include "vellix/vellix.h"

namespace {

// Gives each test a visible parent window with a plain edit box in it, and builds text view
// controls as children of that parent on demand. The library is loaded by a member initializer, so
// the handle already exists when SetUp checks it; a failed check there keeps the test body from
// running.
class TextViewWnd : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(library_, nullptr);
        parent_ = CreateWindowExW(0, L"STATIC", L"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        // Somewhere for the focus to be before a press, so that a move of the focus to the control
        // shows.
        other_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 150, 100, 20, parent_, nullptr, nullptr,
                                 nullptr);
        SetActiveWindow(parent_);
    }

    void TearDown() override { DestroyWindow(parent_); }

    // The wide and the narrow control differ in both class name and creating function; the ANSI
    // test asserts the resulting window kind before relying on it.
    HWND make_control(bool wide) const
    {
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_READONLY | VXS_BOTTOM;
        return wide ? CreateWindowExW(0, vx_class_name_w, L"", style, 0, 0, 200, 100, parent_, nullptr, nullptr, nullptr)
                    : CreateWindowExA(0, vx_class_name, "", style, 0, 0, 200, 100, parent_, nullptr, nullptr, nullptr);
    }

    HMODULE library_ = LoadLibraryW(L"Vellix.dll");
    HWND parent_ = nullptr;
    HWND other_ = nullptr;
};

struct press_case {
    bool focus_on_right_click;
    UINT button;
    int last_button;
    bool takes_focus;
};

TEST_F(TextViewWnd, RecordsTheLastButtonAndTakesTheFocusOnARightPressOnlyWhenAsked)
{
    const press_case cases[] = {
        {false, WM_LBUTTONDOWN, 1, false},
        {false, WM_RBUTTONDOWN, 2, false},
        {true, WM_LBUTTONDOWN, 1, false},
        {true, WM_RBUTTONDOWN, 2, true},
    };
    for (const press_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.focus_on_right_click << " message " << c.button);
        CTextViewWnd wrapper(c.focus_on_right_click);
        const HWND control = make_control(true);
        ASSERT_TRUE(wrapper.SubclassWindow(control));
        EXPECT_EQ(wrapper.last_button, 0);
        // Without this a control that already had the focus would pass the case that expects it to
        // be taken.
        SetFocus(other_);
        ASSERT_EQ(GetFocus(), other_);

        SendMessageW(control, c.button, 0, MAKELPARAM(10, 10));
        // Adding 1 turns the down message into its up message: 0x0201 becomes 0x0202 for the left
        // button, 0x0204 becomes 0x0205 for the right.
        SendMessageW(control, c.button + 1, 0, MAKELPARAM(10, 10));  // the button goes up again

        EXPECT_EQ(wrapper.last_button, c.last_button);
        EXPECT_EQ(GetFocus(), c.takes_focus ? control : other_);
        wrapper.UnsubclassWindow();
        DestroyWindow(control);
    }
}

// The value belongs to the wrapper object and not to the window: neither a mouse move nor
// detaching resets it, and the next press overwrites it.
TEST_F(TextViewWnd, KeepsTheLastButtonAcrossPressesAndAttachments)
{
    CTextViewWnd wrapper(false);
    HWND control = make_control(true);
    ASSERT_TRUE(wrapper.SubclassWindow(control));
    SendMessageW(control, WM_RBUTTONDOWN, 0, 0);
    SendMessageW(control, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(wrapper.last_button, 2);

    // The control is re-created as an ANSI window and the same object attached.
    wrapper.UnsubclassWindow();
    DestroyWindow(control);
    control = make_control(false);
    ASSERT_TRUE(wrapper.SubclassWindow(control));
    EXPECT_EQ(wrapper.last_button, 2);
    SendMessageA(control, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(wrapper.last_button, 1);
    wrapper.UnsubclassWindow();
    DestroyWindow(control);
}

TEST_F(TextViewWnd, PassesNarrowTextThroughAnAnsiControl)
{
    CTextViewWnd wrapper(false);
    const HWND control = make_control(false);
    ASSERT_TRUE(wrapper.SubclassWindow(control));
    ASSERT_FALSE(IsWindowUnicode(control));

    // Code-page bytes: passed on as UTF-16 they would reach the control as
    // half as many characters of something else.
    const char text[] = "caf\xe9 au lait";
    EXPECT_TRUE(SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
    // The array has 13 bytes with its terminator, so the control must report 12.
    EXPECT_EQ(SendMessageA(control, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(sizeof text - 1));
    wrapper.UnsubclassWindow();
    DestroyWindow(control);
}

}  // namespace
