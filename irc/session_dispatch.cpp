// Session: the received byte stream cut into lines and dispatched by kind,
// ISUPPORT, and finding, creating, re-keying and removing the targets. What each
// kind does to the conversations is in session_routing.cpp.

#include "irc/session.h"

#include <algorithm>
#include <utility>

#include "foundation/ci_string.h"
#include "foundation/lib/tokenizer.h"
#include "foundation/observable.h"
#include "irc/session_manager.h"

namespace {

// Whether the session acts on its own, for one registration's reactions.
class acting_scope {
public:
    // The flag's former value comes back when the scope ends, on early returns too, and nested
    // scopes unwind in order. Copying is ruled out because a copy would restore the flag a second
    // time.
    acting_scope(bool& flag, bool value) : flag_(flag), before_(std::exchange(flag, value)) {}
    acting_scope(const acting_scope&) = delete;
    acting_scope& operator=(const acting_scope&) = delete;
    ~acting_scope() { flag_ = before_; }

private:
    // A reference, so the flag's owner must still exist when the scope ends.
    bool& flag_;
    bool before_;
};

// Refusals matter to the nick search only until the welcome; later ones are merely shown, since
// nickname_refused returns at once when registered.
bool is_nickname_refusal(message_kind kind)
{
    switch (kind) {
    case numeric_kind(431):
    case numeric_kind(432):
    case numeric_kind(433):
    case numeric_kind(436):
    case numeric_kind(437):
    case numeric_kind(484):
        return true;
    default:
        return false;
    }
}

// Replies that the channel list and the channel-properties model read from
// message_received; they show nowhere.
bool is_collected_elsewhere(message_kind kind)
{
    switch (kind) {
    case numeric_kind(321):
    case numeric_kind(322):
    case numeric_kind(323):
    case numeric_kind(346):
    case numeric_kind(347):
    case numeric_kind(348):
    case numeric_kind(349):
    case numeric_kind(367):
    case numeric_kind(368):
        return true;
    default:
        return false;
    }
}

ci_string as_ci(const std::string& text)
{
    return ci_string(text.data(), text.size());
}

}  // namespace

// Receiving.

bool session::still_reading(const connection* c) const
{
    // The pointer comparison drops bytes from a connection that the session has already let go or
    // replaced. After a sent QUIT, reading goes on only if reading_after_goodbye_ allows it.
    return !retired_ && (!quit_sent_ || reading_after_goodbye_) && connection_ == c;
}

// Bytes arrive in arbitrary pieces, so an unfinished line waits in receive_buffer_ for the next
// call. Observers and handlers run in the middle of the loop and may end the connection or retire
// the session, which is why still_reading is asked again around each of them.
void session::received(connection* c, buffer* data)
{
    if (!c || !data || !still_reading(c)) return;
    const auto scope = busy();
    // With the welcome overdue the link is closed before these bytes reach the buffer, so none of
    // them are parsed.
    if (welcome_overdue()) {
        close_dead_link();
        return;
    }
    restart();
    // Any bytes count as a sign of life, even half a line or the rest of a discarded one.
    ping_pending_ = false;

    receive_buffer_.append(data->data(), data->size());
    if (discarding_line_) {
        // The rest of a line that was too long is dropped up to its line end.
        const std::size_t end = receive_buffer_.find("\r\n");
        if (end == std::string::npos) {
            keep_only_trailing_cr();
            return;
        }
        // The line end goes too: with "tail\r\nPING :x\r\n", end is 4, six characters are erased
        // and "PING :x\r\n" remains to be read.
        receive_buffer_.erase(0, end + 2);
        discarding_line_ = false;
    }

    // The lines are read in place, and what they took is erased once at the end.
    // One record takes line after line: given a fresh record's fields by
    // assignment, its strings keep their storage from the line before.
    irc_message message(0, message_origin::received);
    // begin marks the first character not yet taken. For "AB\r\nCD\r\nE" it goes 0, 4, 8; the
    // search from 8 finds nothing, and the erase after the loop leaves "E".
    std::size_t begin = 0;
    for (std::size_t end = receive_buffer_.find("\r\n"); end != std::string::npos;
         end = receive_buffer_.find("\r\n", begin)) {
        // The view points into receive_buffer_, so it must not be used after parse_line: a handler
        // that loses the connection empties the buffer under it.
        const std::string_view line(receive_buffer_.data() + begin, end - begin);
        begin = end + 2;

        const irc_message fresh(static_cast<std::uint32_t>(next_message_id()), message_origin::received);
        message = fresh;
        message.parse_line(line);
        // Judged before observers see the message, which they receive as a pointer to this very
        // record. An ignored line is still announced; only dispatch holds it back, while
        // line_ignored_ stays set for both steps.
        const bool ignored = is_from_ignored_sender(message);
        line_ignored_ = ignored;
        announce(message_received_event, observer_word(&message));
        const bool reading = still_reading(c);
        if (reading) dispatch(message, ignored);
        line_ignored_ = false;
        // begin is already past the current line, so when reading stops with the same connection
        // in place, the handled lines are erased and cannot be taken twice.
        if (!reading || !still_reading(c)) {
            // A lost connection has emptied the buffer already.
            if (connection_ == c) receive_buffer_.erase(0, begin);
            return;
        }
    }
    receive_buffer_.erase(0, begin);

    // What is left here holds no complete line. At the limit it is dropped, and discarding_line_
    // makes later calls skip the remainder until a line end comes, so the tail is not parsed as a
    // line of its own.
    if (receive_buffer_.size() >= max_pending_input) {
        keep_only_trailing_cr();
        discarding_line_ = true;
        show_status(overlong_input_text);
    }
}

