/*
 * Ties the stored lists, the sessions and the core together by observing them. Once subscribed, a
 * change in a list comes back here as a callback, and the matching save method writes that list
 * out again through the core's stored files. Sessions are watched one by one as the manager
 * reports them, and their news is filtered or answered here before it goes to the core as an
 * event. Subscribing is the last step of construction and unsubscribing the first of destruction,
 * so callbacks find the members alive.
 */
#include "client/client_model.h"

#include "foundation/net/connection.h"
#include "irc/session.h"
#include "model/auto_join_list_file.h"
#include "model/auto_mode_list_file.h"
#include "client/client_core.h"
#include "model/connection_script_file.h"
#include "model/dcc_offer.h"
#include "model/identity_file.h"
#include "model/ignore_list_file.h"
#include "model/notify_list_file.h"
#include "services/macro_file.h"

// Members are built in the order the header declares them, whatever the order here. timers_ must
// exist before random_ asks it for now(), and the lists before the sessions, performers and
// contents that are given references to them. The contents are declared last, so they are
// destroyed first, while their lists still exist.
client_model::client_model(client_core& core)
    : core_(core),
      random_(timers_.now()),  // seeded with the tick count
      socket_link_(sockets_),
      connection_scripts_(identities_),
      auto_joins_(identities_),
      notifies_(core),
      sessions_(core, random_, identities_, servers_, socket_link_, ignores_),
      dcc_(core, sockets_, timers_),
      logger_(core, sessions_),
      // The runner subscribes first, so a session types its scripts before it joins.
      script_runner_(sessions_, connection_scripts_),
      auto_join_performer_(random_, sessions_, auto_joins_, identities_.entries(), servers_),
      notify_monitor_(sessions_, notifies_, ignores_),
      auto_mode_performer_(sessions_, auto_modes_),
      identities_content_(identities_, default_identity_, core.stored_files()),
      scripts_content_(connection_scripts_, core.stored_files(), connection_scripts_file_name),
      auto_joins_content_(auto_joins_, core.stored_files(), auto_join_list_file_name),
      ignores_content_(ignores_, core.stored_files(), ignore_list_file_name),
      notifies_content_(notifies_, core.stored_files(), notify_list_file_name),
      auto_modes_content_(auto_modes_, core.stored_files(), auto_mode_list_file_name),
      macros_content_(macros_, core.stored_files(), macros_file_name)
{
    subscribe();
}

client_model::~client_model()
{
    unsubscribe();
}

void client_model::subscribe()
{
    identities_.add_observer(this);
    sockets_.add_observer(this);
    sessions_.add_observer(this);
    connection_scripts_.add_observer(this);
    auto_joins_.add_observer(this);
    ignores_.add_observer(this);
    notifies_.add_observer(this);
    auto_modes_.add_observer(this);
    notify_monitor_.add_observer(this);
    macros_.add_observer(this);
}

// A source added to subscribe must be removed here too, or it would keep a pointer to this object
// while the members are being torn down.
void client_model::unsubscribe()
{
    identities_.remove_observer(this);
    sockets_.remove_observer(this);
    sessions_.remove_observer(this);
    connection_scripts_.remove_observer(this);
    auto_joins_.remove_observer(this);
    ignores_.remove_observer(this);
    notifies_.remove_observer(this);
    auto_modes_.remove_observer(this);
    notify_monitor_.remove_observer(this);
    macros_.remove_observer(this);
}

void client_model::autosave(const std::string& file_name,
                            const std::function<bool(const std::string&)>& save) const
{
    core_.stored_files().save(file_name, save);
}

void client_model::save_identities() const
{
    autosave(identities_file_name, [this](const std::string& folder) {
        // The :: picks the free function that writes the file; without it the name would find this
        // member, which takes no arguments. The other save methods do the same.
        return ::save_identities(identities_, default_identity_.nick, folder);
    });
}

void client_model::save_auto_join_list() const
{
    autosave(auto_join_list_file_name,
             [this](const std::string& folder) { return ::save_auto_join_list(auto_joins_, folder); });
}

