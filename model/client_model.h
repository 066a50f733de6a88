#pragma once
// The client's state apart from its windows: the stored lists, the server list,
// the sockets and sessions, DCC transfers, the random generator, the timer list
// and the macros.
// It builds them in a fixed order and tears them down in reverse, saves a list's
// file after every change, and turns the sessions' events and questions and the
// macros' errors into the core's events for the application.

#include "foundation/mersenne_twister.h"
#include "foundation/net/socket_manager.h"
#include "foundation/tick_count_timer_list.h"
#include "irc/server_list.h"
#include "irc/session_manager.h"
#include "irc/session_observer.h"
#include "irc/socket_manager_link.h"
#include "model/identity_list.h"
#include "model/ignore_list.h"
#include "services/dcc_manager.h"
#include "services/macro_list.h"

class client_core;

class client_model final : public identity_list_observer,
                           public session_manager_observer,
                           public session_observer,
                           public ignore_list_observer,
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

    // ignore_list_observer: every change rewrites ignore_list.xml.
    void added(ignore_entry&) override;
    void changed(ignore_entry&) override;
    void removed(ignore_entry&) override;

    // macro_list_observer: every change rewrites macros.xml; errors go to the application.
    void added(const macro_entry&) override;
    void modified(const macro_entry&) override;
    void removed(const macro_entry&) override;
    void error(const macro_entry& macro, int line, int code) override;

    // session_manager_observer
    void session_added(session& s) override;
    bool may_close_session(session& s) override;
    void nickname_rejected(session& s) override;

    // session_observer
    void target_added(chat_target& target) override;
    void message_received(session& s, irc_message& message) override;
    void message_sent(session& s, irc_message& message) override;

private:
    friend class client_core;

    void save_identities() const;
    void save_ignore_list() const;
    void save_macros() const;

    client_core& core_;
    tick_count_timer_list timers_;
    mersenne_twister random_;
    identity_list identities_;
    identity default_identity_;
    server_list servers_;
    socket_manager sockets_;
    socket_manager_link socket_link_;
    ::ignore_list ignores_;
    session_manager sessions_;
    dcc_manager dcc_;
    macro_list macros_;
};
