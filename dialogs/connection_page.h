/*
 * Declares the options page whose members hold the reconnect settings between the working copy and
 * the controls.
 */
#pragma once
// CConnectionPage: reconnecting after a lost connection.

#include <windows.h>

#include "dialogs/options_page.h"

class CConnectionPage : public COptionsPage {
public:
    CConnectionPage(settings* copy, bool* changed);

    void DoDataExchange(CDataExchange* dx) override;

protected:
    void hand_over() override;

    void OnModified() { SetModified(TRUE); }
    void OnReconnectClicked();

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    void enable_reconnection(bool enable) const;

    // Index of the chosen radio button, counted from IDC_CONNECTION_SAME_SERVER; negative when no
    // button is chosen.
    int reconnect_server_;
    int reconnect_enabled_;
    UINT retries_;
    UINT interval_;
};
