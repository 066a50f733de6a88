/*
 * Collects the channels named by numeric 322 replies and tells the observers about each one it
 * keeps. A 323 reply just marks the answer as ended: the old entries stay readable until the next
 * 322 empties the list and starts anew.
 */
#include "irc/channel_list.h"

#include <climits>

#include "foundation/text_conversion.h"
#include "irc/irc_message.h"
#include "irc/session.h"

channel_list::channel_list(::session& owner) : session_(&owner)
{
    session_->add_observer(this);
}

channel_list::~channel_list()
{
    session_->remove_observer(this);
}

void channel_list::notify_observer(channel_list_observer* o, int event, std::uintptr_t first, std::uintptr_t)
{
    switch (event) {
    case entry_added_event: o->entry_added(*this, *reinterpret_cast<const channel_list_entry*>(first)); break;
    case cleared_event: o->cleared(*this); break;
    default: break;
    }
}

void channel_list::message_received(session&, irc_message& message)
{
    if (message.kind == numeric_kind(323)) {
        list_ended_ = true;
        return;
    }
    if (message.kind != numeric_kind(322)) return;

    if (list_ended_) {
        list_ended_ = false;
        full_ = false;
        entries_.clear();
        notify_observers(cleared_event);
    }
    if (message.params.size() < 2 || message.params[0].size() > max_channel_bytes) return;
    if (entries_.size() >= max_entries) {
        full_ = true;
        return;
    }

    channel_list_entry& entry = entries_.emplace_back();
    entry.channel = message.params[0];
    const long users = string_to_long(message.params[1], 10);
    // long may be wider than 32 bits: a count of 3000000000 is then stored as 2147483647 instead
    // of wrapping.
    entry.users = users > INT32_MAX ? INT32_MAX : users < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(users);
    entry.topic = utf8_prefix(message.text, max_topic_bytes);
    // The address can be handed out because a deque does not move its earlier elements when it
    // grows at the end.
    notify_observers(entry_added_event, reinterpret_cast<std::uintptr_t>(&entry));
}
