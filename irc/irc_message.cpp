#include "irc/irc_message.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "foundation/ci_string.h"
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

// strtol with base 10 over the word, without its cost for a word that cannot
// begin a number: only white space, a sign or a digit can.
long read_number(const std::string& word)
{
    const char c = word.empty() ? '\0' : word.front();
    const bool may_be_number = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == ' ' || (c >= '\t' && c <= '\r');
    return may_be_number ? string_to_long(word, 10) : 0;
}

}  // namespace

// The first max_parameter_words words of a line (runs of bytes between spaces,
// CRs and LFs), found in one pass and read in place. A word after the first that
// begins with ":" is the last: the trailing parameter runs from it to the end.
class irc_message::line_words {
public:
    explicit line_words(std::string_view line)
    {
        // Lone CRs and LFs are rare inside a line: without them, a word ends at the
        // next space, which the library finds faster than a loop over the bytes.
        const bool only_spaces = line.find('\r') == std::string_view::npos && line.find('\n') == std::string_view::npos;
        std::size_t at = 0;
        while (count_ < words_.size()) {
            while (at < line.size() && is_separator(line[at])) ++at;
            if (at == line.size()) break;
            const std::size_t begin = at;
            if (only_spaces) {
                at = std::min(line.find(' ', at), line.size());
            } else {
                while (at < line.size() && !is_separator(line[at])) ++at;
            }
            words_[count_++] = line.substr(begin, at - begin);
            if (count_ > 1 && line[begin] == ':') break;
        }
    }

    std::size_t size() const { return count_; }
    std::string_view operator[](std::size_t i) const { return i < count_ ? words_[i] : std::string_view(); }

private:
    static bool is_separator(char c) { return c == ' ' || is_line_break(c); }

    std::array<std::string_view, max_parameter_words> words_{};
    std::size_t count_ = 0;
};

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
    read_head(line_words(line));
}

void irc_message::parse_parameters(std::string_view line, bool raw_text, bool target_as_parameter)
{
    read_parameters(line, line_words(line), raw_text, target_as_parameter);
}

void irc_message::parse_line(std::string_view line)
{
    const line_words words(line);
    read_head(words);
    read_parameters(line, words, false, false);
}

void irc_message::read_head(const line_words& words)
{
    reply_target.clear();
    if (words.size() == 0) return;

    std::size_t command_index = 0;
    if (words[0].front() == ':') {
        if (words.size() == 1) return;
        prefix.assign(words[0].substr(1));
        command_index = 1;
    }
    command.assign(words[command_index]);

    const long number = read_number(command);
    if (number != 0) {
        kind = numeric_kind(number);
        if (command_index + 1 < words.size()) reply_target.assign(words[command_index + 1]);
    } else {
        kind = command_kind(command);
    }
}

void irc_message::read_parameters(std::string_view line, const line_words& words, bool raw_text,
                                  bool target_as_parameter)
{
    params.clear();
    text.clear();

    bool command_seen = false;
    bool target_considered = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (word.front() == ':') {
            if (i == 0) continue;
            // The trailing parameter runs to the end of the line, spaces and all.
            const std::string_view rest = line.substr(static_cast<std::size_t>(word.data() - line.data()));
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
    if (!trailing.empty() || empty_text_sent) {
        line += " :";
        line += trailing;
    }

    line += "\r\n";
    return line;
}

std::string irc_message::sent_line() const
{
    if (prefix.empty()) return serialize();
    irc_message without_prefix = *this;
    without_prefix.prefix.clear();
    return without_prefix.serialize();
}

bool irc_message::is_ctcp() const
{
    return text.size() >= 3 && text.front() == '\x01' && text[1] != ' ' && text.back() == '\x01' &&
           !ci_starts_with(text, action_head);
}

bool is_channel_name(std::string_view name, std::string_view channel_types)
{
    return !name.empty() && channel_types.find(name.front()) != std::string_view::npos;
}

long string_to_long(const std::string& s, int base)
{
    return std::strtol(s.c_str(), nullptr, base);
}

bool replace_all(std::string& text, std::string_view placeholder, std::string_view value)
{
    if (placeholder.empty()) return false;
    bool replaced = false;
    for (std::size_t pos = find_placeholder(text, placeholder); pos != std::string::npos;
         pos = find_placeholder(text, placeholder, pos)) {
        text.replace(pos, placeholder.size(), value);
        pos += value.size();
        replaced = true;
    }
    return replaced;
}

std::size_t find_placeholder(std::string_view text, std::string_view placeholder, std::size_t from)
{
    // Searched and compared by hand: every shown line fills its template, and
    // the C library's search and comparison cost a call and more each time for
    // a placeholder of a few characters.
    if (placeholder.empty() || text.size() < placeholder.size()) return std::string_view::npos;
    const std::size_t last = text.size() - placeholder.size();
    for (std::size_t at = from; at <= last; ++at) {
        std::size_t matched = 0;
        while (matched < placeholder.size() && text[at + matched] == placeholder[matched]) ++matched;
        if (matched == placeholder.size()) return at;
    }
    return std::string_view::npos;
}
