// irc_message: parsing any bytes, and serialising what was parsed, in every
// mode the program uses. The wire line carries no CR, LF or NUL but its one
// CR LF at the end, and the parser reads what a plain tokenizer reading does.
// Hiding a password keeps the start of a line or message and hides the rest,
// once: hiding again changes nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/lib/tokenizer.h"
#include "irc/hidden_password.h"
#include "irc/irc_message.h"

namespace {

void check_wire_line(const std::string& line)
{
    if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) std::abort();
    if (line.find_first_of(std::string("\r\n\0", 3)) != line.size() - 2) std::abort();
}

// The record as a plain reading with the general tokenizer gives it: the words
// of the line (at most 17), the first three for the head, the rest for the
// parameters. The parser reads in place and must agree with it.
irc_message tokenizer_reading(const std::string& line, bool raw_text, bool target_as_parameter)
{
    irc_message m(0, message_origin::received);
    const char separators[] = " \r\n";
    std::vector<token_range> words;
    tokenize(line.data(), line.data() + line.size(), separators, separators + 3, words, 17, true, false);
    if (!words.empty() && !(words[0].first[0] == ':' && words.size() == 1)) {
        const std::size_t command_at = words[0].first[0] == ':' ? 1 : 0;
        if (command_at == 1) m.prefix = words[0].str().substr(1);
        m.command = words[command_at].str();
        const long number = string_to_long(m.command, 10);
        m.kind = number != 0 ? numeric_kind(number) : command_kind(m.command);
        if (number != 0 && command_at + 1 < words.size()) m.reply_target = words[command_at + 1].str();
    }
    bool command_seen = false;
    bool target_considered = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string word = words[i].str();
        if (word[0] == ':') {
            if (i == 0) continue;
            const std::string rest(words[i].first, line.data() + line.size());
            m.text = raw_text ? (m.text.empty() ? rest : m.text + " " + rest) : rest.substr(1);
            while (!m.text.empty() && (m.text.back() == '\r' || m.text.back() == '\n')) m.text.pop_back();
            break;
        }
        if (!command_seen) {
            command_seen = true;
            continue;
        }
        if (!target_considered) {
            target_considered = true;
            if (target_as_parameter) {
                m.reply_target = word;
                m.params.push_back(word);
                continue;
            }
            if (!m.reply_target.empty()) continue;
        }
        if (raw_text)
            m.text += (m.text.empty() ? "" : " ") + word;
        else
            m.params.push_back(word);
    }
    return m;
}

void check_hidden_password(const std::string& line, irc_message message)
{
    const std::string hidden = hide_password(line);
    if (hidden != line) {
        const std::string stars = " ********";
        if (!hidden.ends_with(stars)) std::abort();
        if (line.compare(0, hidden.size() - stars.size(), hidden, 0, hidden.size() - stars.size()) != 0) std::abort();
    }
    if (hide_password(hidden) != hidden) std::abort();

    const bool gives = gives_password(message);
    if (hide_password(message) != gives) std::abort();
    if (gives) {
        const std::string once = message.serialize();
        if (!gives_password(message) || !hide_password(message) || message.serialize() != once) std::abort();
        check_wire_line(once);
    }
}

bool same_reading(const irc_message& a, const irc_message& b)
{
    return a.prefix == b.prefix && a.command == b.command && a.kind == b.kind && a.reply_target == b.reply_target &&
           a.params == b.params && a.text == b.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    own_quit_message = "leaving\r\nJOIN #elsewhere";

    const struct {
        bool raw_text;
        bool target_as_parameter;
    } modes[] = {{false, false}, {true, true}, {true, false}};

    for (const auto& mode : modes) {
        irc_message message(0, message_origin::received);
        message.parse(line);
        message.parse_parameters(line, mode.raw_text, mode.target_as_parameter);
        if (!same_reading(message, tokenizer_reading(line, mode.raw_text, mode.target_as_parameter))) std::abort();
        if (!mode.raw_text && !mode.target_as_parameter) {
            irc_message at_once(0, message_origin::received);
            at_once.parse_line(line);
            if (!same_reading(at_once, message)) std::abort();
        }
        check_wire_line(message.serialize());

        message.origin = message_origin::local;
        message.is_ctcp();
        check_wire_line(message.serialize());
        if (!mode.raw_text) check_hidden_password(line, message);

        irc_message quit(1, message_origin::local);
        quit.kind = message_kinds::quit;
        check_wire_line(quit.serialize());
        quit.text = message.text;
        quit.params = message.params;
        quit.prefix = message.prefix;
        check_wire_line(quit.serialize());
    }
    return 0;
}
