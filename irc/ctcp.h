#pragma once
// CTCP requests that arrive in a PRIVMSG: which of them the client answers, with
// what, and how often.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "foundation/folded_names.h"
#include "foundation/irc_string.h"

// The values of the VERSION answer ("%CN%", "%CV%" and "%CE%"); the application
// sets them at start-up from its version block and the operating system's name.
extern std::string client_name;
extern std::string client_version;
extern std::string client_environment;

enum class ctcp_request {
    none,     // no CTCP request: text (an ACTION among it)
    silent,   // a request the client shows but does not answer
    version,
    clientinfo,
    ping,     // with an argument; without one it is silent
    time,
};

// What a PRIVMSG text asks for, by its upper-cased bytes.
ctcp_request classify_ctcp_request(const std::string& text);

// The NOTICE text that answers a request of one of the answered kinds; it holds
// no CR, LF or NUL and ends with its closing byte 1.
std::string ctcp_answer_text(ctcp_request request, const std::string& request_text);

// A request the user sends: "\x01PING <seconds since 1970>\x01" for the word
// PING in any letter case, "\x01<word>\x01" for any other word.
std::string ctcp_request_text(const std::string& word);

// Automatic answers are rationed, so that a flood of requests makes the client
// neither flood its own server nor grow its send queue without bound: one answer
// per sender within sender_interval, no more than max_per_window answers to
// anybody within window, and none while max_queued answers still wait to be sent.
class ctcp_reply_limiter {
public:
    static constexpr std::uint32_t sender_interval = 5000;  // milliseconds
    static constexpr std::uint32_t window = 5000;           // milliseconds
    static constexpr std::size_t max_per_window = 5;
    static constexpr std::size_t max_queued = 3;
    // Senders remembered before the stale ones are forgotten.
    static constexpr std::size_t remembered_senders = 64;

    // Whether an answer to the sender (a nick, told apart from others under the
    // session's case mapping) may go out now; when it may, it is counted. now is a
    // millisecond clock that may wrap.
    bool admit(const std::string& sender, std::uint32_t now, std::size_t queued_answers);
    void set_casemapping(casemapping cm) { last_answer_.set_casemapping(cm); }

private:
    folded_names<std::uint32_t> last_answer_;
    std::deque<std::uint32_t> recent_;
};
