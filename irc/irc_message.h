#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "irc/message_kind.h"

class chat_target;

namespace message_origin {
inline constexpr int received = 0;  // parsed from a server line, or shown like one
inline constexpr int local = 1;     // made to be sent
}  // namespace message_origin

// The longest protocol line, CR LF included.
inline constexpr std::size_t max_line_length = 512;

// Text of a locally made QUIT that has none of its own; the application sets it
// from the options.
extern std::string own_quit_message;

// How a formatted line writes the names in it (nicks, channels): as every
// window shows them, each control and format character visible, so that none
// reorders, hides or formats the line around the name; or as they came, for
// the log, which keeps what was said.
enum class line_names { shown, as_received };

// One protocol line as a record.
class irc_message {
public:
    std::uint32_t id = 0;
    std::time_t time = 0;
    int origin = message_origin::received;
    std::string prefix;
    message_kind kind = message_kinds::unknown_command;
    std::string command;
    std::string reply_target;  // first parameter of a numeric reply; never in params
    std::vector<std::string> params;
    std::string text;  // the trailing parameter, without its ':'
    // An empty text is written too, as " :" (a TOPIC that clears the topic);
    // otherwise an empty text is left off the line.
    bool empty_text_sent = false;

    irc_message(std::uint32_t id, int origin);

    // First half of reading a line: prefix, command, kind and reply target.
    void parse(std::string_view line);
    // Second half: params and text. Call parse first.
    void parse_parameters(std::string_view line, bool raw_text, bool target_as_parameter);
    // Both halves as a received line needs them (no raw text, the reply target
    // apart), in one pass over the line.
    void parse_line(std::string_view line);

    // The line as sent, ending in exactly one CR LF. No CR, LF or NUL of any
    // field reaches the wire: each field is cut at the first of them.
    std::string serialize() const;
    // The line as the client sends it: serialize without the prefix. A stale
    // prefix makes servers drop the line or the client; the record keeps it for
    // display and for length computations.
    std::string sent_line() const;
    // Whether sent_line fits the protocol's max_line_length. What the client sends
    // by itself with the network's names and words goes only when it does: a
    // server cuts a longer line.
    bool fits_one_line() const { return sent_line().size() <= max_line_length; }

    // A CTCP request or reply other than an ACTION.
    bool is_ctcp() const;

    // The line the window of target shows, by the display settings, ending in a
    // line end; empty when the message shows nothing. suffix goes after the text;
    // self: the message concerns the user's own nick; stamp allows the time stamp.
    std::string format(const chat_target& target, const std::string& suffix, bool self, bool stamp,
                       line_names names = line_names::shown) const;
    // The same into `line`, whose storage is reused, so that line after line
    // is formatted without allocating; `line` is none of the message's strings
    // and not the suffix.
    void format(std::string& line, const chat_target& target, const std::string& suffix, bool self, bool stamp,
                line_names names = line_names::shown) const;

private:
    class line_words;
    void read_head(const line_words& words);
    void read_parameters(std::string_view line, const line_words& words, bool raw_text, bool target_as_parameter);
};

// What a channel name begins with where the server announces no CHANTYPES:
// the protocol's four.
inline constexpr std::string_view default_channel_types = "!#&+";
// Whether the name is a channel's where channel names begin with one of
// channel_types (the server's CHANTYPES): not empty, and its first character
// one of them. Everything else names a user.
bool is_channel_name(std::string_view name, std::string_view channel_types);

// strtol over the string: leading white space, an optional sign, the digits
// of the base; 0 when nothing is read.
long string_to_long(const std::string& s, int base);

// Fills a %X% template: every occurrence is replaced, and the scan resumes
// after each inserted value. Returns whether anything was replaced.
bool replace_all(std::string& text, std::string_view placeholder, std::string_view value);
// Where the placeholder first occurs in text at or after `from`; npos when nowhere.
std::size_t find_placeholder(std::string_view text, std::string_view placeholder, std::size_t from = 0);
