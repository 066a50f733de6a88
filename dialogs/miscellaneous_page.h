#pragma once
// CMiscellaneousPage: the default quit message, chat logs and their folder,
// time stamps and flood prevention, handed on Apply to the message texts, the
// logger, the session manager and the flood timer.

#include <windows.h>

#include <optional>
#include <string>

#include "dialogs/options_page.h"
#include "framework/cstring.h"

class CMiscellaneousPage : public COptionsPage {
public:
    CMiscellaneousPage(settings* copy, bool* changed);

    void DoDataExchange(CDataExchange* dx) override;

protected:
    void hand_over() override;

    void OnModified() { SetModified(TRUE); }
    void OnQuitMessageChange();
    void OnLoggingClicked();
    void OnTimestampsClicked();
    void OnTimestampFormatChange();
    void OnFloodPreventionClicked();
    void OnFloodDelayChange();
    void OnOpenChannelLogs();
    void OnOpenUserLogs();
    void OnBrowseLogFolder();

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    // The edit's text into the copy's field, and the page modified.
    void take_text(int id, std::string& field);
    void open_log_folder(int target_type) const;

    int logging_;
    CString timestamp_format_;
    int display_timestamps_;
    CString quit_message_;
    int flood_prevention_;
    UINT flood_delay_;
    CString log_folder_;
    // The log folder of the options in force, UTF-8.
    std::string folder_in_force_;
};

// The flood delay typed: a whole number of milliseconds that a signed 32-bit
// value holds; nothing otherwise.
std::optional<UINT> parse_flood_delay(const CString& text);

// A log folder the logger can use: a full path (drive or network) that is a
// folder, or can be made below the nearest folder of it that is there; nothing
// is made here. The empty text passes (the default folder takes its place).
bool usable_log_folder(const CString& folder);