void session::keep_only_trailing_cr()
{
    // A CR at the end may begin the line end that the next bytes complete.
    const bool cr_last = !receive_buffer_.empty() && receive_buffer_.back() == '\r';
    // "abc\r" becomes "\r" and "abc" becomes empty. Without the kept CR, a "\n" arriving next
    // would not be recognised as a line end, and the following line would be discarded as well.
    receive_buffer_.assign(cr_last ? "\r" : "");
}

bool session::is_from_ignored_sender(const irc_message& message) const
{
    // Only messages and notices can be ignored. Joins, nick changes and quits of an ignored sender
    // still reach their handlers.
    if (message.kind != message_kinds::privmsg && message.kind != message_kinds::notice) return false;
    return core_->is_ignored(casemapping_, server_.id(), hostmask(message.prefix, casemapping_));
}

// The three groups tested first return before the switch, so a kind in one of them never reaches
// its cases. Handlers may alter the message, as answer_ping does.
void session::dispatch(irc_message& message, bool ignored)
{
    const message_kind kind = message.kind;
    if (is_nickname_refusal(kind)) {
        // The refusal is shown before the next nick is tried, because nickname_refused may retire
        // the session.
        deliver_to_server_target(message);
        nickname_refused();
        return;
    }
    if (is_collected_elsewhere(kind)) return;
    if (whois_tracker::is_tracked_reply(kind)) {
        // A reply that the tracker does not take is shown with the server's other text instead of
        // being lost.
        if (!whois_->take_reply(message)) deliver_to_server_target(message);
        return;
    }

    switch (kind) {
    case message_kinds::privmsg:
        if (!ignored) on_privmsg(message);
        break;
    case message_kinds::notice:
        if (!ignored) on_notice(message);
        break;
    case message_kinds::nick:
        on_nick(message);
        break;
    case message_kinds::quit:
        on_quit(message);
        break;
    case message_kinds::join:
        on_join(message);
        break;
    case message_kinds::part:
        on_part(message);
        break;
    case message_kinds::kick:
        on_kick(message);
        break;
    case message_kinds::mode:
        on_mode(message);
        break;
    case message_kinds::topic:
    case numeric_kind(332):
    case numeric_kind(333):
        if (!message.params.empty()) {
            // A topic goes only to a target that is already open; none is created for it.
            if (chat_target* target = find_target(message.params.front())) target->deliver(message);
        }
        break;
    case numeric_kind(324):
    case numeric_kind(329):
        // The channel check matters because find_target would otherwise look the name up among the
        // queries.
        if (!message.params.empty() && is_channel_name(message.params.front())) {
            if (chat_target* target = find_target(message.params.front())) target->deliver(message);
        }
        break;
    case numeric_kind(353):
    case numeric_kind(366):
        on_names(message);
        break;
    case message_kinds::ping:
        // Shown before the answer, since answer_ping turns this same message into the PONG.
        if (show_pings_) deliver_to_server_target(message);
        answer_ping(message);
        break;
    case message_kinds::pong:
        if (show_pings_) deliver_to_server_target(message);
        break;
    case numeric_kind(1):
    case numeric_kind(383):
        welcome(message);
        break;
    case numeric_kind(5):
        apply_isupport(message);
        break;
    default:
        deliver_to_server_target(message);
        break;
    }
}

