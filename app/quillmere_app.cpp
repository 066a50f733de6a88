#include "app/quillmere_app.h"

#include <sstream>
#include <string>
#include <vector>

#include "app/chat_input_edit.h"
#include "app/finishing_window.h"
#include "app/main_frame.h"
#include "app/recent_server_list.h"
#include "app/settings_store.h"
#include "app/version_texts.h"
#include "appearance/appearances_document.h"
#include "appearance/appearances_file.h"
#include "appearance/themes_file.h"
#include "dialogs/connection_prompts.h"
#include "dialogs/language_list.h"
#include "dialogs/options_sheet.h"
#include "dialogs/resource_text.h"
#include "dialogs/server_order.h"
#include "foundation/desktop.h"
#include "foundation/stored_file.h"
#include "foundation/text_conversion.h"
#include "foundation/win32_path.h"
#include "framework/command_line_info.h"
#include "framework/cstring_text.h"
#include "framework/doc_template.h"
#include "framework/module_state.h"
#include "irc/chat_target.h"
#include "irc/ctcp.h"
#include "irc/irc_message.h"
#include "irc/name_check.h"
#include "irc/server_list_file.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/auto_join_list_file.h"
#include "model/auto_mode_list_file.h"
#include "model/connection_script_file.h"
#include "model/engine_settings.h"
#include "model/identity_file.h"
#include "model/ignore_list_file.h"
#include "model/notify_list_file.h"
#include "res/app_ids.h"
#include "res/appearance_ids.h"
#include "services/dcc_manager.h"
#include "services/keyword_file.h"
#include "services/logger.h"
#include "services/macro_file.h"

CQuillmereApp* get_app()
{
    return static_cast<CQuillmereApp*>(AfxGetApp());
}

client_core* get_client_core()
{
    return &get_app()->core();
}

