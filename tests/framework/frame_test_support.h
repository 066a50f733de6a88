#pragma once
// The fixture of the MDI and control-bar tests: the test program's application
// with its main frame shown and active, torn down with every chat window.

#include "framework/app_test_support.h"
#include "framework/test_mdi_frame.h"

#include <gtest/gtest.h>

#include <ostream>

namespace fw_test {

// A rectangle that tests compare and print.
struct box {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;

    bool operator==(const box&) const = default;
    LONG width() const { return right - left; }
    LONG height() const { return bottom - top; }
};

inline void PrintTo(const box& rect, std::ostream* out)
{
    *out << "{" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << "}";
}

class MdiFixture : public testing::Test {
protected:
    test_mdi_app app;
    test_mdi_frame* frame = nullptr;

    void SetUp() override
    {
        frame_events().clear();
        forced_show = -1;
        ASSERT_TRUE(app.start());
        frame = app.frame;
        frame->SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
        frame->SetForegroundWindow();
        frame->SetActiveWindow();
    }

    void TearDown() override
    {
        forced_show = -1;
        if (frame && IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
        take_quit_message();
    }

    CMDIChildWnd* child_of(CDocument* document) const
    {
        return dynamic_cast<CMDIChildWnd*>(document->GetFirstView()->GetParentFrame());
    }

    HMENU shared_menu() const { return app.chat_template->m_menuShared.GetSafeHmenu(); }

    // The popup's items after the frame updated them, as the menu bar does
    // before it opens a popup.
    void open_popup(HMENU popup, int index) const
    {
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(index, FALSE));
    }

    static bool greyed(HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }
    static bool checked(HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }

    // A window's rectangle in the frame's client coordinates.
    box in_frame(HWND window) const
    {
        RECT rect;
        GetWindowRect(window, &rect);
        MapWindowPoints(nullptr, frame->GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
        return {rect.left, rect.top, rect.right, rect.bottom};
    }

    box frame_client() const
    {
        RECT rect;
        frame->GetClientRect(&rect);
        return {rect.left, rect.top, rect.right, rect.bottom};
    }
};

} // namespace fw_test
