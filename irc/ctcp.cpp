/*
 * Recognises CTCP requests in message text, builds the replies and limits how often they go out.
 * The kind that classification finds selects the reply text, and a PING reply also needs the
 * original request, whose letter case it keeps. The limiter holds the times of recent answers to
 * anybody and the last one per sender; an admitted answer enters both records, a refused one
 * neither.
 */
#include "irc/ctcp.h"

#include <ctime>
#include <string_view>

#include "foundation/text_conversion.h"

std::string client_name;
std::string client_version;
std::string client_environment;

namespace {

void replace_first(std::string& text, std::string_view placeholder, const std::string& value)
{
    const std::size_t at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), value);
}

std::string local_time_text()
{
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    if (!local) return {};
    std::string text = std::asctime(local);
    // asctime ends its text with a newline, which would cut the IRC line short.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace

ctcp_request classify_ctcp_request(const std::string& text)
{
    // Every request begins with byte 1; ordinary text is not upper-cased for nothing.
    if (text.empty() || text.front() != '\x01') return ctcp_request::none;
    const std::string upper = to_upper(text);
    const std::string_view t = upper;
    if (t == "\x01VERSION\x01") return ctcp_request::version;
    // The literal is split because \x takes every hex digit after it, so the F of FINGER would
    // join the escape.
    if (t == "\x01" "FINGER\x01" || t == "\x01SOURCE\x01" || t == "\x01USERINFO\x01") return ctcp_request::silent;
    if (t == "\x01" "CLIENTINFO\x01") return ctcp_request::clientinfo;
    if (t.starts_with("\x01PING ")) return ctcp_request::ping;
    if (t.starts_with("\x01" "ERRMSG ")) return ctcp_request::silent;
    if (t == "\x01TIME\x01") return ctcp_request::time;
    if (t.starts_with("\x01" "DCC")) return ctcp_request::silent;
    // Catches the other framed requests, among them a PING without an argument; a bare pair of
    // bytes 1 is too short and stays text.
    const bool framed = t.size() >= 3 && t.front() == '\x01' && t[1] != ' ' && t.back() == '\x01';
    if (framed && !t.starts_with("\x01" "ACTION ")) return ctcp_request::silent;
    return ctcp_request::none;
}

std::string ctcp_answer_text(ctcp_request request, const std::string& request_text)
{
    switch (request) {
    case ctcp_request::version: {
        std::string text = "\x01VERSION %CN%:%CV%:%CE%\x01";
        replace_first(text, "%CN%", client_name);
        replace_first(text, "%CV%", client_version);
        replace_first(text, "%CE%", client_environment);
        return text;
    }
    case ctcp_request::clientinfo:
        return "\x01" "CLIENTINFO VERSION TIME PING CLIENTINFO\x01";
    case ctcp_request::ping: {
        // The echo ends where the line would be cut on the wire, and is framed again.
        std::string text = request_text.substr(0, request_text.find_first_of(std::string_view("\r\n\0", 3)));
        while (text.size() > 1 && text.back() == '\x01') text.pop_back();
        return text + '\x01';
    }
    case ctcp_request::time:
        return "\x01TIME " + local_time_text() + "\x01";
    // The kinds none and silent have no answer and give an empty text.
    default:
        return {};
    }
}

std::string ctcp_request_text(const std::string& word)
{
    if (to_upper(word) == "PING")
        return "\x01PING " + std::to_string(static_cast<long long>(std::time(nullptr))) + "\x01";
    return "\x01" + word + "\x01";
}

bool ctcp_reply_limiter::admit(const std::string& sender, std::uint32_t now, std::size_t queued_answers)
{
    if (queued_answers >= max_queued) return false;
    while (!recent_.empty() && now - recent_.front() >= window) recent_.pop_front();
    if (recent_.size() >= max_per_window) return false;

    const std::uint32_t* known = last_answer_.find(sender);
    // Unsigned subtraction survives a wrap: an answer at 4294967000 and now at 1000 are 1296 ms
    // apart, so the sender is refused.
    if (known && now - *known < sender_interval) return false;
    if (last_answer_.size() >= remembered_senders)
        last_answer_.erase_if([now](std::uint32_t at) { return now - at >= sender_interval; });

    // Recorded only on admission, so refused requests do not prolong a sender's wait.
    last_answer_[sender] = now;
    recent_.push_back(now);
    return true;
}
