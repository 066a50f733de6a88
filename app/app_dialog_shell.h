/*
 * Lets dialog code work against the dialog_shell interface alone, with every call answered through
 * one reference to the application.
 */
#pragma once
// The application as the dialogs see it (dialog_shell): the application object
// registers one for its lifetime.

#include <string>

#include "dialogs/dialog_shell.h"

// A declaration is enough here because only a reference is kept, so users of this header do not
// pull in the application class.
class CQuillmereApp;

class app_dialog_shell final : public dialog_shell {
public:
    explicit app_dialog_shell(CQuillmereApp& app) : app_(app) {}

    client_core& core() override;
    settings& live_settings() override;
    void save_settings(const settings& options) override;
    std::string default_log_folder() override;
    void update_all_views() override;
    theme_manager& themes() override;
    image_lists& images() override;
    window_settings_table& window_settings() override;
    void save_window_settings() override;
    keyword_list& keywords() override;
    favourite_list& favourites() override;
    void queue_warning(const std::string& text, unsigned caption_id) override;
    void update_flood_timer() override;
    void keyboard_left_by_network() override;
    bool user_may_be_typing() override;

private:
    // Not owned; the application has to outlive this object.
    CQuillmereApp& app_;
};
