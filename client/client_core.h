#pragma once
// The application's one handle on the client model. It owns the model, carries
// the data folder, the chat-history limit and the network-error text, and raises
// the model's questions and news to the application (client_core_observer).

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "foundation/observable.h"
#include "foundation/stored_files.h"
#include "irc/client_core_services.h"
#include "model/auto_join_list.h"
#include "model/auto_join_performer.h"
#include "model/auto_mode_list.h"
#include "client/client_core_observer.h"
#include "model/connection_script_list.h"
#include "model/identity_list.h"
#include "model/ignore_list.h"
#include "model/notify_list.h"

class chat_target;
class client_model;
class dcc_manager;
class logger;
class notify_monitor;
class session;
class socket_manager;
class macro_list;
struct macro_entry;
struct dcc_offer;
struct settings;

// The three answers to a rejected nickname, as the observers leave them.
struct nickname_reply {
    std::string new_nick;
    bool give_up = false;
    bool deferred = false;
};

class client_core final : public client_core_services, public observable<client_core_observer> {
public:
    // The text shown for network failures, with "%E%" for the error text and
    // "%C%" for the code; the application loads it from its string table (UTF-8).
    static std::string network_error_template;

    client_core();
    client_core(const client_core&) = delete;
    client_core& operator=(const client_core&) = delete;
    ~client_core();

    using observable<client_core_option_observer>::add_observer;
    using observable<client_core_option_observer>::remove_observer;
    using observable<client_core_observer>::add_observer;
    using observable<client_core_observer>::remove_observer;
    void notify_observer(client_core_observer* o, int event, std::uintptr_t first, std::uintptr_t second) override;

    timer_list& timers() override;
    mersenne_twister& random_generator() override;
    server_list& servers() override;
    session_manager& sessions() override;
    ::identity_list& identities();
    const std::list<identity>& identity_entries() const;
    identity& default_identity();
    socket_manager& sockets();
    ::auto_join_list& auto_join_list();
    connection_script_list& connection_scripts();
    ::ignore_list& ignore_list();
    ::notify_list& notify_list();
    ::notify_monitor& notify_monitor();
    ::auto_mode_list& auto_mode_list();
    ::auto_join_performer& auto_join_performer();
    dcc_manager& dcc();
    ::logger& logger();
    ::macro_list& macros();

    // The connection options to the sessions (reconnection, DisconnectTimeout)
    // and to DCC, whose transfers end after DisconnectTimeout without progress.
    void apply_connection_settings(const settings& options);
    // Copies every field into the model's default identity; notifies and saves nothing.
    void set_default_identity(const identity& chosen);
    // The stored identity remembers the server it is used with, and the copy
    // to connect with is returned. The program's own record: when
    // identities.xml may not be written, it stays in memory unreported.
    identity remember_last_server(const identity& chosen, const server_id& server);
    // Asks the application to show the target's window; current_target() is the
    // target during the call.
    void show_target_window(chat_target& target);
    bool is_utf8_target(chat_target& target) override;
    // Those the application has windows for; none without it.
    void collect_windowed_targets(session& s, std::vector<chat_target*>& targets) override;
    std::string format_network_error(int code, const std::string& text) const override;
    bool execute_macro(chat_target& target, const std::string& line) override;
    bool is_ignored(::casemapping cm, const server_id& server, const hostmask& sender) const override;
    bool ignore_user(const server_id& server, const hostmask& mask) override;
    void unignore_user(const server_id& server, const hostmask& mask) override;
    void learn_user_address(session& s, const hostmask& old_mask, const hostmask& new_mask) override;
    bool list_change_open() const override;
    chat_target* current_target() const { return current_target_; }

    // The model's events for the application.
    void raise_password_needed(session& s);
    // Returns whether the session may end.
    bool raise_confirm_continue_connecting(session& s);
    void raise_nickname_rejected(session& s, nickname_reply& reply);
    void raise_channel_list_started(session& s);
    void raise_dcc_offer_received(dcc_offer& offer);
    // The application may leave a handle in the record for a popup it opened.
    void raise_notify_matched(notify_match_record& record);
    void raise_macro_error(const macro_entry& macro, int line, int code);
    void raise_save_failed(const unsaved_file& file);

    // The user's data folder in the program's narrow encoding (UTF-8), ending
    // with a backslash; set by the application before any list is loaded, empty
    // when there is none.
    std::string data_folder;
    // The files in the data folder and the rule every save goes through; what
    // is not saved is raised as save_failed.
    ::stored_files& stored_files() { return stored_files_; }

private:
    ::stored_files stored_files_{data_folder};

    enum event : int {
        password_needed_event = 0,
        confirm_continue_connecting_event,
        nickname_rejected_event,
        show_target_event,
        channel_list_started_event,
        notify_matched_event,
        is_utf8_event,
        collect_windows_event,
        dcc_offer_received_event,
        macro_error_event,
        save_failed_event,
    };

    void raise(int event, const void* first, const void* second = nullptr);

    std::unique_ptr<client_model> model_;
    chat_target* current_target_ = nullptr;
};
