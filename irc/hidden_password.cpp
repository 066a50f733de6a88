#include "irc/hidden_password.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "foundation/ci_string.h"
#include "irc/irc_message.h"

namespace {

constexpr std::string_view hidden = "********";
constexpr std::size_t no_password = std::string_view::npos;

bool same_word(std::string_view word, std::string_view name)
{
    return word.size() == name.size() && ci_starts_with(word, name);
}

bool is_any_of(std::string_view word, std::initializer_list<std::string_view> names)
{
    return std::any_of(names.begin(), names.end(), [word](std::string_view name) { return same_word(word, name); });
}

// Stands for any one word of a password form: the name GHOST or DROP acts on.
constexpr std::string_view any_word = "*";

// The words after which a service takes a password, in order.
constexpr std::array<std::array<std::string_view, 3>, 16> password_forms = {{
    {"IDENTIFY"},
    {"ID"},
    {"LOGIN"},
    {"AUTH"},
    {"REGISTER"},
    {"NEWPASS"},
    {"SET", "PASSWORD"},
    {"SET", "PASS"},
    {"GHOST", any_word},
    {"RECOVER", any_word},
    {"RELEASE", any_word},
    {"REGAIN", any_word},
    {"GROUP", any_word},
    {"DROP", any_word},
    {"SETPASS", any_word},
    {"SASET", any_word, "PASSWORD"},
}};

bool is_service_name(std::string_view nick)
{
    return is_any_of(nick, {"NickServ", "ChanServ", "OperServ", "HostServ", "MemoServ", "BotServ", "HelpServ",
                            "StatServ", "SaslServ", "GroupServ", "InfoServ", "GameServ", "AuthServ"});
}

// Whom a message goes to: a service by its name (any "@host" names the same
// one), or one of the two well-known services of their networks.
bool is_service_target(std::string_view target)
{
    const std::size_t at = target.find('@');
    const std::string_view nick = target.substr(0, at);
    if (is_service_name(nick)) return true;
    const std::string_view host = at == std::string_view::npos ? std::string_view() : target.substr(at + 1);
    return (same_word(nick, "Q") && same_word(host, "CServe.quakenet.org")) ||
           (same_word(nick, "X") && (at == std::string_view::npos || same_word(host, "channels.undernet.org")));
}

// A command word that servers (and "/ns"-style typing) turn into a message to a service.
bool is_service_command(std::string_view word)
{
    return is_any_of(word, {"NS", "CS", "OS", "HS", "MS", "BS"}) || is_service_name(word);
}

// A line read word by word; words end at spaces.
class word_reader {
public:
    explicit word_reader(std::string_view line) : line_(line)
    {
        if (line_.starts_with('/')) at_ = 1;
    }

    std::string_view next()
    {
        skip_spaces();
        const std::size_t begin = at_;
        at_ = std::min(line_.find(' ', at_), line_.size());
        return line_.substr(begin, at_ - begin);
    }
    // Where the word read last ends.
    std::size_t end() const { return at_; }
    // A text parameter may begin with ":".
    void skip_colon()
    {
        skip_spaces();
        if (at_ < line_.size() && line_[at_] == ':') ++at_;
    }
    bool more() const { return line_.find_first_not_of(' ', at_) != std::string_view::npos; }

private:
    void skip_spaces() { at_ = std::min(line_.find_first_not_of(' ', at_), line_.size()); }

    std::string_view line_;
    std::size_t at_ = 0;
};

// What follows the words read so far, after an optional ":", is a password,
// when anything follows.
std::size_t password_after(word_reader words)
{
    const std::size_t kept = words.end();
    words.skip_colon();
    return words.more() ? kept : no_password;
}

std::size_t service_password(word_reader words)
{
    words.skip_colon();
    for (const auto& form : password_forms) {
        word_reader reading = words;
        const bool matched = std::all_of(form.begin(), form.end(), [&reading](std::string_view expected) {
            if (expected.empty()) return true;
            const std::string_view word = reading.next();
            return expected == any_word ? !word.empty() : same_word(word, expected);
        });
        if (matched && reading.more()) return reading.end();
    }
    return no_password;
}

// Where the part of a line that stays shown ends; no_password for a line that
// gives none.
std::size_t shown_length(std::string_view line)
{
    word_reader words(line);
    std::string_view command = words.next();
    if (is_any_of(command, {"QUOTE", "RAW"})) command = words.next();
    if (same_word(command, "PASS")) return password_after(words);
    if (same_word(command, "OPER")) return words.next().empty() ? no_password : password_after(words);
    if (is_any_of(command, {"MSG", "QUERY", "PM", "PRIVMSG", "NOTICE", "SQUERY"}))
        return is_service_target(words.next()) ? service_password(words) : no_password;
    return is_service_command(command) ? service_password(words) : no_password;
}

// A message as one line of words: the command, the parameters, the text.
struct message_line {
    std::string text;
    std::vector<std::size_t> parameter_ends;
    std::size_t text_begin = 0;
};

message_line line_of(const irc_message& message)
{
    message_line line;
    const std::string& word = message_kind_word(message.kind);
    line.text = message.kind == message_kinds::unknown_command || word.empty() ? message.command : word;
    for (const std::string& parameter : message.params) {
        line.text += ' ';
        line.text += parameter;
        line.parameter_ends.push_back(line.text.size());
    }
    line.text += ' ';
    line.text_begin = line.text.size();
    line.text += message.text;
    return line;
}

}  // namespace

std::string hide_password(std::string_view line)
{
    const std::size_t kept = shown_length(line);
    if (kept == no_password) return std::string(line);
    return std::string(line.substr(0, kept)) + ' ' + std::string(hidden);
}

bool gives_password(const irc_message& message)
{
    return shown_length(line_of(message).text) != no_password;
}

bool hide_password(irc_message& message)
{
    const message_line line = line_of(message);
    const std::size_t kept = shown_length(line.text);
    if (kept == no_password) return false;
    if (!message.text.empty() && kept >= line.text_begin) {
        message.text = message.text.substr(0, kept - line.text_begin) + ' ' + std::string(hidden);
        return true;
    }
    const auto& ends = line.parameter_ends;
    const auto kept_parameters = std::upper_bound(ends.begin(), ends.end(), kept) - ends.begin();
    message.params.resize(static_cast<std::size_t>(kept_parameters));
    message.params.emplace_back(hidden);
    message.text.clear();
    message.empty_text_sent = false;
    return true;
}
