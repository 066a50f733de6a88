/*
 * Describes each setting as one row of a constant table that ties a name to a member of settings,
 * a kind and a default. The constructor, the comparison and the lookups all walk that table, so a
 * member without a row gets no default here and is ignored by equality. Code that follows a row's
 * member pointer picks it by the row's kind, because a builder fills in only the pointer for its
 * own kind. Limits and normalising are not applied on construction; callers ask for them through
 * within_range and normalised.
 */
#include "model/settings.h"

#include <algorithm>

#include "model/monitor_columns.h"

namespace {

// Sets no limits of its own: lowest and highest keep what setting_field gives them, and
// within_range will use those.
constexpr setting_field int32_field(const char* name, std::int32_t settings::*member, std::int32_t value)
{
    setting_field field{name, setting_kind::int32};
    field.int32_member = member;
    field.number_default = value;
    return field;
}

// A number that an option page takes only within [lowest, highest].
constexpr setting_field limited_field(const char* name, std::int32_t settings::*member, std::int32_t value,
                                      std::int32_t lowest, std::int32_t highest)
{
    // The default is not checked against the limits, so a row must supply one that lies inside
    // them, as 1000 does for 100 to 10000.
    setting_field field = int32_field(name, member, value);
    field.lowest = lowest;
    field.highest = highest;
    return field;
}

// A pane's size in pixels, as the drag of its edge gives it.
constexpr setting_field pane_field(const char* name, std::int32_t settings::*member, std::int32_t value)
{
    return limited_field(name, member, value, narrowest_pane, widest_pane);
}

// The default shares number_default with the int32 rows, as 1 or 0, and the constructor turns it
// back with a test against zero.
constexpr setting_field bool_field(const char* name, bool settings::*member, bool value)
{
    setting_field field{name, setting_kind::boolean};
    field.bool_member = member;
    field.number_default = value ? 1 : 0;
    return field;
}

// Without a third argument the default is the empty text. The row keeps its text_source unchanged,
// which the folder and template builders then replace.
constexpr setting_field text_field(const char* name, std::string settings::*member, const char* value = "")
{
    setting_field field{name, setting_kind::text};
    field.text_member = member;
    field.text_default_value = value;
    return field;
}

// A text the program reads in a form of its own.
constexpr setting_field formed_field(const char* name, std::string settings::*member, const char* value,
                                     std::string (*normalise)(const std::string&))
{
    // The constructor copies the default as it stands, without calling normalise, so it should be
    // given in the normal form already.
    setting_field field = text_field(name, member, value);
    field.normalise = normalise;
    return field;
}

// A message template whose default is a string-table entry.
constexpr setting_field template_field(const char* name, std::string settings::*member, unsigned string_id)
{
    setting_field field = text_field(name, member);
    // Anything but text_default::fixed makes the constructor skip the row, so the empty default
    // from text_field is never assigned; string_id tells where the real text is found.
    field.text_source = text_default::string_table;
    field.string_id = string_id;
    return field;
}

// Carries no path: the row only marks that the default depends on the log folder, which is not
// known when this constant table is built.
constexpr setting_field folder_field(const char* name, std::string settings::*member)
{
    setting_field field = text_field(name, member);
    field.text_source = text_default::log_folder;
    return field;
}

using s = settings;

// The array's size is settings_field_count, so a row too many does not compile, while a row too
// few leaves a blank one at the end that every walk would still visit. Change the count together
// with the rows. Names must be unique, since find_setting stops at the first match.
constexpr std::array<setting_field, settings_field_count> table = {{
    int32_field("FormatEncoding", &s::FormatEncoding, 0),
    int32_field("FormatAlignment", &s::FormatAlignment, 0),
    limited_field("FormatBufferSize", &s::FormatBufferSize, 1000, 100, 10000),
    int32_field("FormatColours", &s::FormatColours, 2),
    int32_field("FormatParagraphSpacingBefore", &s::FormatParagraphSpacingBefore, 0),
    int32_field("FormatParagraphSpacingAfter", &s::FormatParagraphSpacingAfter, 0),
    bool_field("FormatParagraphSameStyleNoSpace", &s::FormatParagraphSameStyleNoSpace, false),
    bool_field("AutoJoinStartupConnect", &s::AutoJoinStartupConnect, false),
    bool_field("Logging", &s::Logging, true),
    bool_field("DisplayTimestamps", &s::DisplayTimestamps, false),
    text_field("TimestampFormat", &s::TimestampFormat, "[%H%:%M%] "),
    text_field("OwnQuitMessage", &s::OwnQuitMessage),
    template_field("JoinMessage", &s::JoinMessage, 162),
    template_field("KickMessage", &s::KickMessage, 180),
    template_field("NicknameMessage", &s::NicknameMessage, 171),
    template_field("PartMessage", &s::PartMessage, 163),
    template_field("QuitMessage", &s::QuitMessage, 164),
    template_field("ReplyMessage", &s::ReplyMessage, 159),
    template_field("SelfJoinMessage", &s::SelfJoinMessage, 165),
    template_field("SelfKickMessage", &s::SelfKickMessage, 181),
    template_field("SelfNicknameMessage", &s::SelfNicknameMessage, 172),
    template_field("TopicAuthorMessage", &s::TopicAuthorMessage, 176),
    template_field("TopicChangeMessage", &s::TopicChangeMessage, 177),
    template_field("TopicMessage", &s::TopicMessage, 160),
    template_field("ActionMessage", &s::ActionMessage, 210),
    template_field("ModeMessage", &s::ModeMessage, 178),
    template_field("CtcpMessage", &s::CtcpMessage, 252),
    template_field("NormalMessage", &s::NormalMessage, 173),
    template_field("NoticeMessage", &s::NoticeMessage, 174),
    template_field("NoticeOrigin", &s::NoticeOrigin, 175),
    bool_field("ShowJoinMessage", &s::ShowJoinMessage, true),
    bool_field("ShowKickMessage", &s::ShowKickMessage, true),
    bool_field("ShowNicknameMessage", &s::ShowNicknameMessage, true),
    bool_field("ShowPartMessage", &s::ShowPartMessage, true),
    bool_field("ShowQuitMessage", &s::ShowQuitMessage, true),
    bool_field("ShowSelfJoinMessage", &s::ShowSelfJoinMessage, true),
    bool_field("ShowSelfKickMessage", &s::ShowSelfKickMessage, true),
    bool_field("ShowSelfNicknameMessage", &s::ShowSelfNicknameMessage, true),
    bool_field("ShowTopicAuthorMessage", &s::ShowTopicAuthorMessage, true),
    bool_field("ShowTopicChangeMessage", &s::ShowTopicChangeMessage, true),
    bool_field("ShowTopicMessage", &s::ShowTopicMessage, true),
    bool_field("ShowActionMessage", &s::ShowActionMessage, true),
    bool_field("ShowModeMessage", &s::ShowModeMessage, true),
    bool_field("ShowCtcpMessage", &s::ShowCtcpMessage, false),
    bool_field("ShowNormalMessage", &s::ShowNormalMessage, true),
    bool_field("ShowNoticeMessage", &s::ShowNoticeMessage, true),
    bool_field("FloodPrevention", &s::FloodPrevention, true),
    limited_field("FloodPreventionDelay", &s::FloodPreventionDelay, 500, 0, std::numeric_limits<std::int32_t>::max()),
    bool_field("OpenNewWindowIconized", &s::OpenNewWindowIconized, false),
    bool_field("OpenNewWindowOnDesktop", &s::OpenNewWindowOnDesktop, false),
    bool_field("OpenNewServerWindowOnDesktop", &s::OpenNewServerWindowOnDesktop, false),
    bool_field("RememberWindowIconized", &s::RememberWindowIconized, true),
    bool_field("RememberWindowPos", &s::RememberWindowPos, true),
    text_field("MainWindowPlacement", &s::MainWindowPlacement),
    text_field("NotifyPopupPosition", &s::NotifyPopupPosition),
    bool_field("DisplayTabs", &s::DisplayTabs, true),
    bool_field("DisableTabs", &s::DisableTabs, false),
    bool_field("DisplayToolBar", &s::DisplayToolBar, true),
    bool_field("DisplayStatusBar", &s::DisplayStatusBar, true),
    bool_field("DisplayMonitor", &s::DisplayMonitor, false),
    bool_field("DisplayExplorer", &s::DisplayExplorer, false),
    int32_field("MonitorSort", &s::MonitorSort, 0),
    pane_field("MonitorHeight", &s::MonitorHeight, 128),
    pane_field("MonitorTreeWidth", &s::MonitorTreeWidth, 196),
    formed_field("MonitorColumnWidths", &s::MonitorColumnWidths, default_monitor_column_widths_text,
                 normalise_monitor_column_widths),
    int32_field("ExplorerSort", &s::ExplorerSort, 0),
    pane_field("ExplorerWidth", &s::ExplorerWidth, 196),
    bool_field("FlashWindow", &s::FlashWindow, true),
    text_field("Language", &s::Language),
    int32_field("DccBasePort", &s::DccBasePort, 4200),
    int32_field("CloseTabOn", &s::CloseTabOn, 0),
    bool_field("ReconnectEnabled", &s::ReconnectEnabled, true),
    int32_field("ReconnectServer", &s::ReconnectServer, 1),
    limited_field("ReconnectRetries", &s::ReconnectRetries, 3, 1, 1000),
    limited_field("DisconnectTimeout", &s::DisconnectTimeout, 120, 30, 3600),
    folder_field("LogfileDirectory", &s::LogfileDirectory),
}};

}  // namespace

