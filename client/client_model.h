#pragma once
// The client's state apart from its windows: the stored lists, the server list,
// the sockets and sessions, DCC transfers, the chat logger, the performers that act on session
// events, the random generator, the timer list and the macros. It builds them in a
// fixed order and tears them down in reverse, saves a list's file after every
// change, and turns the sessions' events and questions, the notify matches and the
// macros' errors into the core's events for the application.

#include <functional>
#include <string>

#include "foundation/mersenne_twister.h"
#include "foundation/net/socket_manager.h"
#include "foundation/net/socket_observer.h"
#include "foundation/tick_count_timer_list.h"
#include "irc/server_list.h"
#include "irc/session_manager.h"
#include "irc/session_observer.h"
#include "irc/socket_manager_link.h"
#include "client/identities_content.h"
#include "model/auto_join_list.h"
#include "model/auto_join_performer.h"
#include "model/auto_mode_list.h"
#include "model/auto_mode_performer.h"
#include "model/connection_script_list.h"
#include "model/connection_script_runner.h"
#include "model/identity_list.h"
#include "model/ignore_list.h"
#include "model/notify_list.h"
#include "model/notify_monitor.h"
#include "model/stored_list_content.h"
#include "services/dcc_manager.h"
#include "services/logger.h"
#include "services/macro_list.h"

class client_core;

class client_model final : public identity_list_observer,
                           public socket_observer,
                           public session_manager_observer,
                           public session_observer,
                           public auto_join_list_observer,
                           public connection_script_list_observer,
                           public ignore_list_observer,
                           public notify_list_observer,
                           public notify_listener,
                           public auto_mode_list_observer,
                           public macro_list_observer {
public:
    explicit client_model(client_core& core);
    client_model(const client_model&) = delete;
    client_model& operator=(const client_model&) = delete;
    ~client_model() override;

    // identity_list_observer: every change rewrites identities.xml.
    void added(identity&) override;
    void changed(identity&, const identity&) override;
    void removed(identity&) override;

    // socket_observer: sessions and transfers watch their own connections.
    void added(connection*, bool) override {}
    void closed(connection*) override {}
    void connected(connection*) override {}
    void received(connection*, buffer*) override {}

    // session_manager_observer
    void session_added(session& s) override;
    bool may_close_session(session& s) override;
    void nickname_rejected(session& s) override;

    // session_observer
    void target_added(chat_target& target) override;
    void message_received(session& s, irc_message& message) override;
    void message_sent(session& s, irc_message& message) override;

    // auto_join_list_observer: every change rewrites auto_join_list.xml.
    void added(auto_join_entry&) override;
    void changed(auto_join_entry&) override;
    void removed(auto_join_entry&) override;

    // connection_script_list_observer: every change rewrites connection_scripts.xml.
    void added(connection_script&) override;
    void changed(connection_script&) override;
    void removed(connection_script&) override;

    // ignore_list_observer: every change rewrites ignore_list.xml.
    void added(ignore_entry&) override;
    void changed(ignore_entry&) override;
    void removed(ignore_entry&) override;

    // notify_list_observer: every change rewrites notify_list.xml.
    void added(notify_entry&) override;
    void changed(notify_entry&) override;
    void removed(notify_entry&) override;

    // notify_listener: raises notify_matched and hands the monitor the handle the
    // application left in the record.
    counted_ptr<notify_listener_handle> matched(notify_entry& entry, const notify_match& match,
                                                message_kind kind) override;

    // auto_mode_list_observer: every change rewrites auto_mode_list.xml.
    void added(auto_mode_entry&) override;
    void changed(auto_mode_entry&) override;
    void removed(auto_mode_entry&) override;

    // macro_list_observer: every change rewrites macros.xml; errors go to the application.
    void added(const macro_entry&) override;
    void modified(const macro_entry&) override;
    void removed(const macro_entry&) override;
    void error(const macro_entry& macro, int line, int code) override;

private:
    friend class client_core;

    void subscribe();
    void unsubscribe();

    // Every list's autosave goes through the core's stored files: save writes
    // the list's file into the data folder it is given and says whether it could.
    void autosave(const std::string& file_name, const std::function<bool(const std::string&)>& save) const;
    void save_identities() const;
    void save_auto_join_list() const;
    void save_connection_scripts() const;
    void save_ignore_list() const;
    void save_notify_list() const;
    void save_auto_mode_list() const;
    void save_macros() const;

    client_core& core_;
    tick_count_timer_list timers_;
    mersenne_twister random_;
    identity_list identities_;
    identity default_identity_;
    server_list servers_;
    socket_manager sockets_;
    socket_manager_link socket_link_;
    connection_script_list connection_scripts_;
    ::auto_join_list auto_joins_;
    ::ignore_list ignores_;
    ::notify_list notifies_;
    ::auto_mode_list auto_modes_;
    session_manager sessions_;
    dcc_manager dcc_;
    ::logger logger_;
    connection_script_runner script_runner_;
    ::auto_join_performer auto_join_performer_;
    ::notify_monitor notify_monitor_;
    auto_mode_performer auto_mode_performer_;
    macro_list macros_;
    // What memory holds of each list's file: an action that writes nothing
    // takes its change back from there too.
    identities_content identities_content_;
    stored_list_content<connection_script_list> scripts_content_;
    stored_list_content<::auto_join_list> auto_joins_content_;
    stored_list_content<::ignore_list> ignores_content_;
    stored_list_content<::notify_list> notifies_content_;
    stored_list_content<::auto_mode_list> auto_modes_content_;
    stored_list_content<macro_list> macros_content_;
};
