#pragma once
// The result of the last LIST request of one session: one entry per RPL_LIST
// reply, collected from the session's received lines. The channel list dialog
// reads the entries and follows the list's two notifications.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "foundation/observable.h"
#include "irc/session_observer.h"

class channel_list;
class session;

struct channel_list_entry {
    std::string channel;
    std::int32_t users = 0;
    std::string topic;
};

class channel_list_observer {
public:
    // The entry stays valid until the list is cleared or destroyed.
    virtual void entry_added(channel_list&, const channel_list_entry&) {}
    // A new answer begins: the entries are gone.
    virtual void cleared(channel_list&) {}

protected:
    ~channel_list_observer() = default;
};

// A server may send any number of entries of any length: the list keeps a
// bounded part of an answer, so its memory stays bounded too.
class channel_list final : public observable<channel_list_observer>, public session_observer {
public:
    enum event : int { entry_added_event = 0, cleared_event = 1 };

    // Entries kept of one answer; the others are dropped, and full() says so.
    static constexpr std::size_t max_entries = 50'000;
    // A longer channel name drops its entry: a shortened one would name another channel.
    static constexpr std::size_t max_channel_bytes = 200;
    // A longer topic is cut, between two characters.
    static constexpr std::size_t max_topic_bytes = 400;

    explicit channel_list(::session& owner);
    channel_list(const channel_list&) = delete;
    channel_list& operator=(const channel_list&) = delete;
    ~channel_list();

    void notify_observer(channel_list_observer* o, int event, std::uintptr_t first, std::uintptr_t second) override;
    void message_received(session&, irc_message& message) override;

    const std::deque<channel_list_entry>& entries() const { return entries_; }
    // The last answer has ended; the next RPL_LIST starts a new one.
    bool list_ended() const { return list_ended_; }
    // The answer has brought more entries than the list keeps.
    bool full() const { return full_; }

private:
    ::session* session_;
    std::deque<channel_list_entry> entries_;
    bool list_ended_ = true;
    bool full_ = false;
};
