// The typed-input interpreter: what the user types into a window becomes the
// protocol messages, CTCP requests and local notices of that window's target.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/lib/tokenizer.h"
#include "foundation/mersenne_twister.h"
#include "foundation/text_conversion.h"
#include "irc/chat_target.h"
#include "irc/ctcp.h"
#include "irc/hidden_password.h"
#include "irc/input_command.h"
#include "irc/name_check.h"
#include "irc/session.h"
#include "irc/whois_tracker.h"

namespace {

// A protocol line, CR LF included.
constexpr std::size_t max_line_length = 512;

// A command line cut at blanks into at most four words; rest(n) is the line from
// the first byte of word n to its end.
class command_words {
public:
    explicit command_words(const std::string& line) : line_(line)
    {
        const char blank = ' ';
        tokenize(line_.data(), line_.data() + line_.size(), &blank, &blank + 1, words_, 4, true, false);
    }

    std::size_t count() const { return words_.size(); }
    std::string word(std::size_t n) const { return words_[n - 1].str(); }
    std::string rest(std::size_t n) const { return std::string(words_[n - 1].first, line_.data() + line_.size()); }

private:
    // A reference, not a copy: the ranges in words_ point into this string, so it must outlive the
    // object and stay unchanged.
    const std::string& line_;
    std::vector<token_range> words_;
};

// Runs the lines of one process_input call for one window. It refers to the target and its session
// and owns neither.
class interpreter {
public:
    explicit interpreter(chat_target& target) : target_(target), session_(target.session()) {}

    // False when the rest of the input is not to be processed.
    bool command_line(const std::string& line);
    void text_line(const std::string& line);

private:
    irc_message local_message() const
    {
        irc_message message(static_cast<std::uint32_t>(target_.next_message_id()), message_origin::local);
        message.prefix = session_.nick();
        return message;
    }

    // The session's target of that name, else the typing target.
    chat_target& named_or_own(const std::string& name) const
    {
        chat_target* named = session_.find_target(name);
        return named ? *named : target_;
    }

    // Shown in this window only; nothing goes to the server.
    void show_notice(irc_message& message, const std::string& text)
    {
        message.command.clear();
        message.params.clear();
        message.text = text;
        message.origin = message_origin::received;
        message.kind = message_kinds::unknown_command;
        message.prefix = session_.nick();
        target_.deliver(message);
    }

    bool run_input_command(irc_message& message, const std::string& line);
    void send_ctcp(irc_message& message, const std::string& to, const std::string& text)
    {
        message.kind = message_kinds::privmsg;
        message.params = {to};
        message.text = text;
        named_or_own(to).deliver(message);
    }

