#include "irc/message_format.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "irc/chat_target.h"
#include "irc/hostmask.h"
#include "irc/irc_message.h"
#include "irc/session.h"
#include "foundation/ci_string.h"
#include "foundation/irc_string.h"
#include "foundation/lib/tokenizer.h"
#include "foundation/text_conversion.h"
#include "foundation/visible_text.h"

message_display_settings message_display;

namespace {

// The Windows C library converts times up to the end of the year 3000; stopping a
// year short of it leaves room for any time zone, and gives every platform the
// same range.
constexpr std::int64_t first_unconvertible_time = 32503680000;  // 3000-01-01 00:00:00 UTC

constexpr std::string_view conversion_letters = "aAbBcdHIjmMpSUwWxXyYzZ";
constexpr std::string_view numeric_letters = "dHIjmMSUwWyY";
constexpr std::string_view action_head = "\x01" "ACTION ";

bool to_local_time(std::time_t t, std::tm& out)
{
#ifdef _WIN32
    return _localtime64_s(&out, &t) == 0;
#else
    return localtime_r(&t, &out) != nullptr;
#endif
}

// One known conversion on its own: nothing else of a shape ever reaches strftime.
std::string convert(char letter, const std::tm& time)
{
    const char shape[] = {'%', letter, '\0'};
    std::array<char, 256> buffer{};
    const std::size_t length = std::strftime(buffer.data(), buffer.size(), shape, &time);
    return std::string(buffer.data(), length);
}

std::string without_leading_zeros(std::string number)
{
    const std::size_t first = number.find_first_not_of('0');
    if (first == std::string::npos) return number.empty() ? number : "0";
    return number.substr(first);
}

constexpr message_display_text display_texts[] = {
    {"NormalMessage", &message_display_settings::normal_message},
    {"ActionMessage", &message_display_settings::action_message},
    {"CtcpMessage", &message_display_settings::ctcp_message},
    {"NoticeMessage", &message_display_settings::notice_message},
    {"NoticeOrigin", &message_display_settings::notice_origin},
    {"JoinMessage", &message_display_settings::join_message},
    {"SelfJoinMessage", &message_display_settings::self_join_message},
    {"PartMessage", &message_display_settings::part_message},
    {"QuitMessage", &message_display_settings::quit_message},
    {"KickMessage", &message_display_settings::kick_message},
    {"SelfKickMessage", &message_display_settings::self_kick_message},
    {"NicknameMessage", &message_display_settings::nickname_message},
    {"SelfNicknameMessage", &message_display_settings::self_nickname_message},
    {"TopicMessage", &message_display_settings::topic_message},
    {"TopicChangeMessage", &message_display_settings::topic_change_message},
    {"TopicAuthorMessage", &message_display_settings::topic_author_message},
    {"ModeMessage", &message_display_settings::mode_message},
    {"ReplyMessage", &message_display_settings::reply_message},
    {"TimestampFormat", &message_display_settings::timestamp_format},
};

// The first non-empty piece of text between any of the delimiters; empty when none.
std::string first_piece(std::string_view text, std::string_view delimiters)
{
    std::vector<std::string> pieces;
    tokenize(text.begin(), text.end(), delimiters.begin(), delimiters.end(), pieces, 1, true, false);
    return pieces.empty() ? std::string() : pieces.front();
}

// A time from a reply parameter as a date; the parameter itself when it is no
// time the C library can convert.
std::string reply_date(const std::string& parameter)
{
    std::string date;
    if (format_local_time(date_shape, std::strtoll(parameter.c_str(), nullptr, 10), date)) return date;
    return parameter;
}

// A parameter the way strtoul reads it on the Windows C library: 32 bits, and
// the largest value for anything larger.
std::uint32_t read_unsigned32(const std::string& text)
{
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

// The shape of the time-stamp format in force, made again only when the format
// changes: every shown line asks for it.
const std::string& current_timestamp_shape(const std::string& timestamp_format)
{
    static std::string format;
    static std::string shape = timestamp_shape(format);
    if (timestamp_format != format) {
        shape = timestamp_shape(timestamp_format);
        format = timestamp_format;
    }
    return shape;
}

// The time stamp of a line. A flood brings thousands of lines a second, and
// the same second in the same format gives the same text.
const std::string& time_stamp(const std::string& timestamp_format, std::int64_t seconds)
{
    static std::string format = timestamp_format;
    static std::int64_t second = -1;
    static std::string stamp;
    if (seconds != second || timestamp_format != format) {
        format_local_time(current_timestamp_shape(timestamp_format), seconds, stamp);
        format = timestamp_format;
        second = seconds;
    }
    return stamp;
}

// The line of one message while it is being built, in the caller's string.
class display_line {
public:
    // `sender` is where the message's prefix is read into.
    display_line(std::string& line, hostmask& sender, const irc_message& message, const chat_target& target,
                 const std::string& suffix, bool self, line_names names);
    display_line(const display_line&) = delete;
    display_line& operator=(const display_line&) = delete;

    // False when the message shows nothing.
    bool shape();
    void finish(bool stamp);

private:
    void generic(std::string_view head);
    void fill(std::string_view placeholder, std::string_view value) { replace_all(line_, placeholder, value); }
    void fill_name(std::string_view placeholder, std::string_view name) { fill(placeholder, shown(name)); }
    // A name as the line writes it; valid until the next call.
    std::string_view shown(std::string_view name);
    void fill_sender() { fill_sender(line_); }
    void fill_sender(std::string& text);

    void shape_privmsg();
    void shape_notice();
    bool shape_ctcp_reply();
    void shape_nick();
    void shape_join_or_part();
    void shape_mode();
    void shape_kick();
    void shape_idle_time();
    bool shape_topic_author();

    const message_display_settings& settings_ = message_display;
    const irc_message& message_;
    // The session's, by which a parameter names a channel.
    std::string_view channel_types_;
    const std::string& suffix_;
    const hostmask& prefix_;
    const hostmask* sender_;
    // The text with the suffix; it is copied only when the two must be joined.
    std::string joined_body_;
    std::string_view body_;
    std::string& line_;
    bool self_;
    line_names names_;
    std::string shown_name_;
    bool show_params_ = false;
    bool show_text_ = false;
    bool wrap_ = true;
};

display_line::display_line(std::string& line, hostmask& sender, const irc_message& message, const chat_target& target,
                           const std::string& suffix, bool self, line_names names)
    : message_(message),
      channel_types_(target.session().channel_types()),
      suffix_(suffix),
      prefix_(sender),
      sender_(&prefix_),
      body_(message.text),
      line_(line),
      self_(self),
      names_(names)
{
    sender.read(message.prefix);
    line_.clear();
    if (!suffix.empty()) {
        joined_body_ = message.text + suffix;
        body_ = joined_body_;
    }
    // The member record is the sender only while it still describes the same
    // address: its display nick carries the status symbol.
    const hostmask* known = target.find_member_address(prefix_.nick);
    if (!known) return;
    const auto given = [](const std::string& field) { return !field.empty() && field != "*"; };
    if (given(known->user) && given(known->host) && known->user == prefix_.user && known->host == prefix_.host)
        sender_ = known;
}

void display_line::generic(std::string_view head)
{
    line_.assign(head);
    show_params_ = true;
    show_text_ = true;
}

std::string_view display_line::shown(std::string_view name)
{
    return names_ == line_names::shown ? visible_name(name, shown_name_) : name;
}

void display_line::fill_sender(std::string& text)
{
    replace_all(text, "%N%", shown(sender_->nick));
    // Made only for a template that asks for them: most show the nick alone.
    if (find_placeholder(text, "%N!%") != std::string::npos) replace_all(text, "%N!%", shown(sender_->to_string()));
    if (find_placeholder(text, "%QN%") != std::string::npos) replace_all(text, "%QN%", shown(sender_->display_nick()));
}

bool display_line::shape()
{
    switch (message_.kind) {
    case message_kinds::privmsg: shape_privmsg(); break;
    case message_kinds::notice: shape_notice(); break;
    case message_kinds::nick: shape_nick(); break;
    case message_kinds::quit:
        line_ = settings_.quit_message;
        fill_sender();
        fill("%R%", body_);
        break;
    case message_kinds::join:
    case message_kinds::part: shape_join_or_part(); break;
    case message_kinds::topic:
        line_ = settings_.topic_change_message;
        fill("%T%", body_);
        fill_sender();
        break;
    case message_kinds::mode: shape_mode(); break;
    case message_kinds::kick: shape_kick(); break;
    case message_kinds::unknown_command: generic(message_.command); break;
    case message_kinds::user:
    case message_kinds::pass:
    case message_kinds::ping:
    case message_kinds::pong:
    case message_kinds::whois:
    case message_kinds::list: generic(message_kind_word(message_.kind)); break;
    case numeric_kind(317): shape_idle_time(); break;
    case numeric_kind(332):
        line_ = settings_.topic_message;
        fill("%T%", body_);
        break;
    case numeric_kind(333): return shape_topic_author();
    case numeric_kind(1):
    case numeric_kind(375):
    case numeric_kind(372):
    case numeric_kind(376):
        generic({});
        wrap_ = false;
        break;
    default: generic({}); break;
    }
    return true;
}

void display_line::shape_privmsg()
{
    const bool request = message_.is_ctcp();
    if (request) {
        line_ = settings_.ctcp_message;
    } else if (ci_starts_with(message_.text, action_head)) {
        line_ = settings_.action_message;
        // Only the closing byte of the ACTION goes; the suffix stays whole, so its
        // reset still ends the text.
        std::string_view action = std::string_view(message_.text).substr(action_head.size());
        if (!action.empty() && action.back() == '\x01') action.remove_suffix(1);
        joined_body_.assign(action).append(suffix_);
        body_ = joined_body_;
    } else {
        line_ = settings_.normal_message;
    }
    fill_sender();
    fill("%M%", body_);
    if (request) fill("%R%", first_piece(body_, " \x01"));
    wrap_ = false;
}

void display_line::shape_notice()
{
    if (shape_ctcp_reply()) return;

    std::string origin;
    if (!message_.prefix.empty()) {
        origin = settings_.notice_origin;
        fill_sender(origin);
    }
    line_ = settings_.notice_message;
    fill_sender();
    fill("%NO%", origin);
    fill("%M%", body_);
    wrap_ = false;
}

// The answers to the client's own CTCP requests, in fixed shapes. Each shape is
// put together around its two values, so neither value is read as a placeholder.
bool display_line::shape_ctcp_reply()
{
    const std::string nick(shown(sender_->nick));
    if (body_.starts_with("\x01PING ") || body_.starts_with("\x01PONG ")) {
        std::vector<std::string> words;
        const std::string_view space = " ";
        tokenize(body_.begin(), body_.end(), space.begin(), space.end(), words, 2, true, false);
        const std::string seconds =
            words.size() == 2
                ? std::to_string(static_cast<std::uint32_t>(message_.time) - read_unsigned32(words[1]))
                : std::string("???");
        line_ = nick + " ping: " + seconds + "s";
        return true;
    }

    static constexpr struct {
        std::string_view head;
        std::string_view shape;
    } replies[] = {
        {"\x01VERSION ", " version: "}, {"\x01TIME ", " time: "},         {"\x01" "FINGER ", " finger: "},
        {"\x01SOURCE ", " source: "},   {"\x01USERINFO ", " userinfo: "},
    };
    for (const auto& reply : replies) {
        if (!body_.starts_with(reply.head)) continue;
        std::string value = first_piece(body_.substr(reply.head.size()), "\x01");
        if (value.empty()) value = "???";
        line_ = nick + std::string(reply.shape) + value;
        return true;
    }
    return false;
}

void display_line::shape_nick()
{
    line_ = self_ ? settings_.self_nickname_message : settings_.nickname_message;
    fill_name("%O%", prefix_.nick);
    fill_name("%O!%", prefix_.to_string());
    fill_name("%QN%", prefix_.display_nick());
    fill_name("%N%", message_.params.empty() ? message_.text : message_.params.front());
}

void display_line::shape_join_or_part()
{
    const bool join = message_.kind == message_kinds::join;
    line_ = join ? (self_ ? settings_.self_join_message : settings_.join_message) : settings_.part_message;
    fill_sender();

    const auto& params = message_.params;
    const auto named = std::find_if(params.begin(), params.end(),
                                    [this](const std::string& param) { return is_channel_name(param, channel_types_); });
    std::string channel;
    if (named != params.end()) {
        channel = *named;
    } else if (is_channel_name(message_.text, channel_types_)) {
        channel = message_.text;
    }
    if (named != params.end() || channel.empty()) {
        if (join)
            show_text_ = true;
        else if (!replace_all(line_, "%R%", body_))
            show_text_ = true;
    }
    fill_name("%C%", channel);
}

void display_line::shape_mode()
{
    const auto& params = message_.params;
    if (params.empty()) {
        generic("MODE");
        return;
    }
    line_ = settings_.mode_message;
    fill_sender();
    std::string modes;
    if (is_channel_name(params.front(), channel_types_)) {
        for (std::size_t i = 1; i < params.size(); ++i) {
            if (i > 1) modes += ' ';
            modes += params[i];
        }
    } else {
        // A user mode: servers commonly send the modes as the trailing text.
        modes = params.size() > 1 ? params[1] : message_.text;
    }
    fill("%M%", modes);
}

void display_line::shape_kick()
{
    const auto& params = message_.params;
    if (params.size() < 2) {
        generic("KICK");
        return;
    }
    line_ = self_ ? settings_.self_kick_message : settings_.kick_message;
    fill_name("%N%", sender_->nick);
    fill_name("%N!%", sender_->to_string());
    fill_name("%N1%", sender_->nick);
    fill_name("%QN%", sender_->display_nick());
    fill_name("%N2%", hostmask(params[1], casemapping_rfc1459).nick);
    fill_name("%C%", params[0]);
    fill("%R%", body_);
}

void display_line::shape_idle_time()
{
    const auto& params = message_.params;
    if (params.size() < 2) {
        generic({});
        return;
    }
    line_.assign(shown(params[0])).append(" seconds idle: ").append(params[1]);
    if (params.size() > 2) line_ += ", signon time: " + reply_date(params[2]);
}

bool display_line::shape_topic_author()
{
    const auto& params = message_.params;
    if (params.size() < 2) return false;
    line_ = settings_.topic_author_message;
    fill_name("%N%", hostmask(params[1], casemapping_rfc1459).nick);
    fill("%D%", params.size() > 2 ? reply_date(params[2]) : std::string());
    return true;
}

void display_line::finish(bool stamp)
{
    if (show_params_) {
        for (const std::string& param : message_.params) {
            if (!line_.empty() && line_.back() != ' ') line_ += ' ';
            line_ += param;
        }
    }
    if (show_text_ && !body_.empty()) {
        if (!line_.empty()) line_ += ' ';
        line_ += body_;
    }

    if (wrap_ && !message_.command.empty()) {
        std::string wrapped = settings_.reply_message;
        replace_all(wrapped, "%M%", line_);
        line_ = std::move(wrapped);
    }
    if (line_.empty() || line_.back() != '\n') line_ += "\r\n";

    if (stamp && settings_.display_timestamps) line_.insert(0, time_stamp(settings_.timestamp_format, message_.time));
}

}  // namespace

std::span<const message_display_text> message_display_texts()
{
    return display_texts;
}

std::string expand_line_breaks(const std::string& stored)
{
    std::string text;
    text.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\\' && i + 1 < stored.size() && (stored[i + 1] == 'r' || stored[i + 1] == 'n')) {
            text += stored[i + 1] == 'r' ? '\r' : '\n';
            ++i;
        } else {
            text += stored[i];
        }
    }
    return text;
}