void session::deliver_to_server_target(irc_message& message)
{
    // Even with creation requested there may be no target: a session that is retired, being
    // destroyed or past its QUIT makes none, and the message is then dropped.
    if (::server_target* target = get_server_target(true)) target->deliver(message);
}

// The first welcome of a registration brings the targets online and rejoins the channels. A
// further one, arriving while registered_ is set, only updates the nick and is shown.
void session::welcome(irc_message& message)
{
    // A welcome that names nobody (no target, or only its text) leaves the nick alone.
    const std::string& welcomed = message.reply_target;
    if (!welcomed.empty() && !welcomed.starts_with(':')) take_own_nick(std::string(hostmask_nick(welcomed)));
    if (!registered_) {
        // Clearing the list means that the next registration starts again from all the alternate
        // nicks.
        pending_nicks_.clear();
        registered_ = true;
        welcomed_at_ = list().now();
        // Registration answered: the reconnection, if any, is over.
        rotation_.clear();
        // JOINs for held channels still queued from an earlier welcome are replaced
        // by this one's rejoin, not repeated; what this welcome's observers send
        // (connection scripts) stays.
        std::erase_if(send_queue_, [this](const irc_message& queued) {
            return queued.kind == message_kinds::join && !queued.params.empty() &&
                   channels_.contains(make_irc_string(queued.params.front()));
        });
        if (::server_target* target = get_server_target(true)) target->set_online(true);

        for (chat_target* q : snapshot(false, false, true)) {
            // The snapshot holds plain pointers, and delivering to one query may remove another.
            // Hence the check here, and again after set_online.
            if (!holds(q)) continue;
            irc_message notice(static_cast<std::uint32_t>(next_message_id()), message_origin::received);
            notice.text = manager_->reconnected_text(server_);
            q->set_online(true);
            if (holds(q)) q->deliver(notice);
        }
        if (retired_) return;
        // After a reconnection of its own the user may be typing anywhere: what
        // the scripts, auto-join and the rejoins open stays behind.
        const acting_scope acting(acting_on_its_own_, automatic_attempt_);
        // The acting scope lasts to the end of this block, so it covers the rejoins as well as the
        // observers. The final delivery to the server target falls outside it.
        announce(registered_event, observer_word(this));
        if (retired_) return;

        // Taken after registered_event, so the rejoin follows whatever channels its observers have
        // added or removed.
        for (chat_target* c : snapshot(false, true, false)) {
            if (!holds(c)) continue;
            irc_message join(static_cast<std::uint32_t>(next_message_id()), message_origin::local);
            join.kind = message_kinds::join;
            join.params.push_back(c->bare_name());
            send(join);
            if (retired_) return;
        }
    }
    deliver_to_server_target(message);
}

// With nick "ann" and alternates "ann", "ann_" and "ann2", the first refusal tries "ann_", the
// second "ann2", and the third goes to the manager.
void session::nickname_refused()
{
    if (registered_ || retired_) return;
    // An empty pending_nicks_ means that the search has not begun. Once begun it holds one list,
    // which may itself be empty, so a used-up search does not start over.
    if (pending_nicks_.empty()) {
        std::vector<std::string> untried = identity_.alternate_nicks;
        const auto current = std::find(untried.begin(), untried.end(), nick_);
        if (current != untried.end()) untried.erase(current);
        pending_nicks_.push_back(untried);
    }
    std::vector<std::string>& untried = pending_nicks_.front();
    while (!untried.empty()) {
        const std::string next = untried.front();
        // Removed before it is tried, so a refusal of this nick moves on to the next. A nick that
        // set_nick turns down is skipped in the same loop.
        untried.erase(untried.begin());
        if (set_nick(next, true) || retired_) return;
    }
    manager_->nickname_rejected(*this);
}

