/*
 * Ties the stored lists, the sessions and the application together through observer callbacks. A
 * change in a list comes back here and rewrites that list's file, while a session's events and
 * questions go out through the core, whose answers steer the session. A session is observed from
 * the moment it is added, which is how its messages and new windows arrive here.
 */
#include "model/client_model.h"

#include "foundation/net/connection.h"
#include "irc/session.h"
#include "model/client_core.h"
#include "model/dcc_offer.h"
#include "model/identity_file.h"
#include "model/ignore_list_file.h"
#include "services/macro_file.h"

// Members are built in the header's order, not in the order written here: timers_ has to stand
// before random_, which reads its clock, and whatever sessions_ and dcc_ are given has to stand
// before them.
client_model::client_model(client_core& core)
    : core_(core),
      random_(timers_.now()),  // seeded with the tick count
      socket_link_(sockets_),
      sessions_(core, random_, identities_, servers_, socket_link_, ignores_),
      dcc_(core, sockets_, timers_)
{
    identities_.add_observer(this);
    sessions_.add_observer(this);
    ignores_.add_observer(this);
    macros_.add_observer(this);
}

client_model::~client_model()
{
    // The members still exist while this body runs, so unregistering here keeps their own teardown
    // from calling back into a half-destroyed object.
    identities_.remove_observer(this);
    sessions_.remove_observer(this);
    ignores_.remove_observer(this);
    macros_.remove_observer(this);
}

void client_model::save_identities() const
{
    // Before the application names its data folder there is nowhere to write.
    if (!core_.data_folder.empty()) ::save_identities(identities_, default_identity_.nick, core_.data_folder);
}

void client_model::save_ignore_list() const
{
    // The leading :: reaches the free function; without it the name would find this member, which
    // takes no arguments.
    if (!core_.data_folder.empty()) ::save_ignore_list(ignores_, core_.data_folder);
}

void client_model::save_macros() const
{
    if (!core_.data_folder.empty()) ::save_macros(macros_, core_.data_folder);
}

void client_model::added(identity&)
{
    save_identities();
}

void client_model::changed(identity&, const identity&)
{
    save_identities();
}

void client_model::removed(identity&)
{
    save_identities();
}

void client_model::added(ignore_entry&)
{
    save_ignore_list();
}

void client_model::changed(ignore_entry&)
{
    save_ignore_list();
}

void client_model::removed(ignore_entry&)
{
    save_ignore_list();
}

void client_model::added(const macro_entry&)
{
    save_macros();
}

void client_model::modified(const macro_entry&)
{
    save_macros();
}

void client_model::removed(const macro_entry&)
{
    save_macros();
}

void client_model::error(const macro_entry& macro, int line, int code)
{
    core_.raise_macro_error(macro, line, code);
}

void client_model::session_added(session& s)
{
    s.add_observer(this);
    if (s.server().password_required) core_.raise_password_needed(s);
}

bool client_model::may_close_session(session& s)
{
    return core_.raise_confirm_continue_connecting(s);
}

void client_model::nickname_rejected(session& s)
{
    // Three outcomes: giving up, or an empty nick that is not deferred, ends the session; a
    // deferred reply does nothing now; otherwise the new nick is set.
    nickname_reply reply;
    core_.raise_nickname_rejected(s, reply);
    if (reply.give_up || (!reply.deferred && reply.new_nick.empty()))
        s.quit(false);
    else if (!reply.deferred)
        s.set_nick(reply.new_nick, true);
}

void client_model::target_added(chat_target& target)
{
    core_.show_target_window(target);
}

void client_model::message_received(session& s, irc_message& message)
{
    if (message.kind != message_kinds::privmsg || s.line_ignored() || !opens_dcc_request(message.text)) return;
    // Only an offer to the user, never one to a channel.
    if (message.params.empty() || !s.make_irc_string(s.nick()).equals(message.params.front())) return;
    dcc_offer offer;
    offer.sender = hostmask(message.prefix, s.casemapping());
    if (!read_dcc_send(message.text, offer)) return;
    // With no server connection the loopback flag is false, so an offer from 127.x.x.x is then
    // dropped.
    const connection* server = s.server_connection();
    if (!is_reachable_offer(offer, server && is_loopback_address(server->address()))) return;
    offer.session = &s;
    core_.raise_dcc_offer_received(offer);
}

void client_model::message_sent(session& s, irc_message& message)
{
    if (message.kind == message_kinds::list) core_.raise_channel_list_started(s);
}
