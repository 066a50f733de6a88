#pragma once
// What the display of a message is made of: the templates the user can edit in
// the options (filled by plain replacement of their %X% placeholders), the
// time-stamp switch and format, and the date and time conversions behind them.
// The message's own part is irc_message::format.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The application copies its options over these; the initial values are the
// English defaults of the options.
struct message_display_settings {
    std::string normal_message = "<%N%> %M%";
    std::string action_message = "%N% %M%";
    std::string ctcp_message = "%N% sent a CTCP %R% request";
    std::string notice_message = "%NO%%M%";
    std::string notice_origin = "<<%N%>> ";
    std::string join_message = "%N% has joined %C%";
    std::string self_join_message = "Now talking in %C%...";
    std::string part_message = "%N% has left %C%";
    std::string quit_message = "%N% has quit IRC (%R%)";
    std::string kick_message = "%N1% kicks %N2% from %C% (%R%)";
    std::string self_kick_message = "%N% kicks you from %C% (%R%)";
    std::string nickname_message = "%O% is now known as %N%";
    std::string self_nickname_message = "You are now known as %N%";
    std::string topic_message = "Topic is '%T%'";
    std::string topic_change_message = "%N% changes topic to '%T%'";
    std::string topic_author_message = "Set by %N% on %D%";
    std::string mode_message = "%N% sets mode %M%";
    std::string reply_message = "* %M%";
    std::string timestamp_format = "[%H%:%M%] ";
    bool display_timestamps = false;
};

// What every formatted message is shown with; read on the GUI thread only.
extern message_display_settings message_display;

// A text setting of message_display by the name of its option value, so the
// application can copy them all in one loop.
struct message_display_text {
    std::string_view setting_name;  // "NormalMessage", ..., "TimestampFormat"
    std::string message_display_settings::*field;
};
std::span<const message_display_text> message_display_texts();

// An option value as stored, with its two-character sequences \r and \n turned
// into CR and LF; every other backslash stays.
std::string expand_line_breaks(const std::string& stored);

// How a weekday, a month and a time show in the dates of WHOIS and topic replies.
inline constexpr char date_shape[] = "%a %b %#d %H:%M:%S %Y";

// The time in local time, through strftime conversions: "%" and a letter of
// aAbBcdHIjmMpSUwWxXyYzZ, "%%", and "%#" with a numeric letter (dHIjmMSUWy) for
// the number without leading zeros. Every other "%" is shown as it is; the
// rest of the shape is copied, so no shape can misuse the C library. False, and
// out empty, for a time that not every platform's C library converts: before
// 1970, or from the year 3000 on.
bool format_local_time(std::string_view shape, std::int64_t seconds, std::string& out);

// The time-stamp format of the options ("[%H%:%M%] ") as a shape for
// format_local_time: each %X% of the 22 letters becomes %X.
std::string timestamp_shape(const std::string& timestamp_format);