// The received message is reused as the reply. The prefix is cleared because it names the sender
// of the PING, and two parameters trade places: "a b" is answered with "b a". A reply that does
// not fit one line is not sent.
void session::answer_ping(irc_message& message)
{
    message.kind = message_kinds::pong;
    message.origin = message_origin::local;
    message.prefix.clear();
    if (message.params.size() == 2) std::swap(message.params[0], message.params[1]);
    if (message.fits_one_line()) send(message);
}

void session::apply_isupport(irc_message& message)
{
    for (const std::string& parameter : message.params) {
        std::vector<std::string> words;
        tokenize(parameter, "=", words, 2, true, false);
        // Parameters that do not split into a key and a value, such as our own nick at the front,
        // are skipped.
        if (words.size() != 2) continue;
        const ci_string key = as_ci(words[0]);
        if (key == "CASEMAPPING") {
            const ci_string value = as_ci(words[1]);
            // An unknown mapping name matches none of these and leaves the current mapping in
            // force.
            if (value == "ascii") change_casemapping(casemapping_ascii);
            else if (value == "rfc1459") change_casemapping(casemapping_rfc1459);
            else if (value == "strict-rfc1459") change_casemapping(casemapping_strict_rfc1459);
        } else if (key == "PREFIX") {
            // "(ov)@+" gives modes "ov" and symbols "@+", paired by position and highest rank
            // first. A value that does not split in two leaves both empty, which clears the
            // prefixes.
            std::string modes, symbols;
            std::vector<std::string> parts;
            tokenize(words[1], "()", parts, 2, true, false);
            if (parts.size() == 2) {
                modes = parts[0];
                symbols = parts[1];
            }
            // Servers may repeat the same value; the members are reordered only when something
            // changed.
            if (modes != prefix_modes_ || symbols != prefix_symbols_) {
                prefix_modes_ = std::move(modes);
                prefix_symbols_ = std::move(symbols);
                // Members are ranked by the prefixes: every channel orders its members anew.
                reorder_channel_members();
            }
        } else if (key == "CHANTYPES") {
            channel_types_ = words[1];
        }
        // Applying a parameter can discard targets and so run observers, which may retire the
        // session.
        if (retired_) return;
    }
    deliver_to_server_target(message);
}

void session::change_casemapping(::casemapping cm)
{
    if (cm == casemapping_) return;
    // Set before anything is refiled, because rekey can announce removals and lookups made by
    // those observers build their hostmasks with this mapping.
    casemapping_ = cm;
    // Everything kept by a folded name is filed anew: the targets here, the
    // members (in their channel and in the index of who is where) as each
    // channel orders them anew.
    asked_parts_.set_casemapping(cm);
    ctcp_limiter_.set_casemapping(cm);
    // Both maps are refiled before the members are reordered, so channels dropped as duplicates
    // are no longer in the snapshot.
    rekey(channels_, cm);
    rekey(queries_, cm);
    reorder_channel_members();
}

void session::reorder_channel_members()
{
    // The cast below is sound because this snapshot takes channels only.
    for (chat_target* target : snapshot(false, true, false)) {
        if (retired_) return;
        if (holds(target)) static_cast<channel*>(target)->reorder_members();
    }
}

template <typename Target>
void session::rekey(target_map<Target>& targets, ::casemapping cm)
{
    // Names equal under the new mapping now collide: the first keeps its place and
    // the others leave like any removed target, once the map is whole again.
    target_map<Target> rekeyed;
    std::vector<std::unique_ptr<chat_target>> duplicates;
    while (!targets.empty()) {
        // Moving whole nodes keeps each target at its address, so pointers to it stay valid, and
        // lets the key change while it is in no map.
        auto node = targets.extract(targets.begin());
        node.key().set_casemapping(cm);
        auto result = rekeyed.insert(std::move(node));
        // A refused insertion hands the node back in the result. For example, "#a[" and "#a{" are
        // two channels under ascii but one under rfc1459, and the one met first in the old map
        // stays.
        if (!result.inserted) duplicates.push_back(std::move(result.node.mapped()));
    }
    targets.swap(rekeyed);
    for (auto& duplicate : duplicates) discard(std::move(duplicate));
}

// PREFIX.

bool session::is_prefix_symbol(char symbol) const
{
    return prefix_symbols_.find(symbol) != std::string::npos;
}