// Gives every member with a fixed default its value from the table. FormatBufferSize becomes 1000
// and Logging true, while JoinMessage, whose text comes from string 162, stays empty.
settings::settings()
{
    // Texts drawn from the string table or the log folder start empty: those
    // defaults exist only once a resource module and a profile do.
    for (const setting_field& field : table) {
        // The kind decides which member pointer is valid to follow; using another one would go
        // through a pointer that the row's builder never set.
        switch (field.kind) {
        case setting_kind::int32: this->*field.int32_member = field.number_default; break;
        case setting_kind::boolean: this->*field.bool_member = field.number_default != 0; break;
        case setting_kind::text:
            if (field.text_source == text_default::fixed) this->*field.text_member = field.text_default_value;
            break;
        }
    }
}

// Two objects are equal when every row's member is equal. Texts are compared byte for byte, so two
// spellings that normalise to the same form still differ.
bool operator==(const settings& a, const settings& b)
{
    return std::all_of(table.begin(), table.end(), [&](const setting_field& field) {
        switch (field.kind) {
        case setting_kind::int32: return a.*field.int32_member == b.*field.int32_member;
        case setting_kind::boolean: return a.*field.bool_member == b.*field.bool_member;
        case setting_kind::text: return a.*field.text_member == b.*field.text_member;
        }
        // Reached only by a kind outside the three cases, which then counts as a difference.
        return false;
    });
}