void client_model::save_connection_scripts() const
{
    autosave(connection_scripts_file_name,
             [this](const std::string& folder) { return ::save_connection_scripts(connection_scripts_, folder); });
}

void client_model::save_ignore_list() const
{
    autosave(ignore_list_file_name, [this](const std::string& folder) { return ::save_ignore_list(ignores_, folder); });
}

void client_model::save_notify_list() const
{
    autosave(notify_list_file_name, [this](const std::string& folder) { return ::save_notify_list(notifies_, folder); });
}

void client_model::save_auto_mode_list() const
{
    autosave(auto_mode_list_file_name,
             [this](const std::string& folder) { return ::save_auto_mode_list(auto_modes_, folder); });
}

void client_model::save_macros() const
{
    autosave(macros_file_name, [this](const std::string& folder) { return ::save_macros(macros_, folder); });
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

void client_model::added(auto_join_entry&)
{
    save_auto_join_list();
}

void client_model::changed(auto_join_entry&)
{
    save_auto_join_list();
}

void client_model::removed(auto_join_entry&)
{
    save_auto_join_list();
}

void client_model::added(connection_script&)
{
    save_connection_scripts();
}

void client_model::changed(connection_script&)
{
    save_connection_scripts();
}

void client_model::removed(connection_script&)
{
    save_connection_scripts();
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

void client_model::added(notify_entry&)
{
    save_notify_list();
}

void client_model::changed(notify_entry&)
{
    save_notify_list();
}

void client_model::removed(notify_entry&)
{
    save_notify_list();
}

counted_ptr<notify_listener_handle> client_model::matched(notify_entry& entry, const notify_match& match,
                                                          message_kind kind)
{
    // The record only points at the caller's entry and match, so it is good for the length of this
    // call. The handle is read once the raise returns, so a handler has to set it before then.
    notify_match_record record;
    record.entry = &entry;
    record.match = &match;
    record.kind = kind;
    core_.raise_notify_matched(record);
    return record.handle;
}

void client_model::added(auto_mode_entry&)
{
    save_auto_mode_list();
}

void client_model::changed(auto_mode_entry&)
{
    save_auto_mode_list();
}

void client_model::removed(auto_mode_entry&)
{
    save_auto_mode_list();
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
    // Watching starts before the password is asked for, so what the session announces meanwhile
    // already arrives here. target_added, message_received and message_sent depend on this
    // subscription.
    s.add_observer(this);
    if (s.server().password_required) core_.raise_password_needed(s);
}

bool client_model::may_close_session(session& s)
{
    return core_.raise_confirm_continue_connecting(s);
}

void client_model::nickname_rejected(session& s)
{
    nickname_reply reply;
    core_.raise_nickname_rejected(s, reply);
    // Giving up, or an answer with neither a new nick nor a deferral, ends the session; give_up
    // wins over the other fields. With give_up and deferred false and new_nick "ann_",
    // set_nick("ann_", true) runs; with new_nick empty the session quits. A deferral does nothing
    // here, so the nick is still to be settled after this call.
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
    // Other kinds of message, ignored lines and text that opens no DCC request are dropped before
    // an offer is built, so an ignored sender raises no event.
    if (message.kind != message_kinds::privmsg || s.line_ignored() || !opens_dcc_request(message.text)) return;
    // Only an offer to the user, never one to a channel.
    if (message.params.empty() || !s.make_irc_string(s.nick()).equals(message.params.front())) return;
    dcc_offer offer;
    offer.sender = hostmask(message.prefix, s.casemapping());
    if (!read_dcc_send(message.text, offer)) return;
    // The session may have no server connection; the null test then makes the flag false.
    // Otherwise the flag says whether the server is reached over loopback, which
    // is_reachable_offer weighs with the offer itself.
    const connection* server = s.server_connection();
    if (!is_reachable_offer(offer, server && is_loopback_address(server->address()))) return;
    offer.session = &s;
    core_.raise_dcc_offer_received(offer);
}

void client_model::message_sent(session& s, irc_message& message)
{
    // The start of a channel list is taken from the client's own LIST command going out, not from
    // a server reply.
    if (message.kind == message_kinds::list) core_.raise_channel_list_started(s);
}
