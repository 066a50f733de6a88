#include "irc/irc_message.h"

#include <cstdlib>
#include <string_view>

#include "foundation/text_conversion.h"
#include "foundation/lib/tokenizer.h"

std::string own_quit_message;

namespace {

constexpr char line_breaks[] = " \r\n";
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

void append_word(std::string& text, const char* first, const char* last)
{
    if (!text.empty()) text += ' ';
    text.append(first, last);
}

}  // namespace

irc_message::irc_message(std::uint32_t id, int origin) : id(id), time(std::time(nullptr)), origin(origin) {}

void irc_message::parse(const std::string& line)
{
    reply_target.clear();

    std::vector<std::string> tokens;
    tokenize(line.data(), line.data() + line.size(), line_breaks, line_breaks + 3, tokens, 3, true, false);
    if (tokens.empty()) return;

    const bool has_prefix = tokens[0][0] == ':';
    if (has_prefix && tokens.size() == 1) return;

    std::size_t command_index = 0;
    if (has_prefix) {
        prefix = tokens[0].substr(1);
        command_index = 1;
    }
    command = tokens[command_index];

    const long number = string_to_long(command, 10);
    if (number != 0) {
        kind = numeric_kind(number);
        if (command_index + 1 < tokens.size()) reply_target = tokens[command_index + 1];
    } else {
        kind = command_kind(command);
    }
}

void irc_message::parse_parameters(const std::string& line, bool raw_text, bool target_as_parameter)
{
    params.clear();
    text.clear();

    const char* const line_end = line.data() + line.size();
    std::vector<token_range> words;
    tokenize(line.data(), line_end, line_breaks, line_breaks + 3, words, max_parameter_words, true, false);

    bool command_seen = false;
    bool target_considered = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const char* const first = words[i].first;
        const char* const last = words[i].last;
        if (*first == ':') {
            if (i == 0) continue;
            if (raw_text)
                append_word(text, first, line_end);
            else
                text.assign(first + 1, line_end);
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
                reply_target.assign(first, last);
                params.push_back(reply_target);
                continue;
            }
            if (!reply_target.empty()) continue;
        }
        if (raw_text)
            append_word(text, first, last);
        else
            params.emplace_back(first, last);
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
