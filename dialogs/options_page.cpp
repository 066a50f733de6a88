/*
 * Puts the edited options in force when a page is applied. The pages share one copy and one
 * changed flag through pointers, so applying one page also stores what the others have already
 * written into the copy. Options missing from the page's reach are pulled from the live record
 * first.
 */
#include "dialogs/options_page.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "dialogs/dialog_shell.h"
#include "dialogs/control_enabling.h"
#include "model/settings.h"

namespace {

// Matched by exact spelling against the settings table; a name matching no field there has no
// effect.
constexpr std::string_view kept_by_the_program[] = {
    "AutoJoinStartupConnect", "MainWindowPlacement", "NotifyPopupPosition", "DisplayTabs",
    "DisplayToolBar",         "DisplayStatusBar",    "DisplayMonitor",      "DisplayExplorer",
    "MonitorSort",            "MonitorHeight",       "MonitorTreeWidth",    "MonitorColumnWidths",
    "ExplorerSort",           "ExplorerWidth",       "Language",            "DccBasePort",
};

}  // namespace

void refresh_unedited_options(settings& copy, const settings& live)
{
    for (const setting_field& field : settings_table()) {
        if (std::find(std::begin(kept_by_the_program), std::end(kept_by_the_program), field.name) ==
            std::end(kept_by_the_program))
            continue;
        // Each member pointer is tested by itself, so a null one is passed over.
        if (field.int32_member) copy.*field.int32_member = live.*field.int32_member;
        if (field.bool_member) copy.*field.bool_member = live.*field.bool_member;
        if (field.text_member) copy.*field.text_member = live.*field.text_member;
    }
}

COptionsPage::COptionsPage(UINT template_id, UINT caption_id, settings* copy, bool* changed)
    : CPropertyPageEx(template_id, caption_id), copy_(copy), changed_(changed)
{
}

dialog_shell& COptionsPage::shell()
{
    return get_dialog_shell();
}

BOOL COptionsPage::OnApply()
{
    CPropertyPageEx::OnApply();
    settings& live = shell().live_settings();
    // Must come before the assignment below, which would otherwise overwrite the live values with
    // those in the copy.
    refresh_unedited_options(*copy_, live);
    live = *copy_;
    shell().save_settings(*copy_);
    hand_over();
    *changed_ = true;
    return TRUE;
}

void COptionsPage::enable_controls(std::initializer_list<int> ids, bool enable) const
{
    enable_dialog_controls(m_hWnd, ids, enable);
}
