/*
 * Keeps a copy of a channel's flags, key, limit and three mask lists in step with the session's
 * messages, and turns edited values into MODE commands. Mode lines go through take_modes, list
 * entries through take_list_entry and append, end markers through end_list. Each of these changes
 * the stored state and then notifies, except a removal, which notifies first. apply relies on
 * check to refuse bad parameters before the first command leaves.
 */
#include "irc/channel_properties.h"

#include <cstddef>
#include <initializer_list>
#include <list>
#include <string_view>

#include "foundation/observable.h"
#include "irc/chat_target.h"
#include "irc/irc_message.h"
#include "irc/mode_change.h"
#include "irc/session.h"

namespace {

struct flag_letter {
    char letter;
    std::uint32_t bit;
};

// A new flag without a parameter needs its letter in plain_flag_order as well: apply walks that
// string and would otherwise store the flag without sending it.
constexpr flag_letter flag_letters[] = {
    {'l', channel_flags::limit},      {'t', channel_flags::topic_lock},      {'r', channel_flags::server_reop},
    {'s', channel_flags::secret},     {'q', channel_flags::quiet},           {'p', channel_flags::private_channel},
    {'n', channel_flags::no_outside}, {'m', channel_flags::moderated},       {'i', channel_flags::invite_only},
    {'k', channel_flags::key},        {'a', channel_flags::anonymous},
};

// The flags apply sends one by one after the limit and the key.
constexpr std::string_view plain_flag_order = "rsqpnmiat";

// A parameter that stays one parameter on the wire.
bool is_single_parameter(const std::string& value)
{
    // The length is given because the last of the four characters is a NUL, at which a plain
    // literal would end.
    return value.find_first_of(std::string_view(" \r\n\0", 4)) == std::string::npos;
}

}  // namespace

std::uint32_t channel_flag(char letter)
{
    for (const flag_letter& flag : flag_letters) {
        if (flag.letter == letter) return flag.bit;
    }
    return 0;
}

channel_properties::channel_properties(chat_target& channel) : channel_(&channel), session_(&channel.session())
{
    // Subscribing comes before the request, so that the reply cannot arrive unheard.
    session_->add_observer(this);
    irc_message request(static_cast<std::uint32_t>(channel_->next_message_id()), message_origin::local);
    request.kind = message_kinds::mode;
    request.params.push_back(channel_->bare_name());
    channel_->send(request);
}

channel_properties::~channel_properties()
{
    session_->remove_observer(this);
}

void channel_properties::notify_observer(channel_properties_observer* o, int event, std::uintptr_t first,
                                         std::uintptr_t)
{
    const auto* mask = reinterpret_cast<const irc_string*>(first);
    switch (event) {
    case ban_added_event: o->ban_added(*this, *mask); break;
    case ban_removed_event: o->ban_removed(*this, *mask); break;
    case bans_cleared_event: o->bans_cleared(*this); break;
    case exception_added_event: o->exception_added(*this, *mask); break;
    case exception_removed_event: o->exception_removed(*this, *mask); break;
    case exceptions_cleared_event: o->exceptions_cleared(*this); break;
    case invite_added_event: o->invite_added(*this, *mask); break;
    case invite_removed_event: o->invite_removed(*this, *mask); break;
    case invites_cleared_event: o->invites_cleared(*this); break;
    case list_finished_event: o->list_finished(*this); break;
    case modes_changed_event: o->modes_changed(*this); break;
    default: break;
    }
}

void channel_properties::message_received(session&, irc_message& message)
{
    switch (message.kind) {
    case message_kinds::mode:
    case numeric_kind(324): take_modes(message); break;
    case numeric_kind(367): take_list_entry(bans_, message); break;
    case numeric_kind(368): end_list(bans_); break;
    case numeric_kind(348): take_list_entry(exceptions_, message); break;
    case numeric_kind(349): end_list(exceptions_); break;
    case numeric_kind(346): take_list_entry(invites_, message); break;
    case numeric_kind(347): end_list(invites_); break;
    default: break;
    }
}

bool channel_properties::names_this_channel(const irc_message& message) const
{
    // Two parameters are demanded because take_list_entry reads params[1] once this holds.
    return message.params.size() >= 2 &&
           session_->make_irc_string(message.params.front()).compare_scoped(
               session_->make_irc_string(channel_->bare_name())) == 0;
}

channel_properties::mask_list* channel_properties::list_of(char letter)
{
    // Case matters: 'I' is the invitation list, while 'i' is the invite_only flag.
    switch (letter) {
    case 'b': return &bans_;
    case 'e': return &exceptions_;
    case 'I': return &invites_;
    default: return nullptr;
    }
}

bool channel_properties::takes_argument(const mode_change& change) const
{
    const char letter = static_cast<char>(change.letter);
    switch (letter) {
    case 'b':
    case 'e':
    case 'I':
    case 'k': return true;
    // A limit is removed without naming it: in "-lo ann" the argument belongs to 'o', not to 'l'.
    case 'l': return change.sign == mode_change::set;
    default: return session_->has_prefix_mode(letter);
    }
}

