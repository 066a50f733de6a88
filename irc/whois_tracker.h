#pragma once
// Answers a WHOIS in the window that asked: remembers which target asked about
// which nick, holds the server's WHOIS replies for that nick back until the end
// of the WHOIS, and then hands them, in order of arrival, to every target that asked.

#include <list>
#include <string>

#include "irc/irc_message.h"
#include "irc/session_observer.h"

class chat_target;
class session;

class whois_tracker final : public session_observer {
public:
    // Replies held back at most, in number and in bytes; a server that
    // sends more before the end gets them shown in the server window instead.
    static constexpr std::size_t max_held_replies = 100;
    static constexpr std::size_t max_held_bytes = 64 * 1024;

    struct request_entry {
        std::string nick;
        chat_target* requester;
    };

    explicit whois_tracker(::session& owner);
    whois_tracker(const whois_tracker&) = delete;
    whois_tracker& operator=(const whois_tracker&) = delete;
    virtual ~whois_tracker();

    // A reply about a user that is held back until the end of its WHOIS.
    static bool is_user_reply(message_kind kind);
    // Every reply the tracker is offered: the user replies, the end and the no-such-nick error.
    static bool is_tracked_reply(message_kind kind);

    // Remembers the request and sends WHOIS through the requester.
    void request(const std::string& nick, chat_target& requester);
    // Whether the tracker took the received reply; the session shows it otherwise.
    bool take_reply(irc_message& message);

    // session_observer: removed targets drop their requests; requests follow nick changes.
    void target_removed(chat_target& target) override;
    void message_received(session&, irc_message& message) override;

    const std::list<request_entry>& requests() const { return requests_; }
    const std::list<irc_message>& replies() const { return replies_; }

private:
    bool same_nick(const std::string& a, const std::string& b) const;
    bool is_pending(const std::string& nick) const;
    void complete(const irc_message& end);
    void fail(const irc_message& error);
    void release_held();

    ::session* session_;
    std::list<request_entry> requests_;
    std::list<irc_message> replies_;
    std::size_t held_bytes_ = 0;
};
