#pragma once
// COptionsSheet: the options dialog. Its pages edit a copy of the options made
// when the sheet is built; Apply and OK put the copy in force page by page,
// and once the button's message has been handled every chat view applies the
// options again, once however many pages applied. Cancel drops the copy.

#include <windows.h>

#include "dialogs/connection_page.h"
#include "dialogs/format_page.h"
#include "dialogs/messages_pages.h"
#include "dialogs/miscellaneous_page.h"
#include "dialogs/themes_page.h"
#include "dialogs/windows_page.h"
#include "framework/property_sheet.h"
#include "model/settings.h"

class CWnd;

class COptionsSheet : public CPropertySheetEx {
public:
    explicit COptionsSheet(CWnd* parent);
    ~COptionsSheet() override;

    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

    // When a page applied: every view applies the options again.
    void ApplyPendingChange();

    const settings& working_copy() const { return copy_; }

private:
    settings copy_;
    bool changed_ = false;
    CThemesPage themes_;
    CFormatPage format_;
    CWindowsPage windows_;
    CConnectionPage connection_;
    CMessagesPage1 messages_1_;
    CMessagesPage2 messages_2_;
    CMiscellaneousPage miscellaneous_;
};
