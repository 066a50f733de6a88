/*
 * Builds the sheet around one copy of the live settings and turns page applies into a single
 * refresh of the views. Pages raise the shared flag; the window procedure tests it after the base
 * class has handled each message, and the destructor tests it once more.
 */
#include "dialogs/options_sheet.h"

#include <initializer_list>

#include "dialogs/dialog_shell.h"
#include "res/dialogs_ids.h"

COptionsSheet::COptionsSheet(CWnd* parent)
    : CPropertySheetEx(IDS_OPTIONS, parent, 0),
      copy_(get_dialog_shell().live_settings()),
      themes_(&copy_, &changed_),
      format_(&copy_, &changed_),
      windows_(&copy_, &changed_),
      connection_(&copy_, &changed_),
      messages_1_(&copy_, &changed_),
      messages_2_(&copy_, &changed_),
      miscellaneous_(&copy_, &changed_)
{
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&themes_, &format_, &windows_, &connection_, &messages_1_,
                                                                    &messages_2_, &miscellaneous_})
        AddPage(page);
}

COptionsSheet::~COptionsSheet()
{
    ApplyPendingChange();
}

LRESULT COptionsSheet::WindowProc(UINT message, WPARAM wparam, LPARAM lparam)
{
    const LRESULT result = CPropertySheetEx::WindowProc(message, wparam, lparam);
    ApplyPendingChange();
    return result;
}

void COptionsSheet::ApplyPendingChange()
{
    if (!changed_) return;
    // Cleared before the update, so a message reaching WindowProc meanwhile doesn't start a second
    // one.
    changed_ = false;
    get_dialog_shell().update_all_views();
}
