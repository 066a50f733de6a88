#pragma once
// CWindowsPage: how chat windows open and what is remembered of them, and the
// tab bar. Its Forget button acts at once, outside the copy: it empties the
// saved window information, which Cancel does not bring back.

#include <windows.h>

#include "dialogs/options_page.h"

class CWindowsPage : public COptionsPage {
public:
    CWindowsPage(settings* copy, bool* changed);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    // Button 1115 on while there is saved window information.
    void UpdateForgetButton() const;

protected:
    void OnModified() { SetModified(TRUE); }
    void OnDisableTabsClicked();
    void OnForgetWindows();

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    int open_iconized_;
    int on_desktop_;
    int remember_iconized_;
    int remember_pos_;
    int server_on_desktop_;
    int flash_;
    int close_tab_on_;
    int disable_tabs_;
};