bool session::has_prefix_mode(char letter) const
{
    return prefix_modes_.find(letter) != std::string::npos;
}

char session::prefix_mode(char symbol) const
{
    // With modes "ov" and symbols "@+", '+' is found at 1 and gives 'v'. An unknown symbol yields
    // npos, which fails the size test and gives '\0', as does a symbol with no mode at its
    // position.
    const std::size_t at = prefix_symbols_.find(symbol);
    return at < prefix_modes_.size() ? prefix_modes_[at] : '\0';
}

// The rank is the position in prefix_modes_ of the best mode held, so a lower number ranks higher.
// With "ov", the letters "vo" give 0, "v" gives 1, and no known letter gives -1.
int session::mode_rank(const std::string& letters) const
{
    const std::size_t at = prefix_modes_.find_first_of(letters);
    return letters.empty() || at == std::string::npos ? -1 : static_cast<int>(at);
}

char session::prefix_symbol(const std::string& letters) const
{
    const int rank = mode_rank(letters);
    // Modes and symbols come from the server and may differ in length, so a rank without a symbol
    // gives '?', as does having no rank.
    return rank >= 0 && static_cast<std::size_t>(rank) < prefix_symbols_.size()
               ? prefix_symbols_[static_cast<std::size_t>(rank)]
               : '?';
}

// Targets.

chat_target* session::find_target(const std::string& name)
{
    if (name.empty()) return nullptr;
    if (is_channel_name(name)) {
        const auto found = channels_.find(make_irc_string(name));
        return found != channels_.end() ? found->second.get() : nullptr;
    }
    return find_query(name);
}

chat_target* session::find_query(const std::string& who)
{
    // The name may be a full nick!user@host; queries are filed by the nick part alone.
    return find_query_of(hostmask(who, casemapping_));
}

chat_target* session::find_query_of(const hostmask& partner)
{
    if (partner.nick.empty()) return nullptr;
    const auto found = queries_.find(make_irc_string(partner.nick));
    return found != queries_.end() ? found->second.get() : nullptr;
}

// An existing query is returned even after the QUIT; only making a new one is refused. Callers
// must expect null.
chat_target* session::get_query(const hostmask& partner, bool incoming)
{
    if (chat_target* found = find_query_of(partner)) return found;
    if (partner.nick.empty() || retired_ || destroying_ || quit_sent_) return nullptr;
    const auto scope = busy();
    auto made = std::make_unique<query>(*core_, *this, partner, incoming);
    chat_target* created = made.get();
    // Filed before the announcement, so observers can already find the query. They may also remove
    // it, and holds then turns the result into null.
    queries_.emplace(make_irc_string(partner.nick), std::move(made));
    announce(target_added_event, observer_word(created));
    return holds(created) ? created : nullptr;
}

chat_target* session::get_target(const std::string& name, bool create, bool incoming)
{
    if (chat_target* found = find_target(name)) return found;
    // Without create, an unknown name falls back to the server target, which may itself be null.
    if (!create) return get_server_target(false);
    if (!is_channel_name(name)) return get_query(hostmask(name, casemapping_), incoming);
    // A session that said goodbye opens no conversation: at the end of the
    // program it would be a window made on the way out.
    if (retired_ || destroying_ || quit_sent_) return nullptr;

    const auto scope = busy();
    auto made = std::make_unique<channel>(*core_, *this, name, incoming);
    chat_target* created = made.get();
    channels_.emplace(make_irc_string(name), std::move(made));
    announce(target_added_event, observer_word(created));
    return holds(created) ? created : nullptr;
}

::server_target* session::get_server_target(bool create)
{
    if (!server_target_ && create && !retired_ && !destroying_ && !quit_sent_) {
        const auto scope = busy();
        server_target_ = std::make_unique<::server_target>(*core_, *this, server_);
        announce(target_added_event, observer_word(server_target_.get()));
    }
    // Read from the member again because an observer of the announcement may have removed the
    // target.
    return server_target_.get();
}

