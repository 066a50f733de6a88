#pragma once
// The result of the last LIST request of one session: one entry per RPL_LIST
// reply, collected from the session's received lines. The channel list dialog
// reads the entries and follows the list's two notifications.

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

class channel_list final : public observable<channel_list_observer>, public session_observer {
public:
    enum event : int { entry_added_event = 0, cleared_event = 1 };

    explicit channel_list(::session& owner);
    channel_list(const channel_list&) = delete;
    channel_list& operator=(const channel_list&) = delete;
    ~channel_list();

    void notify_observer(channel_list_observer* o, int event, std::uintptr_t first, std::uintptr_t second) override;
    void message_received(session&, irc_message& message) override;

    const std::deque<channel_list_entry>& entries() const { return entries_; }
    // The last answer has ended; the next RPL_LIST starts a new one.
    bool list_ended() const { return list_ended_; }

private:
    ::session* session_;
    std::deque<channel_list_entry> entries_;
    bool list_ended_ = true;
};
