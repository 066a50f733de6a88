/*
 * Joins the client model to the application in both directions. Calls coming in go through
 * accessors and small forwarding methods to the parts held in model_, and edits that touch several
 * lists are grouped in a stored_files action. News and questions going out pass through a raise_
 * method, which packs pointers into two integers; notify_observer unpacks them again for each
 * observer. Answers come back through those same pointers, into variables that the raising code
 * set to a default first. The constructor also ties stored_files_ to both sides, so the destructor
 * has an order to keep.
 */
#include "client/client_core.h"

#include "irc/chat_target.h"
#include "irc/session.h"
#include "client/client_model.h"
#include "model/dcc_offer.h"
#include "model/engine_settings.h"
#include "model/settings.h"
#include "services/macro_list.h"

// Starts empty, and until it is filled format_network_error returns an empty string whatever the
// code.
std::string client_core::network_error_template;

// The client_model is built before model_ holds it, so its constructor must not call back into the
// accessors below. The callbacks are set only afterwards, when model_ can be used.
client_core::client_core() : model_(std::make_unique<client_model>(*this))
{
    stored_files_.on_unsaved = [this](const unsaved_file& file) { raise_save_failed(file); };
    stored_files_.on_settled = [this] { model_->sessions_.show_list_changes(); };
}

client_core::~client_core()
{
    // This callback reaches into the sessions, which are about to be destroyed, so it is detached
    // before the model goes.
    stored_files_.on_settled = nullptr;
    data_folder.clear();
    // The model's parts still reach each other through the core's accessors while
    // they are destroyed, so the pointer stays valid until the model is gone.
    delete model_.get();
    // The object is already deleted; release only makes the unique_ptr forget it, or its own
    // destructor would delete it a second time. A plain reset would not do above, since it changes
    // the pointer before deleting.
    model_.release();
}

// Like the accessors after it, this returns a reference to a part the model owns, which must not
// be kept beyond the core's lifetime.
timer_list& client_core::timers()
{
    return model_->timers_;
}

mersenne_twister& client_core::random_generator()
{
    return model_->random_;
}

server_list& client_core::servers()
{
    return model_->servers_;
}

session_manager& client_core::sessions()
{
    return model_->sessions_;
}

identity_list& client_core::identities()
{
    return model_->identities_;
}

const std::list<identity>& client_core::identity_entries() const
{
    return model_->identities_.entries();
}

identity& client_core::default_identity()
{
    return model_->default_identity_;
}

socket_manager& client_core::sockets()
{
    return model_->sockets_;
}

// The return type is read before the class scope begins, so it still names the type. Inside the
// class the same word means this method, which is why the header writes it with a leading ::.
auto_join_list& client_core::auto_join_list()
{
    return model_->auto_joins_;
}

connection_script_list& client_core::connection_scripts()
{
    return model_->connection_scripts_;
}

ignore_list& client_core::ignore_list()
{
    return model_->ignores_;
}

dcc_manager& client_core::dcc()
{
    return model_->dcc_;
}

void client_core::apply_connection_settings(const settings& options)
{
    ::apply_connection_settings(sessions(), options);
    // A DisconnectTimeout of 180 becomes 180000. The cast comes before the multiplication, so the
    // product is computed unsigned.
    dcc().set_silence_limit(static_cast<std::uint32_t>(options.DisconnectTimeout) * 1000);
}

auto_join_performer& client_core::auto_join_performer()
{
    return model_->auto_join_performer_;
}

notify_list& client_core::notify_list()
{
    return model_->notifies_;
}

notify_monitor& client_core::notify_monitor()
{
    return model_->notify_monitor_;
}

auto_mode_list& client_core::auto_mode_list()
{
    return model_->auto_modes_;
}

logger& client_core::logger()
{
    return model_->logger_;
}

macro_list& client_core::macros()
{
    return model_->macros_;
}

void client_core::set_default_identity(const identity& chosen)
{
    // A caller may pass the very object default_identity() returned, and then there is nothing to
    // copy.
    if (&chosen != &model_->default_identity_) model_->default_identity_ = chosen;
}

identity client_core::remember_last_server(const identity& chosen, const server_id& server)
{
    // A copy: the modify re-sorts the identities.
    identity used = chosen;
    used.last_server_used = server;
    const ::stored_files::action recorded(stored_files_, change_origin::program);
    // The first argument tells which entry to change and the second is its new content. Since
    // chosen may refer to an entry in the list, it is not read after this call; the result comes
    // from the local copy.
    model_->identities_.modify(chosen, used);
    return used;
}

bool client_core::execute_macro(chat_target& target, const std::string& line)
{
    return model_->macros_.execute(target, line);
}

bool client_core::is_ignored(::casemapping cm, const server_id& server, const hostmask& sender) const
{
    return model_->ignores_.is_ignored(cm, server, sender);
}

bool client_core::ignore_user(const server_id& server, const hostmask& mask)
{
    return model_->ignores_.add(server, mask);
}

void client_core::unignore_user(const server_id& server, const hostmask& mask)
{
    // Stays open until the method returns, so joining the list and removing the masks fall within
    // one action.
    const ::stored_files::action one_write(stored_files_);
    // What was not read of the list may hold the mask.
    model_->ignores_.take_part();
    model_->ignores_.remove_matching(server, mask);
}

bool client_core::list_change_open() const
{
    return stored_files_.in_action();
}

