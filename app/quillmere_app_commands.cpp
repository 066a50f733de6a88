// The application's own menu commands: Connect and Join, with their menu
// states, and the managers of the stored lists.

#include "app/quillmere_app.h"

#include "dialogs/connect_dialog.h"
#include "dialogs/connection_prompts.h"
#include "dialogs/edit_identity_dialog.h"
#include "dialogs/edit_server_dialog.h"
#include "dialogs/manage_favourites_dialog.h"
#include "dialogs/macro_dialogs.h"
#include "dialogs/manage_keywords_dialog.h"
#include "dialogs/manage_identities_dialog.h"
#include "dialogs/manage_servers_dialog.h"
#include "dialogs/server_order.h"
#include "dialogs/stored_list_managers.h"
#include "foundation/net/socket_manager.h"
#include "framework/cmd_target.h"
#include "framework/cstring_text.h"
#include "framework/module_state.h"
#include "framework/ui_hooks.h"
#include "framework/wnd.h"
#include "irc/chat_target.h"
#include "irc/server_list_file.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/auto_mode_list.h"
#include "model/session_performer.h"
#include "res/app_ids.h"

// Runs the menu commands against the shared core, opening dialogs owned by the main window.
// Connecting goes in stages: an identity must exist, then a server, then a pair is chosen if
// either list holds more than one, and last an unregistered session is resumed or a new one
// started. Cancelling a dialog ends the command, but an identity or server stored in an earlier
// stage stays stored. Joining and its menu state both start from the conversation activated last,
// and the managers mostly just open their dialog.
void CQuillmereApp::OnFileConnect()
{
    if (starting) return;
    identity_list& identities = core_.identities();
    if (identities.empty()) {
        identity values;
        if (!edit_new_identity(values)) return;
        core_.set_default_identity(values);
        identities.add(values);
        // Taken back when identities.xml could not take it; the warning says why.
        if (identities.empty()) return;
    }
    server_list& servers = core_.servers();
    // Stays default-constructed unless a server is created below, so the choice dialog gets a
    // particular id only for a server made in this very run.
    server_id preselect;
    if (servers.empty()) {
        if (AfxMessageBox(IDS_SERVER_LIST_EMPTY, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        server values;
        if (!edit_new_server(values)) return;
        servers.push_back(values);
        sort_servers(servers);
        core_.stored_files().save(servers_file_name,
                                  [&servers](const std::string& folder) { return save_server_list(servers, folder); });
        // Kept as an id because the sort may have moved the new entry away from the end of the
        // list.
        preselect = values.id();
    }

    // Both lists hold at least one entry by now, so front() is valid. One identity and one server
    // connect without asking; one identity and three servers bring up the dialog, whose choice
    // replaces these pointers.
    const identity* chosen_identity = &identities.entries().front();
    const server* chosen_server = &servers.front();
    if ((identities.size() > 1 || servers.size() > 1) &&
        !choose_connection(preselect, chosen_identity, chosen_server))
        return;
    // A copy: the connection may change the server list.
    const server target = *chosen_server;
    // From here on the session search and the connection use the identity handed back, not the one
    // the pointer names.
    const identity used = core_.remember_last_server(*chosen_identity, target.id());

    // A connection to that server under that nick without a working link
    // (waiting to try again, trying, or given up) goes on in the windows it
    // still has; one that works stays as it is beside a new one.
    bool resumed = false;
    // With two matches, one registered and one not, only the second is resumed and no new
    // connection is made. If all are registered, resumed stays false and a new one opens.
    for (session* s : SessionsFor(target, used.nick)) {
        if (s->registered()) continue;
        ResumeSession(*s, target);
        resumed = true;
    }
    if (resumed) return;
    if (!core_.sessions().connect(target, used, std::string())) ShowLastNetworkError();
}

void CQuillmereApp::ShowNetworkError(int code, const std::string& text)
{
    // Without a main window the box simply gets no owner.
    const HWND owner = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    fw::message_box(owner, to_cstring(core_.format_network_error(code, text)), AfxGetAppName(), MB_ICONWARNING);
}

// Call it straight after the failed connect or resume: it takes no error but reads the last one
// the socket layer holds.
void CQuillmereApp::ShowLastNetworkError()
{
    socket_manager& sockets = core_.sockets();
    // The socket layer has recorded why, unless the start failed before it.
    if (sockets.last_error_code() == 0) sockets.set_last_error();
    ShowNetworkError(sockets.last_error_code(), sockets.last_error_text());
}

void CQuillmereApp::OnJoinChannel()
{
    chat_target* const target = core_.sessions().last_activated();
    if (!target) return;
    session& s = target->session();
    std::string channel;
    // OK with an empty name sends nothing, the same as a cancel.
    if (ask_channel_to_join(s, channel) && !channel.empty()) send_join(s, channel);
}

void CQuillmereApp::OnUpdateJoinChannel(CCmdUI* ui)
{
    const chat_target* const target = core_.sessions().last_activated();
    // Any type of conversation will do, as long as its session has a server connection; the
    // session need not be registered yet.
    ui->Enable(target && target->session().server_connection() != nullptr);
}

void CQuillmereApp::OnUpdateAddToFavourites(CCmdUI* ui)
{
    const chat_target* const target = core_.sessions().last_activated();
    // Greyed out for every conversation that is not a channel, and when there is none.
    ui->Enable(target && target->type() == target_type::channel);
}

void CQuillmereApp::OnManageIdentities()
{
    CManageIdentitiesDialog(m_pMainWnd).DoModal();
}

void CQuillmereApp::OnManageServers()
{
    CManageServersDialog(m_pMainWnd).DoModal();
}

void CQuillmereApp::OnIgnoreList()
{
    show_ignore_list(m_pMainWnd);
}

void CQuillmereApp::OnNotifyList()
{
    show_notify_list(m_pMainWnd);
}

void CQuillmereApp::OnAutoOpList()
{
    // The three automatic lists share one function, and the type passed here picks which of them
    // it shows.
    show_auto_mode_list(auto_mode_type::op, m_pMainWnd);
}

void CQuillmereApp::OnAutoVoiceList()
{
    show_auto_mode_list(auto_mode_type::voice, m_pMainWnd);
}

void CQuillmereApp::OnAutoBanKickList()
{
    show_auto_mode_list(auto_mode_type::ban_kick, m_pMainWnd);
}

void CQuillmereApp::OnManageFavourites()
{
    CManageFavouritesDialog(m_pMainWnd).DoModal();
}

void CQuillmereApp::OnMacros()
{
    CManageMacrosDialog(core_.macros(), m_pMainWnd).DoModal();
}

void CQuillmereApp::OnKeywords()
{
    CManageKeywordsDialog(keyword_list, m_pMainWnd).DoModal();
}

// On a cancel values is left untouched, so callers must stop on false instead of storing it.
bool CQuillmereApp::edit_new_identity(identity& values)
{
    CEditIdentityDialog dialog(nullptr, m_pMainWnd);
    if (dialog.DoModal() != IDOK) return false;
    // The first identity becomes the default whatever the box says.
    bool make_default = true;
    dialog.GetIdentity(values, make_default);
    return true;
}

bool CQuillmereApp::edit_new_server(server& values)
{
    CEditServerDialog dialog(nullptr, m_pMainWnd);
    if (dialog.DoModal() != IDOK) return false;
    dialog.GetServer(values);
    return true;
}

// OK without both an identity and a server counts as a cancel, so the two pointers are replaced
// together or not at all. They are used after the dialog is gone, so they must refer to entries
// that outlive it.
bool CQuillmereApp::choose_connection(const server_id& preselect, const identity*& chosen_identity,
                                      const server*& chosen_server)
{
    CConnectDialog dialog(preselect, m_pMainWnd);
    if (dialog.DoModal() != IDOK || !dialog.chosen_identity() || !dialog.chosen_server()) return false;
    chosen_identity = dialog.chosen_identity();
    chosen_server = dialog.chosen_server();
    return true;
}

bool CQuillmereApp::ask_channel_to_join(session& s, std::string& channel)
{
    ::server_target* const server_window = s.get_server_target(true);
    // Without a server target there is nothing to hand the dialog, so the caller sees the same
    // false as for a cancel.
    if (!server_window) return false;
    CJoinChannelDialog dialog(*server_window, m_pMainWnd);
    if (dialog.DoModal() != IDOK) return false;
    channel = to_utf8(dialog.channel());
    return true;
}
