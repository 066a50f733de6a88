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

// The services a short name stands for as the target of a message ("/msg NS
// IDENTIFY pw"). People take such nicks too, so a message to a short name is a
// password only in a form of that service, with no more words than the form takes.
enum : unsigned { no_short_name = 0, nick_service = 1, channel_service = 2, operator_service = 4 };

struct password_form {
    std::array<std::string_view, 3> words;
    unsigned short_names;
    // What the form takes after its words: the password and whatever goes with it.
    std::size_t most_words;
};

// The words after which a service takes a password, in order.
constexpr std::array<password_form, 18> password_forms = {{
    {{"IDENTIFY"}, nick_service | channel_service | operator_service, 2},  // [account] pw; #chan pw
    {{"ID"}, nick_service, 2},
    {{"LOGIN"}, operator_service, 1},
    {{"AUTH"}, no_short_name, 0},
    {{"REGISTER"}, nick_service, 2},  // pw e-mail
    {{"NEWPASS"}, no_short_name, 0},
    {{"SET", "PASSWORD"}, nick_service, 1},
    {{"SET", "PASS"}, nick_service, 1},
    {{"SET", any_word, "PASSWORD"}, channel_service, 1},
    {{"GHOST", any_word}, nick_service, 1},
    {{"RECOVER", any_word}, nick_service, 1},
    {{"RELEASE", any_word}, nick_service, 1},
    {{"REGAIN", any_word}, nick_service, 1},
    {{"GROUP", any_word}, nick_service, 1},
    {{"DROP", any_word}, nick_service, 1},
    {{"SETPASS", any_word}, nick_service, 2},  // key pw
    {{"SASET", any_word, "PASSWORD"}, nick_service, 1},
    {{"SASET", "PASSWORD", any_word}, nick_service, 1},
}};

bool is_service_name(std::string_view nick)
{
    return is_any_of(nick, {"NickServ", "ChanServ", "OperServ", "HostServ", "MemoServ", "BotServ", "HelpServ",
                            "StatServ", "SaslServ", "GroupServ", "InfoServ", "GameServ", "AuthServ"});
}

// Whom a message goes to: a service by its name (any "@host" names the same
// one), or one of the two well-known services of their networks by its full
// address (a bare "X" or "Q" is as likely a person).
bool is_service_target(std::string_view target)
{
    const std::size_t at = target.find('@');
    const std::string_view nick = target.substr(0, at);
    if (is_service_name(nick)) return true;
    const std::string_view host = at == std::string_view::npos ? std::string_view() : target.substr(at + 1);
    return (same_word(nick, "Q") && same_word(host, "CServe.quakenet.org")) ||
           (same_word(nick, "X") && same_word(host, "channels.undernet.org"));
}

unsigned short_name_target(std::string_view target)
{
    if (same_word(target, "NS")) return nick_service;
    if (same_word(target, "CS")) return channel_service;
    if (same_word(target, "OS")) return operator_service;
    return no_short_name;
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

std::size_t words_left(word_reader words)
{
    std::size_t count = 0;
    while (!words.next().empty()) ++count;
    return count;
}

// The password of a message to a service: named in full (short_name none) in
// any form, else only in a form of the service it names, whole.
std::size_t service_password(word_reader words, unsigned short_name = no_short_name)
{
    words.skip_colon();
    for (const password_form& form : password_forms) {
        if (short_name != no_short_name && !(form.short_names & short_name)) continue;
        word_reader reading = words;
        const bool matched = std::all_of(form.words.begin(), form.words.end(), [&reading](std::string_view expected) {
            if (expected.empty()) return true;
            const std::string_view word = reading.next();
            return expected == any_word ? !word.empty() : same_word(word, expected);
        });
        if (!matched || !reading.more()) continue;
        if (short_name == no_short_name || words_left(reading) <= form.most_words) return reading.end();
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
    if (is_any_of(command, {"MSG", "QUERY", "PM", "PRIVMSG", "NOTICE", "SQUERY"})) {
        const std::string_view target = words.next();
        if (is_service_target(target)) return service_password(words);
        const unsigned short_name = short_name_target(target);
        return short_name == no_short_name ? no_password : service_password(words, short_name);
    }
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

std::string hide_password_to(std::string_view conversation, std::string_view text)
{
    // As the message would be: the line its message_line makes.
    const std::string line = "PRIVMSG " + std::string(conversation) + ' ' + std::string(text);
    const std::size_t kept = shown_length(line);
    const std::size_t text_begin = line.size() - text.size();
    if (kept == no_password || kept < text_begin) return std::string(text);
    return std::string(text.substr(0, kept - text_begin)) + ' ' + std::string(hidden);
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