void client_core::learn_user_address(session& s, const hostmask& old_mask, const hostmask& new_mask)
{
    // One copy of the id serves all three lists, so they learn the address for the same server.
    const server_id server = s.server().id();
    const ::stored_files::action learned(stored_files_, change_origin::program);
    // The three lists learn together or not at all, whatever each holds now.
    model_->ignores_.take_part();
    // Every list joins before the first one learns, so none has been altered yet when a later one
    // takes part.
    model_->notifies_.take_part();
    model_->auto_modes_.take_part();
    model_->ignores_.learn_user_address(s.casemapping(), server, old_mask, new_mask);
    model_->notifies_.learn_user_address(s, server, old_mask, new_mask);
    model_->auto_modes_.learn_user_address(s.casemapping(), server, old_mask, new_mask);
}

std::string client_core::format_network_error(int code, const std::string& text) const
{
    std::string message = network_error_template;
    // The separating space belongs to the error text and vanishes with it. With the template
    // "Failed: %E%(%C%)" and code 5, the text "refused" gives "Failed: refused (5)" and an empty
    // text gives "Failed: (5)".
    replace_all(message, "%E%", text.empty() ? std::string() : text + " ");
    replace_all(message, "%C%", std::to_string(code));
    return message;
}

void client_core::raise(int event, const void* first, const void* second)
{
    // The base is named because the core inherits more than one observable. Callers pass addresses
    // of their locals, so the observers must have finished when this returns; a queued
    // notification would read dead variables.
    observable<client_core_observer>::notify_observers(event, reinterpret_cast<std::uintptr_t>(first),
                                                       reinterpret_cast<std::uintptr_t>(second));
}

void client_core::notify_observer(client_core_observer* o, int event, std::uintptr_t first, std::uintptr_t second)
{
    // Both readings of first are prepared here, but only the one that fits the event may be used.
    // The integers carry no type, so each case must cast to exactly what its raise_ method passed.
    auto* s = reinterpret_cast<session*>(first);
    auto* target = reinterpret_cast<chat_target*>(first);
    switch (event) {
    case password_needed_event: o->password_needed(*s); break;
    case confirm_continue_connecting_event: o->confirm_continue_connecting(*s, *reinterpret_cast<bool*>(second)); break;
    case nickname_rejected_event: {
        // The observer gets references to the fields of the caller's reply, so its answers need no
        // copying back.
        auto& reply = *reinterpret_cast<nickname_reply*>(second);
        o->nickname_rejected(*s, reply.new_nick, reply.give_up, reply.deferred);
        break;
    }
    case show_target_event: o->show_target(*target); break;
    case channel_list_started_event: o->channel_list_started(*s); break;
    case notify_matched_event: o->notify_matched(*reinterpret_cast<notify_match_record*>(first)); break;
    case is_utf8_event: o->is_utf8(*target, *reinterpret_cast<bool*>(second)); break;
    case collect_windows_event: o->collect_windows(*s, *reinterpret_cast<std::vector<chat_target*>*>(second)); break;
    case dcc_offer_received_event: o->dcc_offer_received(*reinterpret_cast<dcc_offer*>(first)); break;
    case macro_error_event: {
        // An event carries only two pointers, so the line and code travel together in one record
        // behind the second.
        const auto& error = *reinterpret_cast<const macro_error_record*>(second);
        o->macro_error(*reinterpret_cast<const macro_entry*>(first), error.line, error.code);
        break;
    }
    case save_failed_event: o->save_failed(*reinterpret_cast<const unsaved_file*>(first)); break;
    default: break;
    }
}

void client_core::show_target_window(chat_target& target)
{
    // Set before the raise, because observers may ask for it while they handle the event, and
    // cleared afterwards so that no pointer to a target outlives the call.
    current_target_ = &target;
    raise(show_target_event, &target);
    current_target_ = nullptr;
}

bool client_core::is_utf8_target(chat_target& target)
{
    // Stays false when no observer answers, so a target then counts as not UTF-8.
    bool answer = false;
    raise(is_utf8_event, &target, &answer);
    return answer;
}

void client_core::collect_windowed_targets(session& s, std::vector<chat_target*>& targets)
{
    // The caller's own vector is handed on without being emptied, so entries already in it stay in
    // front of those the observers append.
    raise(collect_windows_event, &s, &targets);
}

void client_core::raise_password_needed(session& s)
{
    raise(password_needed_event, &s);
}

bool client_core::raise_confirm_continue_connecting(session& s)
{
    // Without an answer this stays false, and the session is not ended.
    bool stop = false;
    raise(confirm_continue_connecting_event, &s, &stop);
    return stop;
}

void client_core::raise_nickname_rejected(session& s, nickname_reply& reply)
{
    // The reply belongs to the caller, who reads the answers from it after this returns; fields
    // left alone keep their earlier values.
    raise(nickname_rejected_event, &s, &reply);
}

void client_core::raise_channel_list_started(session& s)
{
    raise(channel_list_started_event, &s);
}

void client_core::raise_dcc_offer_received(dcc_offer& offer)
{
    raise(dcc_offer_received_event, &offer);
}

void client_core::raise_notify_matched(notify_match_record& record)
{
    raise(notify_matched_event, &record);
}

void client_core::raise_macro_error(const macro_entry& macro, int line, int code)
{
    // Lives on the stack, which is enough because the observers run inside the raise below.
    const macro_error_record error{line, code};
    raise(macro_error_event, &macro, &error);
}

// Also reached from the on_unsaved callback set in the constructor, which passes the file's record
// straight through.
void client_core::raise_save_failed(const unsaved_file& file)
{
    raise(save_failed_event, &file);
}