bool format_local_time(std::string_view shape, std::int64_t seconds, std::string& out)
{
    out.clear();
    std::tm local{};
    if (seconds < 0 || seconds >= first_unconvertible_time || !to_local_time(static_cast<std::time_t>(seconds), local))
        return false;
    // Every displayed line comes here; the user's locale is chosen once.
    [[maybe_unused]] static const bool locale_chosen = std::setlocale(LC_TIME, "") != nullptr;

    for (std::size_t i = 0; i < shape.size();) {
        const std::size_t percent = shape.find('%', i);
        out.append(shape.substr(i, percent - i));
        if (percent == std::string_view::npos) break;
        i = percent;

        const char next = i + 1 < shape.size() ? shape[i + 1] : '\0';
        const char after = i + 2 < shape.size() ? shape[i + 2] : '\0';
        if (next == '%') {
            out += '%';
            i += 2;
        } else if (next != '\0' && conversion_letters.find(next) != std::string_view::npos) {
            out += convert(next, local);
            i += 2;
        } else if (next == '#' && after != '\0' && numeric_letters.find(after) != std::string_view::npos) {
            out += without_leading_zeros(convert(after, local));
            i += 3;
        } else {
            out += '%';
            i += 1;
        }
    }
    return true;
}

std::string timestamp_shape(const std::string& timestamp_format)
{
    std::string shape = timestamp_format;
    for (const char letter : conversion_letters) {
        const char placeholder[] = {'%', letter, '%', '\0'};
        const char conversion[] = {'%', letter, '\0'};
        replace_all(shape, placeholder, conversion);
    }
    return shape;
}

std::string irc_message::format(const chat_target& target, const std::string& suffix, bool self, bool stamp,
                                line_names names) const
{
    std::string line;
    format(line, target, suffix, self, stamp, names);
    return line;
}

void irc_message::format(std::string& line, const chat_target& target, const std::string& suffix, bool self,
                         bool stamp, line_names names) const
{
    // Its strings are reused from line to line, so that a sender's address
    // costs no allocation. Lines are formatted on the GUI thread only, like
    // the display settings they follow; a thread-local copy would cost each
    // line a look-up in the compiler's emulated thread storage.
    static hostmask sender(casemapping_rfc1459);
    display_line shown(line, sender, *this, target, suffix, self, names);
    if (shown.shape())
        shown.finish(stamp);
    else
        line.clear();
}