    chat_target& target_;
    ::session& session_;
};

// Tries a macro first, then the protocol's command words, and the client's own commands only when
// the word is no protocol one.
bool interpreter::command_line(const std::string& typed)
{
    if (target_.core().execute_macro(target_, typed)) return false;
    if (target_.closing() || session_.retired()) return false;

    // The first line lost its slash in process_input, but later lines still carry theirs: "/join
    // #a" followed by "/part #b" arrives here as "join #a" and "/part #b".
    const std::string line = typed.starts_with('/') ? typed.substr(1) : typed;
    irc_message message = local_message();
    message.parse(line);
    message.parse_parameters(line, false, false);

    switch (message.kind) {
    case message_kinds::notice:
        if (message.params.empty()) break;
        // The first parse only showed that a target is there. This one keeps it as the sole
        // parameter and gathers the rest as text: "NOTICE Ann hello there" gives params {Ann} and
        // text "hello there".
        message.parse_parameters(line, true, true);
        named_or_own(message.params.front()).deliver(message);
        break;
    case message_kinds::quit:
        // Read as raw text, the words after QUIT become the reason without a typed colon. When
        // there are none, serialize puts in own_quit_message.
        message.parse_parameters(line, true, false);
        target_.deliver(message);
        break;
    case message_kinds::ping:
        if (message.params.empty()) break;
        message.kind = message_kinds::privmsg;
        message.text = ctcp_request_text("PING");
        named_or_own(message.params.front()).deliver(message);
        break;
    case message_kinds::whois:
        if (message.params.size() == 1)
            session_.whois().request(message.params.front(), target_);
        else
            target_.deliver(message);
        break;
    // "KICK Ann :spam" typed in #chan gets the params {#chan, Ann}; in a window that is no channel
    // it is delivered as typed.
    case message_kinds::kick:
        // In a channel window the channel may be left out.
        if (!message.params.empty() && target_.type() == target_type::channel &&
            !session_.is_channel_name(message.params.front()))
            message.params.insert(message.params.begin(), target_.bare_name());
        target_.deliver(message);
        break;
    case message_kinds::unknown_command:
        return run_input_command(message, line);
    default:
        target_.deliver(message);
        break;
    }
    return true;
}

bool interpreter::run_input_command(irc_message& message, const std::string& line)
{
    const command_words words(line);
    const std::size_t n = words.count();
    if (n == 0) return true;

    const auto [command, table_word] = input_command_lookup(words.word(1));
    switch (command) {
    // The kind stays unknown_command, for which serialize writes the command word as it was typed.
    case input_commands::none:
        target_.deliver(message);
        break;
    case input_commands::msg: {
        // What the session runs on its own opens the conversation behind.
        const bool by_user = !session_.acting_on_its_own();
        if (n == 2) {
            chat_target* other = session_.get_target(words.word(2), true, !by_user);
            if (other && by_user) other->activate();
        } else if (n >= 3) {
            message.kind = message_kinds::privmsg;
            message.params = {words.word(2)};
            // Taken from the typed line because the parsed text has lost a leading colon: "MSG Ann
            // :) hi" was parsed to ") hi", while rest(3) gives ":) hi".
            message.text = words.rest(3);
            if (chat_target* named = session_.find_target(words.word(2))) {
                named->deliver(message);
                if (by_user) named->activate();
            } else {
                target_.deliver(message);
            }
        }
        break;
    }
    case input_commands::raw: {
        if (n == 1) return false;
        const std::string raw_line = words.rest(2);
        // Parses the same message again from the second word on, so its kind and params become
        // those of the inner line. It does not pass through command_line again: "RAW KICK Ann" is
        // not given the window's channel.
        message.parse(raw_line);
        message.parse_parameters(raw_line, false, false);
        target_.deliver(message);
        break;
    }
    case input_commands::me:
        if (n == 1) break;
        if (!has_usable_name(target_)) {
            show_unusable_name(target_, target_.bare_name());
            break;
        }
        message.kind = message_kinds::privmsg;
        message.params = {target_.bare_name()};
        // The literal is in two pieces because a \x escape takes in every hex digit that follows:
        // written as one, the A and C of ACTION would become part of the character code.
        message.text = "\x01" "ACTION " + words.rest(2) + "\x01";
        target_.deliver(message);
        break;
    case input_commands::ignore:
        // A bare nick is enough: "IGNORE Ann" gives a mask with empty user and host, which match
        // any value in a stored mask.
        if (!message.params.empty())
            target_.core().ignore_user(session_.server().id(), hostmask(message.params.front(), target_.casemapping()));
        break;
    case input_commands::unignore:
        if (!message.params.empty())
            target_.core().unignore_user(session_.server().id(),
                                         hostmask(message.params.front(), target_.casemapping()));
        break;
    case input_commands::version:
    case input_commands::clientinfo:
    case input_commands::time:
    case input_commands::finger:
    case input_commands::source:
    case input_commands::userinfo:
        if (n >= 2) send_ctcp(message, words.word(2), ctcp_request_text(table_word));
        break;
    case input_commands::server:
        session_.change_server(message.params.size() == 1 ? message.params.front() : std::string());
        break;
    case input_commands::ctcp:
        if (n < 3) break;
        // A PING, or a request without arguments, is built by ctcp_request_text, and words typed
        // after PING are left out. Otherwise the arguments are kept with their spacing: "CTCP Ann
        // FOO a  b" sends "FOO a  b" between the \x01 marks.
        if (to_upper(words.word(3)) == "PING" || n == 3)
            send_ctcp(message, words.word(2), ctcp_request_text(words.word(3)));
        else
            send_ctcp(message, words.word(2), "\x01" + words.word(3) + " " + words.rest(4) + "\x01");
        break;
    case input_commands::showpings:
        session_.set_show_pings(true);
        show_notice(message, "Showing server pings.");
        break;
    case input_commands::hidepings:
        session_.set_show_pings(false);
        show_notice(message, "Hiding server pings.");
        break;
    case input_commands::echo:
        if (n >= 2) show_notice(message, words.rest(2));
        break;
    case input_commands::xyzzy:
        show_notice(message, target_.core().random_generator().next(mersenne_twister::raw) % 2 == 0
                                 ? "Nothing happens"
                                 : "D BREAK - CONT repeats, 10:1");
        break;
    default:
        break;
    }
    return true;
}

// Sends a line as one message when it fits, otherwise as several that are each filled as far as
// the protocol line allows.
void interpreter::text_line(const std::string& line)
{
    if (!has_usable_name(target_)) {
        show_unusable_name(target_, target_.bare_name());
        return;
    }
    irc_message message = local_message();
    message.kind = message_kinds::privmsg;
    message.params = {target_.bare_name()};

    // Measured as the line goes on the wire: without a prefix, with " :" before the text.
    irc_message bare = message;
    bare.prefix.clear();
    // The text is still empty, so serialize leaves out the " :" and its 2 bytes are added here.
    // For #chan, "PRIVMSG #chan" with CR LF takes 15 bytes, which makes the overhead 17 and leaves
    // 495 for text.
    const std::size_t overhead = bare.serialize().size() + 2;
    if (overhead + line.size() <= max_line_length) {
        message.text = line;
        target_.deliver(message);
        return;
    }
    // Must come before the subtraction below, which is unsigned and would wrap. It also leaves a
    // room of at least 1, without which the loop could not advance.
    if (overhead >= max_line_length) {
        show_notice(message, no_room_for_text);
        return;
    }

    const std::size_t room = max_line_length - overhead;
    const bool utf8 = target_.core().is_utf8_target(target_);
    for (std::size_t start = 0; start < line.size();) {
        // Delivering the piece before may have closed the target or retired the session; the
        // remaining pieces are then dropped.
        if (target_.closing() || session_.retired()) return;
        std::size_t length = std::min(room, line.size() - start);
        if (utf8) {
            // Back off to the start of the sequence the cut would split, unless the
            // sequence alone is longer than the room.
            const std::size_t whole = utf8_prefix(std::string_view(line).substr(start), length).size();
            // With a room of 495 and a three-byte character at offsets 494 to 496, the piece ends
            // after 494 bytes and the next one begins with that character. A length of 0 is not
            // taken over, as start would then stand still and the loop never end.
            if (whole > 0) length = whole;
        }
        irc_message piece = message;
        piece.text = line.substr(start, length);
        target_.deliver(piece);
        start += length;
    }
}

}  // namespace

