/*
 * Passes each request of a dialog on to the application object, or to a free function or
 * keyboard_hold where the work is done there. It keeps no state besides the reference to the
 * application. Changing live_settings() neither stores the options nor makes the views apply them:
 * save_settings and update_all_views are separate steps.
 */
#include "app/app_dialog_shell.h"

#include <vector>

#include "app/chat_input_edit.h"
#include "app/keyboard_hold.h"
#include "app/quillmere_app.h"
#include "app/settings_store.h"
#include "framework/document.h"

client_core& app_dialog_shell::core()
{
    return app_.core();
}

settings& app_dialog_shell::live_settings()
{
    return app_.settings;
}

void app_dialog_shell::save_settings(const settings& options)
{
    ::save_settings(options);
}

std::string app_dialog_shell::default_log_folder()
{
    // The leading :: picks the free function; without it the method would call itself without end.
    // The same holds for save_settings.
    return ::default_log_folder();
}

void app_dialog_shell::update_all_views()
{
    // Hint 1 with no hint number: the views apply the options again.
    std::vector<CDocument*> documents;
    app_.GetDocuments(documents);
    for (CDocument* document : documents) document->UpdateAllViews(nullptr, 0, 1);
}

theme_manager& app_dialog_shell::themes()
{
    // Dereferenced without a test, so the theme manager must exist before a dialog asks for it.
    return *app_.theme_manager;
}

image_lists& app_dialog_shell::images()
{
    return *app_.image_lists;
}

window_settings_table& app_dialog_shell::window_settings()
{
    return app_.window_settings_table;
}

void app_dialog_shell::save_window_settings()
{
    app_.SaveWindowSettings(change_origin::user);
}

keyword_list& app_dialog_shell::keywords()
{
    return app_.keyword_list;
}

favourite_list& app_dialog_shell::favourites()
{
    return app_.favourites();
}

void app_dialog_shell::queue_warning(const std::string& text, unsigned caption_id)
{
    app_.QueueWarning(text, caption_id);
}

void app_dialog_shell::update_flood_timer()
{
    app_.UpdateFloodTimer();
}

void app_dialog_shell::keyboard_left_by_network()
{
    keyboard_hold::hold_where_it_landed();
}

bool app_dialog_shell::user_may_be_typing()
{
    if (chat_input_had_keyboard()) return true;
    // Another program, a dialog or a detached frame has the keyboard.
    const CWnd* main = app_.m_pMainWnd;
    // False only while the main window itself is active: GetActiveWindow gives null when the
    // active window belongs to another thread.
    return !main || ::GetActiveWindow() != main->GetSafeHwnd();
}