bool ask_yes_no(unsigned string_id)
{
    return AfxMessageBox(string_id, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

namespace {

// What appearances.xml holds of the table that the user set: without where
// the windows were (each window records its place as it moves and closes), and
// without the windows that keep no setting of their own (looking a window's
// settings up makes a record).
std::string window_settings_text(const window_settings_table& table)
{
    xml_document document = appearances_document(table);
    for (const auto& entry : document.root.children)
        std::erase_if(entry->children, [](const auto& setting) { return setting->name == "placement"; });
    std::erase_if(document.root.children, [](const auto& entry) { return entry->children.empty(); });
    std::ostringstream text;
    document.write(text);
    return text.str();
}

}  // namespace

constinit const fw::message_entry CQuillmereApp::message_entries[] = {
    fw::on_command<&CQuillmereApp::OnFileConnect>(ID_FILE_NEW),
    fw::on_command<&CQuillmereApp::OnJoinChannel>(ID_JOIN_CHANNEL),
    fw::on_update<&CQuillmereApp::OnUpdateJoinChannel>(ID_JOIN_CHANNEL),
    fw::on_update<&CQuillmereApp::OnUpdateAddToFavourites>(ID_ADD_TO_FAVOURITES),
    fw::on_command<&CQuillmereApp::OnAddToFavourites>(ID_ADD_TO_FAVOURITES),
    fw::on_command<&CQuillmereApp::OnAppAbout>(ID_APP_ABOUT),
    fw::on_command<&CQuillmereApp::OnManageIdentities>(ID_MANAGE_IDENTITIES),
    fw::on_command<&CQuillmereApp::OnManageServers>(ID_MANAGE_SERVERS),
    fw::on_command<&CQuillmereApp::OnIgnoreList>(ID_IGNORE_LIST),
    fw::on_command<&CQuillmereApp::OnNotifyList>(ID_NOTIFY_LIST),
    fw::on_command<&CQuillmereApp::OnAutoOpList>(ID_AUTO_OP_LIST),
    fw::on_command<&CQuillmereApp::OnAutoVoiceList>(ID_AUTO_VOICE_LIST),
    fw::on_command<&CQuillmereApp::OnAutoBanKickList>(ID_AUTO_BAN_KICK_LIST),
    fw::on_command<&CQuillmereApp::OnManageFavourites>(ID_MANAGE_FAVOURITES),
    fw::on_command<&CQuillmereApp::OnFileOpen>(ID_FILE_OPEN),
    fw::on_command<&CQuillmereApp::OnFilePrintSetup>(ID_FILE_PRINT_SETUP),
    fw::on_command<&CQuillmereApp::OnOptions>(ID_OPTIONS),
    fw::on_command<&CQuillmereApp::OnMacros>(ID_MACROS),
    fw::on_command<&CQuillmereApp::OnKeywords>(ID_KEYWORDS),
};
constinit const fw::message_map CQuillmereApp::messages{&CWinApp::messages, CQuillmereApp::message_entries};

CQuillmereApp::CQuillmereApp() : quit_timer_(core_.timers(), *this)
{
    core_.add_observer(static_cast<client_core_observer*>(this));
    forget_chat_input_keyboard();
}

CQuillmereApp::~CQuillmereApp()
{
    core_.remove_observer(static_cast<client_core_observer*>(this));
    warning_queue_.clear();
}

BOOL CQuillmereApp::InitInstance()
{
    // Another copy has come to the front: this one ends before it touches
    // anything of the user's. One that is ending would still be writing to
    // the data folder: it ends by itself, and the user is told to start again then.
    switch (find_running_instance()) {
    case running_instance::none: break;
    case running_instance::brought_forward: return FALSE;
    case running_instance::ending: AfxMessageBox(IDS_STILL_FINISHING, MB_ICONINFORMATION); return FALSE;
    }

    SetRegistryKey(L"Ombrix Software");
    load_settings(settings);
    core_.dcc().set_base_port(static_cast<std::uint16_t>(settings.DccBasePort));
    core_.apply_connection_settings(settings);

    const std::wstring stored_language = utf8_to_utf16(settings.Language);
    std::wstring language = stored_language;
    if (language.empty() && !choose_language(language)) return FALSE;
    // A language whose library does not load is not kept: the program goes on
    // in its own texts and asks again at the next start.
    const bool loaded = load_language_library(language);
    if (language != stored_language || !loaded) {
        // The template defaults come from the chosen language's string table.
        load_settings(settings);
        settings.Language = loaded ? utf16_to_utf8(language) : std::string();
    }

    theme_manager::built_in_theme_name = [] { return resource_utf8(IDS_BUILT_IN_THEME); };
    theme_manager = std::make_unique<::theme_manager>();
    image_lists = std::make_unique<::image_lists>(*theme_manager);
    load_start_up_texts();
    make_data_folders();
    copy_first_run_files();
    load_stored_lists();

    core_.set_option_value(settings.FormatBufferSize);
    apply_display_settings(settings);
    core_.logger().set_enabled(settings.Logging);
    core_.sessions().set_flood_prevention(settings.FloodPrevention);
    UpdateFloodTimer();

    // Loading the library registers the chat output's window classes; it stays
    // loaded, and no function of it is called.
    if (!LoadLibraryW(vellix_library.c_str())) {
        AfxMessageBox((L"Cannot find/load " + vellix_library).c_str(), MB_ICONWARNING);
        return FALSE;
    }

    install_recent_server_list(*this, 4);
    add_chat_templates();

    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) return FALSE;  // it deleted itself
    m_pMainWnd = frame;

    CCommandLineInfo command_line;
    ParseCommandLine(command_line);
    if (!ProcessShellCommand(command_line)) return FALSE;

    int show = m_nCmdShow;
    if (!settings.MainWindowPlacement.empty()) {
        RECT ignored{};
        bool minimised = false;
        bool maximised = false;
        parse_window_placement(settings.MainWindowPlacement, ignored, minimised, maximised);
        if (minimised)
            show = SW_MINIMIZE;
        else if (maximised)
            show = SW_SHOWMAXIMIZED;
    }
    frame->ShowWindow(show);
    frame->UpdateWindow();

    starting = false;
    // Only now, so that the windows these connections open have a frame to go to.
    if (settings.AutoJoinStartupConnect) core_.auto_join_performer().connect_startup_servers();
    return TRUE;
}

int CQuillmereApp::ExitInstance()
{
    program_ending_ = true;
    // Sessions the quit timer stopped waiting for close now, while the texts and
    // lists they report to still exist: at process exit some would be gone.
    quit_sessions(false);
    if (!starting) {
        save_settings(settings);
        SaveAtTheEnd();
    }
    const int exit_code = CWinApp::ExitInstance();
    if (end_process) {
        // Nothing after this point runs: every log's last lines go to disk now.
        finish_logs();
        end_process(static_cast<UINT>(exit_code));
    }
    return exit_code;
}

namespace {

// How long the end writes the chat logs before it shows that it is finishing,
// and how often the window then shows how far it has come.
constexpr std::uint32_t quiet_end_ms = 500;
constexpr std::uint32_t finishing_step_ms = 50;

}  // namespace

void CQuillmereApp::finish_logs()
{
    ::logger& logs = core_.logger();
    logs.job_ended();
    logs.set_enabled(false);
    if (logs.wait_written(quiet_end_ms)) return;
    // A crowd's new logs may take minutes where each new file costs more than
    // the last: the user sees the end coming, and a new start is told.
    finishing_window window(logs.lines_waiting());
    while (!logs.wait_written(finishing_step_ms)) {
        window.show_left(logs.lines_waiting());
        window.pump();
    }
}

void CQuillmereApp::SaveAtTheEnd()
{
    if (starting || saved_at_the_end_) return;
    saved_at_the_end_ = true;
    // The user's change only when the settings differ from the last ones read
    // or written: a window that merely opened keeps nothing of its own.
    const bool changed = window_settings_text(window_settings_table) != saved_window_settings_;
    SaveWindowSettings(changed ? change_origin::user : change_origin::program);
    // No idle pass comes after this one to show what it raised; Windows ending
    // waits for no box.
    if (!windows_ending) ShowQueuedWarnings();
}

void CQuillmereApp::SaveWindowSettings(change_origin origin)
{
    // Tried once, told once: what could not be written is not the user's change again at the end.
    saved_window_settings_ = window_settings_text(window_settings_table);
    ::stored_files& files = core_.stored_files();
    const ::stored_files::action save(files, origin);
    files.save(appearances_file_name, [this](const std::string& folder) {
        return save_appearances_xml(folder, window_settings_table);
    });
}

void CQuillmereApp::OnOptions()
{
    COptionsSheet sheet(m_pMainWnd);
    sheet.DoModal();
}

bool CQuillmereApp::choose_language(std::wstring& language)
{
    // No window of the program exists yet: the dialog has no owner.
    CSelectLanguageDialog dialog(nullptr);
    if (dialog.DoModal() != IDOK) return false;
    language = dialog.language();
    return true;
}

bool CQuillmereApp::load_language_library(const std::wstring& language)
{
    CString list;
    list.LoadString(IDS_LANGUAGES);
    for (const language_entry& entry : parse_language_list(list.str())) {
        if (entry.name != language || entry.library.empty()) continue;
        const HMODULE library = LoadLibraryW(entry.library.c_str());
        if (!library) {
            AfxMessageBox((L"Cannot find/load " + entry.library).c_str(), MB_ICONWARNING);
            AfxSetResourceHandle(AfxGetInstanceHandle());
            return false;
        }
        AfxSetResourceHandle(library);
    }
    return true;
}

void CQuillmereApp::load_start_up_texts()
{
    connecting_template = resource_utf8(IDS_CONNECTING);
    connected_template = resource_utf8(IDS_CONNECTED);
    reconnected_template = resource_utf8(IDS_RECONNECTED);
    disconnected_template = resource_utf8(IDS_DISCONNECTED);
    client_core::network_error_template = resource_utf8(IDS_NETWORK_ERROR);
    get_version_texts(client_name, client_version, client_environment);
    ignore_added_template = resource_utf8(IDS_IGNORE_ADDED);
    ignore_removed_template = resource_utf8(IDS_IGNORE_REMOVED);
    ignore_added_many_template = resource_utf8(IDS_IGNORE_ADDED_MANY);
    ignore_removed_many_template = resource_utf8(IDS_IGNORE_REMOVED_MANY);
    invalid_port_text = resource_utf8(IDS_INVALID_PORT);
    output_overflow_text = resource_utf8(IDS_OUTPUT_OVERFLOW);
    reconnect_attempt_text = resource_utf8(IDS_RECONNECT_ATTEMPT);
    reconnect_wait_text = resource_utf8(IDS_RECONNECT_WAIT);
    reconnect_given_up_text = resource_utf8(IDS_RECONNECT_GIVEN_UP);
    unusable_name_text = resource_utf8(IDS_UNUSABLE_NAME);
    unusable_own_nick_text = resource_utf8(IDS_UNUSABLE_OWN_NICK);
    unsent_no_connection_text = resource_utf8(IDS_UNSENT_NO_CONNECTION);
    unsent_waiting_text = resource_utf8(IDS_UNSENT_WAITING);
    unsent_connecting_text = resource_utf8(IDS_UNSENT_CONNECTING);
    unsent_not_rejoined_text = resource_utf8(IDS_UNSENT_NOT_REJOINED);
    unsent_connection_ended_text = resource_utf8(IDS_UNSENT_CONNECTION_ENDED);
}

void CQuillmereApp::save_failed(const unsaved_file& file)
{
    const bool held = file.reason == unsaved_file::reason_type::held;
    std::string text = resource_utf8(file.taken_back ? (held ? IDS_SAVE_HELD_TAKEN_BACK : IDS_SAVE_FAILED_TAKEN_BACK)
                                                     : (held ? IDS_SAVE_HELD : IDS_SAVE_FAILED));
    replace_all(text, "%F%", file.path);
    const auto add_names = [&text](unsigned id, const std::vector<std::string>& names) {
        if (names.empty()) return;
        std::string listed;
        for (const std::string& name : names) listed += (listed.empty() ? "" : ", ") + name;
        std::string paragraph = resource_utf8(id);
        replace_all(paragraph, "%L%", listed);
        text += "\n\n" + paragraph;
    };
    add_names(file.taken_back ? IDS_SAVE_TAKEN_BACK_WITH : IDS_SAVE_KEPT_BACK, file.kept_back);
    add_names(IDS_SAVE_NOT_PUT_BACK, file.not_put_back);
    QueueWarning(text, AFX_IDS_APP_TITLE);
}

void CQuillmereApp::make_data_folders()
{
    // Without an application-data folder the program reads and writes no list:
    // an empty core folder would otherwise point the lists at the current
    // directory. The folder is made first, and every path below it is kept in
    // UTF-8 and turned into UTF-16 at each file function, so any name the
    // system gives it works from the first run on.
    const std::wstring folder = application_data_folder();
    if (!folder.empty()) {
        create_directories_w(folder);
        data_folder = folder;
        core_.data_folder = utf16_to_utf8(folder) + "\\";
        if (!is_folder(folder)) {
            core_.stored_files().folder_not_made();
            std::string text = resource_utf8(IDS_DATA_FOLDER_FAILED);
            replace_all(text, "%F%", utf16_to_utf8(folder));
            QueueWarning(text, AFX_IDS_APP_TITLE);
        }
        // A copy that shares the folder may be writing a temporary copy this moment.
        data_folder_claim_.emplace(folder);
        if (!data_folder_claim_->shared()) remove_leftover_copies(core_.data_folder, stored_files::names);
    }

    // An empty log folder logs nothing and makes no folder: the kind folders
    // would land at the drive root.
    const std::string log_folder = settings.logfile_directory();
    if (log_folder.empty()) return;
    create_directories(log_folder);
    ::logger& logger = core_.logger();
    logger.set_folder(log_folder);
    for (const int kind : {target_type::channel, target_type::query}) create_directories(logger.kind_folder(kind));
}

void CQuillmereApp::copy_first_run_files() const
{
    // From the program's own folder: the current directory is wherever a
    // shortcut or a file argument started the program, and a macros.xml planted
    // there would run its commands.
    const std::wstring source = fw::program_folder();
    if (data_folder.empty() || source.empty()) return;
    for (const wchar_t* name : {L"servers.dat", L"macros.xml"})
        CopyFileW(win32_path(source + L"\\" + name).c_str(), win32_path(data_folder + L"\\" + name).c_str(), TRUE);
}

void CQuillmereApp::load_stored_lists()
{
    if (core_.data_folder.empty()) return;
    const std::string& folder = core_.data_folder;
    // What each load found decides whether this run may write the file.
    ::stored_files& files = core_.stored_files();

    std::string default_nick = core_.default_identity().nick;
    const list_load_result identities_read =
        load_identities(core_.identities(), folder, default_nick, ask_yes_no, IDS_IDENTITIES_DAMAGED);
    const bool default_fell_back = choose_default_identity(core_.identities(), default_nick, core_.default_identity());
    // The default chosen is what memory goes back to should the file stay as it is.
    files.loaded(identities_file_name, identities_read);
    if (default_fell_back) {
        // The program's own fix-up, not the user's change: a damaged file the
        // user just kept is not written and no more said about it.
        const ::stored_files::action fix_up(files, change_origin::program);
        files.save(identities_file_name, [this](const std::string& to) {
            return save_identities(core_.identities(), core_.default_identity().nick, to);
        });
    }

    files.loaded(servers_file_name, load_server_list(core_.servers(), folder));
    sort_servers(core_.servers());

    files.loaded(themes_file_name, load_themes_xml(folder, *theme_manager, ask_yes_no, IDS_THEMES_FILE_DAMAGED));
    files.loaded(appearances_file_name,
                 load_appearances_xml(folder, window_settings_table, ask_yes_no, IDS_APPEARANCES_FILE_DAMAGED));
    saved_window_settings_ = window_settings_text(window_settings_table);
    files.loaded(favourites_file_name, load_favourites(favourites_, ask_yes_no, IDS_FAVOURITES_DAMAGED));
    favourites_menu_.rebuild();
    files.loaded(auto_join_list_file_name,
                 load_auto_join_list(core_.auto_join_list(), folder, ask_yes_no, IDS_AUTO_JOIN_DAMAGED));
    files.loaded(connection_scripts_file_name,
                 load_connection_scripts(core_.connection_scripts(), folder, ask_yes_no, IDS_SCRIPTS_DAMAGED));
    files.loaded(ignore_list_file_name,
                 load_ignore_list(core_.ignore_list(), folder, ask_yes_no, IDS_IGNORE_LIST_DAMAGED));
    files.loaded(notify_list_file_name,
                 load_notify_list(core_.notify_list(), folder, ask_yes_no, IDS_NOTIFY_LIST_DAMAGED));
    files.loaded(auto_mode_list_file_name,
                 load_auto_mode_list(core_.auto_mode_list(), folder, ask_yes_no, IDS_AUTO_MODE_DAMAGED));
    files.loaded(macros_file_name, load_macros(core_.macros(), folder, ask_yes_no, IDS_MACROS_DAMAGED));
    files.loaded(keywords_file_name, load_keywords(keyword_list, folder, ask_yes_no, IDS_KEYWORDS_DAMAGED));
}

window_settings& CQuillmereApp::GetWindowSettings(const chat_target& target)
{
    return window_settings_table.lookup(window_key(target.session().server().server_group, target.bare_name()));
}

const window_settings& CQuillmereApp::ReadWindowSettings(const chat_target& target) const
{
    static const window_settings none{};
    const window_settings* record =
        window_settings_table.find(window_key(target.session().server().server_group, target.bare_name()));
    return record ? *record : none;
}

void CQuillmereApp::CopyWindowSettings(const chat_target& target, const std::string& name)
{
    const window_settings* before =
        window_settings_table.find(window_key(target.session().server().server_group, name));
    GetWindowSettings(target) = before ? *before : window_settings{};
}