// Whether the input is commands or text is decided once, by its first character or the window's
// type, and holds for all its lines: after "/me waves" a second line "hello" runs as a command
// too, while "hello" followed by "/quit" is sent as two lines of text. A literal input skips the
// slash test, but in a server window it still runs as commands.
void chat_target::process_input(const std::string& text, bool literal)
{
    const auto scope = busy();
    if (text.empty() || closing_ || session_->retired()) return;

    const bool slash = !literal && text.front() == '/';
    const bool command = slash || type_ == target_type::server;
    std::vector<std::string> lines;
    tokenize(slash ? text.substr(1) : text, "\r\n", lines, 0, true, false);

    interpreter run(*this);
    for (const std::string& line : lines) {
        // A line may quit the session or remove this target: what follows it is dropped.
        if (closing_ || session_->retired()) return;
        if (!command)
            run.text_line(line);
        else if (!run.command_line(line))
            return;
    }
}

// Gives the input as it may be shown, with passwords replaced line by line. Commands are told from
// text as process_input does for input that is not literal, so the two tests must change together.
// Lines keep their slash, which hide_password accepts, and are joined by a plain newline whatever
// line breaks were typed.
std::string chat_target::hidden_input(const std::string& text) const
{
    const bool command = text.starts_with('/') || type_ == target_type::server;
    std::vector<std::string> lines;
    tokenize(text, "\r\n", lines, 0, true, false);
    std::string shown;
    for (const std::string& line : lines) {
        if (!shown.empty()) shown += '\n';
        shown += command ? hide_password(line) : hide_password_to(name_, line);
    }
    return shown;
}