// The reference is to the constant table itself, so it and pointers to its rows stay valid for as
// long as the program's static data does.
const std::array<setting_field, settings_field_count>& settings_table()
{
    return table;
}

std::int32_t within_range(const setting_field& field, std::int32_t value)
{
    // Out-of-range values move to the nearer limit: for FormatBufferSize, 50 gives 100 and 20000
    // gives 10000. std::clamp needs lowest to be no greater than highest.
    return std::clamp(value, field.lowest, field.highest);
}

std::string normalised(const setting_field& field, const std::string& text)
{
    // Only rows built by formed_field carry a function, which here means MonitorColumnWidths;
    // other texts come back unchanged.
    return field.normalise ? field.normalise(text) : text;
}

// Finds the row by the member pointer, so a misspelt setting fails to compile instead of failing a
// search by name.
const setting_field& int32_setting(std::int32_t settings::*member)
{
    const auto found = std::find_if(table.begin(), table.end(),
                                    [member](const setting_field& field) { return field.int32_member == member; });
    // The member must have a row in the table, since the result is used without a test for the
    // end. Give a new int32 member its row before asking for it here.
    return *found;
}

// The name must match exactly, including case: "Logging" finds its row, "logging" gives null.
// Callers must test for null before using the result.
const setting_field* find_setting(const std::string& name)
{
    const auto found =
        std::find_if(table.begin(), table.end(), [&](const setting_field& field) { return name == field.name; });
    return found == table.end() ? nullptr : &*found;
}
