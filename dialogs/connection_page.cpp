/*
 * Edits the reconnect settings on the options dialog's working copy. The constructor takes the
 * values out of the copy into members, DoDataExchange moves them between members and controls and
 * on saving writes them back into the copy, and hand_over gives the copy to the core. The
 * reconnect check box also enables or greys the controls that depend on it.
 */
#include "dialogs/connection_page.h"

#include <cstdint>

#include "dialogs/dialog_shell.h"
#include "framework/data_exchange.h"
#include "client/client_core.h"
#include "model/settings.h"
#include "res/dialogs_ids.h"

// Only the interval has no handler: changing it alone leaves Apply off, and OK
// still applies it.
constinit const fw::message_entry CConnectionPage::message_entries[] = {
    fw::on_control<&CConnectionPage::OnReconnectClicked>(BN_CLICKED, IDC_CONNECTION_RECONNECT),
    fw::on_control<&CConnectionPage::OnModified>(BN_CLICKED, IDC_CONNECTION_SAME_SERVER),
    fw::on_control<&CConnectionPage::OnModified>(BN_CLICKED, IDC_CONNECTION_ANY_SERVER),
    fw::on_control<&CConnectionPage::OnModified>(EN_CHANGE, IDC_CONNECTION_RETRIES),
};
constinit const fw::message_map CConnectionPage::messages{&COptionsPage::messages, CConnectionPage::message_entries};

CConnectionPage::CConnectionPage(settings* copy, bool* changed)
    : COptionsPage(IDD_CONNECTION_PAGE, IDS_CONNECTION_PAGE, copy, changed),
      reconnect_server_(copy->ReconnectServer),
      reconnect_enabled_(copy->ReconnectEnabled ? 1 : 0),
      retries_(static_cast<UINT>(copy->ReconnectRetries)),
      interval_(static_cast<UINT>(copy->DisconnectTimeout))
{
}

void CConnectionPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Radio(dx, IDC_CONNECTION_SAME_SERVER, reconnect_server_);
    DDX_Check(dx, IDC_CONNECTION_RECONNECT, reconnect_enabled_);
    DDX_Text(dx, IDC_CONNECTION_RETRIES, retries_);
    // The limits come from the setting's own description, so the page keeps no second set of
    // numbers.
    const setting_field& retries = int32_setting(&settings::ReconnectRetries);
    DDV_MinMaxUInt(dx, retries_, static_cast<UINT>(retries.lowest), static_cast<UINT>(retries.highest));
    DDX_Text(dx, IDC_CONNECTION_INTERVAL, interval_);
    const setting_field& interval = int32_setting(&settings::DisconnectTimeout);
    DDV_MinMaxUInt(dx, interval_, static_cast<UINT>(interval.lowest), static_cast<UINT>(interval.highest));
    if (!dx->m_bSaveAndValidate) {
        // The dependent controls must match the check box from the start, before any click.
        enable_reconnection(reconnect_enabled_ == 1);
        return;
    }
    settings& options = copy();
    // A stored value no button stands for stays until the user picks one.
    if (reconnect_server_ >= 0) options.ReconnectServer = reconnect_server_;
    options.ReconnectEnabled = reconnect_enabled_ == 1;
    // The upper limit is that of an int32 setting, so a count that passed the range check fits the
    // cast.
    options.ReconnectRetries = static_cast<std::int32_t>(retries_);
    options.DisconnectTimeout = static_cast<std::int32_t>(interval_);
}

void CConnectionPage::hand_over()
{
    shell().core().apply_connection_settings(copy());
}

void CConnectionPage::OnReconnectClicked()
{
    // Asks the control itself, since reconnect_enabled_ changes only when data is exchanged.
    enable_reconnection(is_checked(IDC_CONNECTION_RECONNECT));
    SetModified(TRUE);
}

void CConnectionPage::enable_reconnection(bool enable) const
{
    // The interval is not in this list and stays usable with reconnecting off.
    enable_controls({IDC_CONNECTION_RETRIES, IDC_CONNECTION_RETRIES_LABEL, IDC_CONNECTION_SAME_SERVER,
                     IDC_CONNECTION_ANY_SERVER},
                    enable);
}
