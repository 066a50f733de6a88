#pragma once
// A channel the session has joined. Besides the history of every chat target it
// keeps the channel's state as the server reports it: the members with their
// status, the topic, the mode string, the creation time, and the caption built
// from them. Member changes are told through a subject of their own.

#include <cstdint>
#include <memory_resource>
#include <set>
#include <string>
#include <unordered_map>

#include "foundation/observable.h"
#include "irc/channel_member.h"
#include "irc/chat_target.h"

class channel;

// Ordered by status first; lookups by nick go through an index beside it. A
// position stays valid until its element is erased. The elements come from the
// session's pool of member memory.
using member_set = std::pmr::multiset<channel_member>;
using member_position = member_set::const_iterator;

class channel_member_observer {
public:
    // After the member was inserted.
    virtual void member_added(channel&, member_position) {}
    // The changed copy is in the set at current; the previous element is still at
    // previous and is erased after the call.
    virtual void member_changed(channel&, member_position /*previous*/, member_position /*current*/) {}
    // Before the member is erased.
    virtual void member_removed(channel&, member_position) {}

protected:
    ~channel_member_observer() = default;
};

class channel final : public chat_target {
public:
    // incoming: opened for a join the user did not ask for.
    channel(client_core_services& core, ::session& owner, const std::string& name, bool incoming = false);
    ~channel() override;

    // The caption: the title once a topic or the modes are known, else the name.
    const std::string& name() const override;
    // Replies that only describe the channel (modes, creation time, names) change
    // its state without entering the history.
    void deliver(irc_message& message) override;
    // Leaves the channel (PART, when connected) and removes the target.
    void close() override;
    bool has_member(const std::string& text) const override;
    hostmask& member(const std::string& text) override;
    const hostmask& member(const std::string& text) const override;
    hostmask* find_member_address(const std::string& nick) override;
    const hostmask* find_member_address(const std::string& nick) const override;
    void handle_message(irc_message& message) override;

    // The first member whose nick is the nick of text (a nick or nick!user@host);
    // the end position when there is none.
    member_position find_member(const std::string& text) const;
    // The member whose nick folds to key (fold_name under the session's mapping):
    // one fold serves a line that looks in several channels.
    bool has_member_key(const std::string& key) const;
    // How many times any channel was asked for a member by nick in this process:
    // what routing a line costs, counted rather than timed.
    static std::uint64_t member_lookups();
    bool own_is_op() const;
    void update_title();
    // The session's case mapping or status prefixes changed: the members are
    // ordered and found anew, each told removed and added again.
    void reorder_members();
    // The channel leaves its session: the session no longer finds it by its members.
    void leave_session_index();

    // Observers subscribe here in addition to the target. When the target is
    // closing, the member subject is gone with it: leave it alone then.
    observable<channel_member_observer>& member_subject() { return member_subject_; }
    const member_set& members() const { return members_; }
    const std::string& topic() const { return topic_; }
    const std::string& title() const { return title_; }
    const std::string& modes() const { return modes_; }
    std::int32_t creation_time() const { return creation_time_; }
    bool names_complete() const { return names_complete_; }
    // A request for the channel modes is on its way and unanswered.
    bool modes_requested() const { return modes_requested_; }

private:
    class member_events final : public observable<channel_member_observer> {
    public:
        explicit member_events(channel& owner) : owner_(owner) {}
        void notify_observer(channel_member_observer* o, int event, std::uintptr_t first,
                             std::uintptr_t second) override;

    private:
        channel& owner_;
    };

    enum member_event : int { member_added_event = 0, member_changed_event, member_removed_event };

    std::string member_key(std::string_view nick) const;
    void index_member(member_position position);
    void unindex_member(member_position position);
    // Every member out of the indexes, by the keys it was filed under.
    void forget_index();
    void add_member(const channel_member& member);
    void remove_member(member_position position);
    // Inserts the changed copy, tells, then erases the old element.
    void replace_member(member_position previous, const channel_member& changed);
    void change_modes(const irc_message& message);
    void take_names(const irc_message& message);
    void request_modes();
    bool is_own_nick(const std::string& nick) const;

    member_events member_subject_;
    std::string topic_;
    std::string title_;
    std::string modes_;
    std::int32_t creation_time_ = 0;
    member_set members_;
    // The members by their nick folded under the session's case mapping; the
    // session keeps the same keys for the channels of each nick.
    std::pmr::unordered_multimap<std::string, member_position> by_nick_;
    bool in_session_index_ = true;
    bool names_complete_ = true;
    bool modes_requested_ = false;
};