void session::remove_target(chat_target& target)
{
    const auto scope = busy();
    if (&target == server_target_.get()) {
        // Moving it into the argument empties server_target_ before discard announces the removal.
        discard(std::move(server_target_));
        return;
    }
    auto unlink = [&target](auto& targets) -> std::unique_ptr<chat_target> {
        // Found by address, not by name, so the result does not depend on the key it is filed
        // under. A target in neither map is left alone.
        const auto found = std::find_if(targets.begin(), targets.end(),
                                        [&target](const auto& held) { return held.second.get() == &target; });
        if (found == targets.end()) return nullptr;
        auto node = targets.extract(found);
        return std::move(node.mapped());
    };
    std::unique_ptr<chat_target> leaving = unlink(channels_);
    if (!leaving) leaving = unlink(queries_);
    if (leaving) discard(std::move(leaving));
}

// The target must already be out of its map. It is marked closing before the announcement, so
// holds is false for it while observers run, though they can still read it.
void session::discard(std::unique_ptr<chat_target> target)
{
    const auto scope = busy();
    if (target->type() != target_type::server) purge_queued_text(target->bare_name());
    if (target->type() == target_type::channel) static_cast<channel&>(*target).leave_session_index();
    target->begin_closing();
    announce(target_removed_event, observer_word(target.get()));
    // A target refers to its session, so when the session itself is being destroyed the target
    // goes at once instead of waiting in the disposal queue.
    if (destroying_)
        target.reset();
    else
        manager_->disposal().retire(std::move(target));
}

void session::close_conversations()
{
    const auto scope = busy();
    remove_all_conversations();
    // The server target goes last, so it can still be there while the conversations' removals are
    // announced. It is tested after them because an observer may have removed it.
    if (server_target_) remove_target(*server_target_);
}

// Starts from begin() each time instead of iterating, because observers of a removal may change
// the maps.
void session::remove_all_conversations()
{
    while (!channels_.empty()) remove_target(*channels_.begin()->second);
    while (!queries_.empty()) remove_target(*queries_.begin()->second);
}

void session::rename_query(const std::string& old_nick, const std::string& new_nick)
{
    const auto found = queries_.find(make_irc_string(old_nick));
    if (found == queries_.end()) return;
    const auto scope = busy();
    // Taken out before reinsertion, so a change of case only, "Ann" to "ann", cannot collide with
    // itself. If another query already has the new nick, that one stays and the renamed one is
    // discarded.
    auto node = queries_.extract(found);
    node.key() = make_irc_string(new_nick);
    auto result = queries_.insert(std::move(node));
    if (!result.inserted) discard(std::move(result.node.mapped()));
}

bool session::holds(const chat_target* target) const
{
    // A target leaves its session only through discard, which marks it closing;
    // the disposal queue keeps it readable until the engine call returns.
    return target && &target->session() == this && !target->closing();
}

// Plain pointers, copied so that the maps may change while a caller walks them. A caller whose
// steps can remove targets must ask holds before using each one.
std::vector<chat_target*> session::snapshot(bool server, bool channels, bool queries) const
{
    std::vector<chat_target*> targets;
    if (server && server_target_) targets.push_back(server_target_.get());
    if (channels)
        for (const auto& held : channels_) targets.push_back(held.second.get());
    if (queries)
        for (const auto& held : queries_) targets.push_back(held.second.get());
    return targets;
}

void session::collect_targets(std::vector<chat_target*>& targets) const
{
    const std::vector<chat_target*> all = snapshot(true, true, true);
    // Appends to what the caller already has; nothing is cleared.
    targets.insert(targets.end(), all.begin(), all.end());
}

bool session::is_on_any_channel(const hostmask& user) const
{
    // Looks in the index across channels by nick alone; user and host play no part.
    return channels_by_member_.contains(member_key(user.nick));
}

void session::deliver_to_all(irc_message& message)
{
    const auto scope = busy();
    for (chat_target* target : snapshot(true, true, true)) {
        // All the targets get the same message object, so a change made by one is seen by the
        // next.
        if (holds(target)) target->deliver(message);
    }
}

bool session::has_open_targets() const
{
    return server_target_ || !channels_.empty() || !queries_.empty();
}

bool session::find_message(std::uint32_t id, chat_target*& target, irc_message*& message)
{
    for (chat_target* candidate : snapshot(true, true, true)) {
        // The first target that knows the id fills in both results and ends the search.
        if (candidate->find_message(id, target, message)) return true;
    }
    return false;
}
