#include "irc/irc_message.h"

#include <chrono>
#include <cstdlib>
#include <string_view>

#include "foundation/text_conversion.h"

std::string own_quit_message;

namespace {

constexpr std::size_t max_parameter_words = 17;  // prefix and command word included
constexpr std::string_view action_head = "\x01" "ACTION ";

bool is_line_break(char c)
{
    return c == '\r' || c == '\n';
}

// What a field may contribute to a line: everything before its first CR, LF or NUL.
std::string_view wire_safe(const std::string& field)
{
    return std::string_view(field).substr(0, field.find_first_of(std::string_view("\r\n\0", 3)));
}

void append_word(std::string& text, std::string_view word)
{
    if (!text.empty()) text += ' ';
    text.append(word);
}

// The words of a line: runs of bytes between spaces, CRs and LFs, read in place.
class line_words {
public:
    explicit line_words(std::string_view line) : line_(line) {}

    bool next(std::string_view& word)
    {
        while (at_ < line_.size() && is_separator(line_[at_])) ++at_;
        if (at_ == line_.size()) return false;
        const std::size_t begin = at_;
        while (at_ < line_.size() && !is_separator(line_[at_])) ++at_;
        word = line_.substr(begin, at_ - begin);
        return true;
    }

private:
    static bool is_separator(char c) { return c == ' ' || is_line_break(c); }

    std::string_view line_;
    std::size_t at_ = 0;
};

}  // namespace

irc_message::irc_message(std::uint32_t id, int origin)
    // std::time looks up the time zone on every call on some runtimes; the system
    // clock reads the same seconds at a fraction of the cost, and every line takes one.
    : id(id),
      time(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now())),
      origin(origin)
{
}

void irc_message::parse(std::string_view line)
{
    reply_target.clear();

    line_words words(line);
    std::string_view first;
    if (!words.next(first)) return;

    std::string_view command_word = first;
    if (first.front() == ':') {
        if (!words.next(command_word)) return;
        prefix.assign(first.substr(1));
    }
    command.assign(command_word);

    const long number = string_to_long(command, 10);
    if (number != 0) {
        kind = numeric_kind(number);
        std::string_view target;
        if (words.next(target)) reply_target.assign(target);
    } else {
        kind = command_kind(command);
    }
}

void irc_message::parse_parameters(std::string_view line, bool raw_text, bool target_as_parameter)
{
    params.clear();
    text.clear();

    line_words words(line);
    bool command_seen = false;
    bool target_considered = false;
    std::string_view word;
    for (std::size_t i = 0; i < max_parameter_words && words.next(word); ++i) {
        if (word.front() == ':') {
            if (i == 0) continue;
            const std::string_view rest(word.data(), static_cast<std::size_t>(line.data() + line.size() - word.data()));
            if (raw_text)
                append_word(text, rest);
            else
                text.assign(rest.substr(1));
            while (!text.empty() && is_line_break(text.back())) text.pop_back();
            return;
        }
        if (!command_seen) {
            command_seen = true;
            continue;
        }
        if (!target_considered) {
            target_considered = true;
            if (target_as_parameter) {
                reply_target.assign(word);
                params.push_back(reply_target);
                continue;
            }
            if (!reply_target.empty()) continue;
        }
        if (raw_text)
            append_word(text, word);
        else
            params.emplace_back(word);
    }
}

std::string irc_message::serialize() const
{
    std::string line;
    if (const std::string_view source = wire_safe(prefix); !source.empty()) {
        line += ':';
        line += source;
        line += ' ';
    }

    const std::string& word = message_kind_word(kind);
    line += wire_safe(kind == message_kinds::unknown_command || word.empty() ? command : word);

    for (const std::string& param : params) {
        line += ' ';
        line += wire_safe(param);
    }

    const bool quit_without_text = kind == message_kinds::quit && origin == message_origin::local && text.empty();
    const std::string_view trailing = wire_safe(quit_without_text ? own_quit_message : text);
    if (!trailing.empty()) {
        line += " :";
        line += trailing;
    }

    line += "\r\n";
    return line;
}

bool irc_message::is_ctcp() const
{
    return text.size() >= 3 && text.front() == '\x01' && text[1] != ' ' && text.back() == '\x01' &&
           !std::string_view(to_upper(text)).starts_with(action_head);
}

bool is_channel_name(const std::string& name)
{
    if (name.empty()) return false;
    const char c = name.front();
    return c == '!' || c == '#' || c == '&' || c == '+';
}

long string_to_long(const std::string& s, int base)
{
    return std::strtol(s.c_str(), nullptr, base);
}

bool replace_all(std::string& text, const std::string& placeholder, const std::string& value)
{
    if (placeholder.empty()) return false;
    bool replaced = false;
    for (std::size_t pos = text.find(placeholder); pos != std::string::npos; pos = text.find(placeholder, pos)) {
        text.replace(pos, placeholder.size(), value);
        pos += value.size();
        replaced = true;
    }
    return replaced;
}
