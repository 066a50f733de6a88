/*
 * Edits the window options through members that DoDataExchange moves between the controls and the
 * sheet's copy of the settings. A click on an option marks the page modified, and its value
 * reaches the copy at the next saving exchange. The forget button works differently: it clears the
 * live data and saves it at once, so cancelling the sheet does not bring the remembered windows
 * back.
 */
#include "dialogs/windows_page.h"

#include "appearance/window_settings_table.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/control_enabling.h"
#include "framework/data_exchange.h"
#include "model/settings.h"
#include "res/dialogs_ids.h"

constinit const fw::message_entry CWindowsPage::message_entries[] = {
    fw::on_control<&CWindowsPage::OnModified>(BN_CLICKED, IDC_WINDOWS_REMEMBER_POS),
    fw::on_control<&CWindowsPage::OnModified>(BN_CLICKED, IDC_WINDOWS_REMEMBER_ICONIZED),
    fw::on_control<&CWindowsPage::OnModified>(BN_CLICKED, IDC_WINDOWS_ON_DESKTOP),
    fw::on_control<&CWindowsPage::OnModified>(BN_CLICKED, IDC_WINDOWS_SERVER_ON_DESKTOP),
    fw::on_control<&CWindowsPage::OnModified>(BN_CLICKED, IDC_WINDOWS_OPEN_ICONIZED),
    fw::on_control<&CWindowsPage::OnModified>(BN_CLICKED, IDC_WINDOWS_FLASH),
    fw::on_control<&CWindowsPage::OnModified>(BN_CLICKED, IDC_WINDOWS_CLOSE_TAB_MIDDLE),
    fw::on_control<&CWindowsPage::OnModified>(BN_CLICKED, IDC_WINDOWS_CLOSE_TAB_DOUBLE),
    fw::on_control<&CWindowsPage::OnDisableTabsClicked>(BN_CLICKED, IDC_WINDOWS_DISABLE_TABS),
    fw::on_control<&CWindowsPage::OnForgetWindows>(BN_CLICKED, IDC_WINDOWS_FORGET),
};
constinit const fw::message_map CWindowsPage::messages{&COptionsPage::messages, CWindowsPage::message_entries};

// The booleans become 0 or 1, the states of a check box. CloseTabOn is taken as it stands, as the
// index of a radio button.
CWindowsPage::CWindowsPage(settings* copy, bool* changed)
    : COptionsPage(IDD_WINDOWS_PAGE, IDS_WINDOWS_PAGE, copy, changed),
      open_iconized_(copy->OpenNewWindowIconized ? 1 : 0),
      on_desktop_(copy->OpenNewWindowOnDesktop ? 1 : 0),
      remember_iconized_(copy->RememberWindowIconized ? 1 : 0),
      remember_pos_(copy->RememberWindowPos ? 1 : 0),
      server_on_desktop_(copy->OpenNewServerWindowOnDesktop ? 1 : 0),
      flash_(copy->FlashWindow ? 1 : 0),
      close_tab_on_(copy->CloseTabOn),
      disable_tabs_(copy->DisableTabs ? 1 : 0)
{
}

void CWindowsPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_WINDOWS_OPEN_ICONIZED, open_iconized_);
    DDX_Check(dx, IDC_WINDOWS_ON_DESKTOP, on_desktop_);
    DDX_Check(dx, IDC_WINDOWS_REMEMBER_ICONIZED, remember_iconized_);
    DDX_Check(dx, IDC_WINDOWS_REMEMBER_POS, remember_pos_);
    DDX_Check(dx, IDC_WINDOWS_SERVER_ON_DESKTOP, server_on_desktop_);
    DDX_Check(dx, IDC_WINDOWS_FLASH, flash_);
    // The control named here is the first of its group and stands for index 0; the index is -1
    // when no button is checked.
    DDX_Radio(dx, IDC_WINDOWS_CLOSE_TAB_MIDDLE, close_tab_on_);
    DDX_Check(dx, IDC_WINDOWS_DISABLE_TABS, disable_tabs_);
    if (!dx->m_bSaveAndValidate) {
        // On loading, the radio buttons follow the member just shown, and the settings are left
        // untouched.
        enable_controls({IDC_WINDOWS_CLOSE_TAB_MIDDLE, IDC_WINDOWS_CLOSE_TAB_DOUBLE}, disable_tabs_ != 1);
        return;
    }
    // Only a saving exchange gets this far. Comparing with 1 makes a checked box alone count as
    // true.
    settings& options = copy();
    options.OpenNewWindowIconized = open_iconized_ == 1;
    options.OpenNewWindowOnDesktop = on_desktop_ == 1;
    options.RememberWindowIconized = remember_iconized_ == 1;
    options.RememberWindowPos = remember_pos_ == 1;
    options.OpenNewServerWindowOnDesktop = server_on_desktop_ == 1;
    options.FlashWindow = flash_ == 1;
    // A stored value no button stands for stays until the user picks one.
    if (close_tab_on_ >= 0) options.CloseTabOn = close_tab_on_;
    options.DisableTabs = disable_tabs_ == 1;
}

BOOL CWindowsPage::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    UpdateForgetButton();
    return TRUE;
}

// The button is enabled only while the table holds something to forget, so this runs when the page
// opens and again after forgetting.
void CWindowsPage::UpdateForgetButton() const
{
    const HWND button = GetDlgItem(IDC_WINDOWS_FORGET);
    const bool enable = !shell().window_settings().empty();
    enable_dialog_control(m_hWnd, button, enable);
}

void CWindowsPage::OnDisableTabsClicked()
{
    // disable_tabs_ still has the value of the last exchange, so the box itself is asked.
    enable_controls({IDC_WINDOWS_CLOSE_TAB_MIDDLE, IDC_WINDOWS_CLOSE_TAB_DOUBLE},
                    !is_checked(IDC_WINDOWS_DISABLE_TABS));
    SetModified(TRUE);
}

void CWindowsPage::OnForgetWindows()
{
    dialog_shell& app = shell();
    app.window_settings().clear();
    app.save_window_settings();
    // The main window's placement is kept in the settings, not in the table, so it needs its own
    // clearing and saving.
    settings& live = app.live_settings();
    live.MainWindowPlacement.clear();
    app.save_settings(live);
    UpdateForgetButton();
}
