#pragma once
// The user's options: one record of 76 values, each named after the registry
// value it is stored in (section "Settings" of the program's profile). The
// record is a plain value: the application keeps the live one, the options
// sheet edits a copy and assigns it back.
//
// settings_table() lists every field once, in the record's order, with its
// kind and default; loading, saving and the tests walk it, so a field added to
// the record is added to the table and nowhere else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

struct settings {
    settings();

    std::int32_t FormatEncoding;                // 0 ANSI code page, 1 UTF-8
    std::int32_t FormatAlignment;               // 0 left, 1 centred, 2 right, 3 justified
    std::int32_t FormatBufferSize;              // messages each conversation keeps
    std::int32_t FormatColours;                 // IRC codes: 0 kept, 1 removed, 2 rendered
    std::int32_t FormatParagraphSpacingBefore;  // 0 none ... 4 two lines
    std::int32_t FormatParagraphSpacingAfter;
    bool FormatParagraphSameStyleNoSpace;
    bool AutoJoinStartupConnect;
    bool Logging;
    bool DisplayTimestamps;
    std::string TimestampFormat;
    std::string OwnQuitMessage;  // the reason of a QUIT the user gives none for
    // Message templates with %X% placeholders; a line break is kept escaped as
    // the two characters backslash and "r" or "n".
    std::string JoinMessage;
    std::string KickMessage;
    std::string NicknameMessage;
    std::string PartMessage;
    std::string QuitMessage;
    std::string ReplyMessage;
    std::string SelfJoinMessage;
    std::string SelfKickMessage;
    std::string SelfNicknameMessage;
    std::string TopicAuthorMessage;
    std::string TopicChangeMessage;
    std::string TopicMessage;
    std::string ActionMessage;
    std::string ModeMessage;
    std::string CtcpMessage;
    std::string NormalMessage;
    std::string NoticeMessage;
    std::string NoticeOrigin;
    bool ShowJoinMessage;
    bool ShowKickMessage;
    bool ShowNicknameMessage;
    bool ShowPartMessage;
    bool ShowQuitMessage;
    bool ShowSelfJoinMessage;
    bool ShowSelfKickMessage;
    bool ShowSelfNicknameMessage;
    bool ShowTopicAuthorMessage;
    bool ShowTopicChangeMessage;
    bool ShowTopicMessage;
    bool ShowActionMessage;
    bool ShowModeMessage;
    bool ShowCtcpMessage;
    bool ShowNormalMessage;
    bool ShowNoticeMessage;
    bool FloodPrevention;
    std::int32_t FloodPreventionDelay;  // milliseconds between paced lines
    bool OpenNewWindowIconized;
    bool OpenNewWindowOnDesktop;
    bool OpenNewServerWindowOnDesktop;
    bool RememberWindowIconized;
    bool RememberWindowPos;
    std::string MainWindowPlacement;  // "left,top,right,bottom,minimised,maximised"
    std::string NotifyPopupPosition;
    bool DisplayTabs;
    bool DisableTabs;
    bool DisplayToolBar;
    bool DisplayStatusBar;
    bool DisplayMonitor;
    bool DisplayExplorer;
    std::int32_t MonitorSort;
    std::int32_t MonitorHeight;
    std::int32_t MonitorTreeWidth;
    std::string MonitorColumnWidths;
    std::int32_t ExplorerSort;
    std::int32_t ExplorerWidth;
    bool FlashWindow;
    std::string Language;  // a name of the language list; empty until chosen
    std::int32_t DccBasePort;
    std::int32_t CloseTabOn;      // 0 middle click, 1 double click
    bool ReconnectEnabled;
    std::int32_t ReconnectServer;  // 0 the same server, 1 any server of the group
    std::int32_t ReconnectRetries;
    std::int32_t DisconnectTimeout;  // seconds between reconnection attempts
    std::string LogfileDirectory;

    std::string logfile_directory() const { return LogfileDirectory; }
};

bool operator==(const settings& a, const settings& b);

enum class setting_kind {
    int32,    // a DWORD value
    boolean,  // a DWORD value, 0 or 1; any non-zero value loads as true
    text,     // a string value (UTF-16 in the registry, UTF-8 in the record)
};

// Where a text's default comes from when the registry has no value for it.
enum class text_default {
    fixed,         // text_default_value
    string_table,  // the string-table entry string_id of the current resource module
    log_folder,    // the default log folder, which also replaces an empty stored value
};

struct setting_field {
    const char* name;
    setting_kind kind;
    std::int32_t settings::*int32_member = nullptr;
    bool settings::*bool_member = nullptr;
    std::string settings::*text_member = nullptr;
    std::int32_t number_default = 0;  // int32 and boolean fields
    text_default text_source = text_default::fixed;
    const char* text_default_value = "";
    unsigned string_id = 0;
    // int32 fields: what the option pages (or, for a pane's size, the drag of its
    // edge) accept, and what loading brings a stored value into; the whole range
    // for a field nothing limits.
    std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    // text fields: brings a stored text into the form the program writes; null
    // for a text kept as stored.
    std::string (*normalise)(const std::string&) = nullptr;
};

// The sizes a drag of its edge gives the connection explorer's width, the
// monitor's height and the monitor's tree width, in pixels.
inline constexpr std::int32_t narrowest_pane = 64;
inline constexpr std::int32_t widest_pane = 256;

// The value brought into the field's range.
std::int32_t within_range(const setting_field& field, std::int32_t value);
// The text in the field's form.
std::string normalised(const setting_field& field, const std::string& text);

inline constexpr std::size_t settings_field_count = 76;

const std::array<setting_field, settings_field_count>& settings_table();

// The field of that registry name, or null.
const setting_field* find_setting(const std::string& name);
// The field of an int32 member of the record.
const setting_field& int32_setting(std::int32_t settings::*member);