void channel_properties::take_modes(const irc_message& message)
{
    // The reply lists the complete mode set, whichever channel it describes.
    if (message.kind == numeric_kind(324)) {
        modes_known_ = true;
        flags_ = 0;
    }
    if (!names_this_channel(message) || !session_->is_channel_name(message.params.front())) return;

    std::list<mode_change> changes;
    parse_mode_changes(message, changes, [this](const mode_change& change) { return takes_argument(change); });
    // A line that yields no changes still notifies, because a 324 reply without modes has just
    // reset the flags. A line that touches masks alone does not, since the lists have their own
    // events.
    bool changed = changes.empty();
    for (const mode_change& change : changes) {
        const char letter = static_cast<char>(change.letter);
        if (mask_list* list = list_of(letter)) {
            change_list(*list, change);
            continue;
        }
        const std::uint32_t bit = channel_flag(letter);
        // Letters such as 'o' have no bit here. Before the first 324 reply a flag change is
        // ignored too, because there is no full set to apply it to.
        if (bit == 0 || !modes_known_) continue;
        if (change.sign == mode_change::set) {
            flags_ |= bit;
            if (letter == 'k') key_ = change.argument;
            if (letter == 'l') limit_ = change.argument;
        } else {
            flags_ &= ~bit;
        }
        changed = true;
    }
    if (changed) notify_observers(modes_changed_event);
}

void channel_properties::change_list(mask_list& list, const mode_change& change)
{
    if (change.sign == mode_change::set) {
        append(list, change.argument);
        return;
    }
    // Just the first equal mask goes, and the method returns right after, because erase shifts the
    // later masks down. A mask that is not in the list causes no event.
    for (std::size_t i = 0; i < list.masks.size(); ++i) {
        if (!list.masks[i].equals(change.argument)) continue;
        notify_observers(list.removed, observer_word(&list.masks[i]));
        list.masks.erase(list.masks.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void channel_properties::take_list_entry(mask_list& list, const irc_message& message)
{
    // A set complete flag means that the previous answer has ended, so this entry opens a new one.
    // Two entries and an end reply give cleared, added, added, list_finished; the next entry
    // clears again.
    if (list.complete) {
        list.complete = false;
        list.masks.clear();
        notify_observers(list.cleared);
    }
    if (names_this_channel(message)) append(list, message.params[1]);
}

void channel_properties::end_list(mask_list& list)
{
    // Set before the event, which the three lists share, so that observers can already read from
    // the complete flags which list is done.
    list.complete = true;
    notify_observers(list_finished_event);
}

void channel_properties::append(mask_list& list, const std::string& mask)
{
    list.masks.push_back(session_->make_irc_string(mask));
    // The address is taken after push_back, since growing the vector may move the masks.
    notify_observers(list.added, observer_word(&list.masks.back()));
}

channel_properties::apply_result channel_properties::check(std::uint32_t new_flags, const std::string& new_key,
                                                           const std::string& new_limit) const
{
    // A bit is set where old and new flags disagree: 0x009 stored and 0x208 wanted give 0x201, the
    // limit going off and the key going on.
    const std::uint32_t differing = new_flags ^ flags_;
    const bool sets_changed_limit = (new_flags & channel_flags::limit) != 0 &&
                                    ((differing & channel_flags::limit) != 0 || new_limit != limit_);
    // The text alone does not decide: key_ keeps its old value when 'k' is removed, so setting the
    // same key again counts as a change through its flag.
    const bool sets_changed_key =
        (new_flags & channel_flags::key) != 0 && ((differing & channel_flags::key) != 0 || new_key != key_);
    if (sets_changed_limit && !is_single_parameter(new_limit)) return apply_result::limit_refused;
    if (sets_changed_key && !is_single_parameter(new_key)) return apply_result::key_refused;
    return apply_result::applied;
}

channel_properties::apply_result channel_properties::apply(std::uint32_t new_flags, const std::string& new_key,
                                                           const std::string& new_limit)
{
    if (const apply_result refusal = check(new_flags, new_key, new_limit); refusal != apply_result::applied)
        return refusal;
    const std::uint32_t differing = new_flags ^ flags_;
    const bool limit_changes = (differing & channel_flags::limit) != 0 || new_limit != limit_;
    const bool key_changes = (differing & channel_flags::key) != 0 || new_key != key_;
    const bool sets_limit = (new_flags & channel_flags::limit) != 0;
    const bool sets_key = (new_flags & channel_flags::key) != 0;

    irc_message command(static_cast<std::uint32_t>(channel_->next_message_id()), message_origin::local);
    command.kind = message_kinds::mode;
    command.params.push_back(channel_->bare_name());
    // Each call puts its parameters behind the channel name, sends, and cuts the list back to the
    // name, so one message object serves all the commands.
    const auto send = [&](std::initializer_list<std::string> parameters) {
        command.params.insert(command.params.end(), parameters);
        channel_->send(command);
        command.params.resize(1);
    };

    if (limit_changes) {
        if (sets_limit)
            send({"+l", new_limit});
        else
            send({"-l"});
    }
    if (key_changes) {
        if (sets_key)
            send({"+k", new_key});
        else
            send({"-k"});
    }
    // Going from flags 0x009 to 0x208, "-l" and "+k" have already gone out above and this loop
    // sends nothing: 's' is in both sets.
    for (const char letter : plain_flag_order) {
        const std::uint32_t bit = channel_flag(letter);
        if ((differing & bit) == 0) continue;
        send({std::string(1, (new_flags & bit) != 0 ? '+' : '-') + letter});
    }

    flags_ = new_flags;
    key_ = new_key;
    limit_ = new_limit;
    return apply_result::applied;
}
