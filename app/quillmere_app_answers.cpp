// The application's answers to the client core's questions that open prompts
// (server password, rejected nick, channel list, notify matches, macro errors),
// the Favourites menu's commands and the About box.

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/about_dialog.h"
#include "app/notify_popup.h"
#include "app/quillmere_app.h"
#include "dialogs/channel_list_dialog.h"
#include "dialogs/connection_prompts.h"
#include "dialogs/favourite_dialogs.h"
#include "dialogs/resource_text.h"
#include "dialogs/server_password_dialog.h"
#include "foundation/template_text.h"
#include "foundation/text_conversion.h"
#include "framework/cmd_target.h"
#include "framework/cstring_text.h"
#include "framework/module_state.h"
#include "framework/ui_hooks.h"
#include "irc/chat_target.h"
#include "irc/irc_message.h"
#include "irc/name_check.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/notify_list.h"
#include "res/app_ids.h"
#include "res/dialogs_ids.h"
#include "services/macro_list.h"

void CQuillmereApp::password_needed(session& s)
{
    // On top of everything, with no owner: the main window may not be up yet.
    CServerPasswordDialog dialog(s, nullptr);
    if (dialog.DoModal() == IDOK) s.set_password(dialog.take_password());
}

void CQuillmereApp::nickname_rejected(session& s, std::string&, bool&, bool& deferred)
{
    // Without its prompt the session would wait for a nick for ever: it is
    // left to the core, which closes it.
    ::server_target* const server_window = s.get_server_target(true);
    if (!server_window) return;
    // A burst of refusals while the prompt is open waits for that one answer.
    deferred = CNickInUseDialog::ask(*server_window, m_pMainWnd);
}

void CQuillmereApp::channel_list_started(session& s)
{
    ::server_target* const server_window = s.get_server_target(true);
    if (!server_window) return;
    auto* const list = new CChannelListDialog(*server_window, m_pMainWnd);
    list->CreateModeless(IDD_CHANNEL_LIST, m_pMainWnd);
}

void CQuillmereApp::notify_matched(notify_match_record& record)
{
    record.handle.reset();
    if (!record.entry || !record.match) return;
    const std::string& nick = record.match->nick;
    switch (record.entry->action) {
    case notify_action_tray: {
        chat_target* const target = core_.sessions().last_activated();
        if (!target) return;
        irc_message notice(static_cast<std::uint32_t>(target->session().next_message_id()), message_origin::received);
        notice.kind = message_kinds::notice;
        notice.text = notify_event_text(nick, record.kind);
        target->deliver(notice);
        return;
    }
    case notify_action_popup: {
        counted_ptr<notify_listener_handle> request(new notify_listener_handle(
            &core_.notify_monitor(), core_.notify_list().find_entry(*record.entry), nick, record.kind));
        if (open_notify_popup(request)) record.handle = std::move(request);
        return;
    }
    case notify_action_sound:
        // A sound still playing goes on; nothing waits for this one.
        fw::play_sound(utf8_to_utf16(record.entry->data).c_str(), nullptr, SND_FILENAME | SND_NOSTOP | SND_ASYNC);
        return;
    default:
        return;
    }
}

bool CQuillmereApp::open_notify_popup(const counted_ptr<notify_listener_handle>& request)
{
    if (CNotifyPopupDialog::open_count() >= CNotifyPopupDialog::most_open) return false;
    auto* const popup = new CNotifyPopupDialog(request, nullptr);
    return popup->CreateModeless(IDD_NOTIFY_POPUP, nullptr);
}

void CQuillmereApp::macro_error(const macro_entry& macro, int line, int code)
{
    UINT id = IDS_MACRO_TOO_DEEP;
    switch (code) {
    case macro_errors::syntax: id = IDS_MACRO_SYNTAX_ERROR; break;
    case macro_errors::too_few_parameters: id = IDS_MACRO_TOO_FEW_ARGUMENTS; break;
    case macro_errors::nickname_not_found: id = IDS_MACRO_PARAMETER_NOT_FOUND; break;
    case macro_errors::unusable_name: id = IDS_MACRO_UNUSABLE_NAME; break;
    case macro_errors::too_large: id = IDS_MACRO_TOO_LARGE; break;
    default: break;
    }
    const std::string filled = fill_template(resource_utf8(id), {{"%M%", macro.name}, {"%L%", std::to_string(line)}});
    // A macro may run inside the network's poll (a connection script's line): a
    // box there would hold every connection until it closes. It shows after the poll.
    QueueWarning(filled, AFX_IDS_APP_TITLE);
}

BOOL CQuillmereApp::OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info)
{
    if (code == CN_UPDATE_COMMAND_UI || code == CN_COMMAND) {
        const favourite_command_query query = code == CN_UPDATE_COMMAND_UI ? favourite_command_query::update
                                              : info                      ? favourite_command_query::handler
                                                                          : favourite_command_query::command;
        if (const std::optional<bool> handled = route_favourite_command(favourites_menu_, favourite_opener_, id, query))
            return *handled ? TRUE : FALSE;
    }
    return CWinApp::OnCmdMsg(id, code, extra, info);
}

void CQuillmereApp::OnAddToFavourites()
{
    chat_target* const target = core_.sessions().last_activated();
    if (!target || target->type() != target_type::channel) return;
    // Opening the favourite sends JOIN with the name: "#a,0" would part every channel.
    if (!check_channel(*target, target->bare_name())) return;
    favourite_folder* folder = &favourites_.root();
    const auto& children = folder->children();
    if (std::any_of(children.begin(), children.end(), [](const auto& node) { return node->is_folder(); })) {
        CSelectFolderDialog dialog(*target, m_pMainWnd);
        if (dialog.DoModal() != IDOK) return;
        folder = &dialog.chosen_folder();
    }
    const session& s = target->session();
    favourites_.add_favourite(*folder, server_id{s.server().server_group, "*"}, s.identity().nick,
                              target->bare_name(), 0);
}

void CQuillmereApp::OnAppAbout()
{
    CAboutDialog(nullptr).DoModal();
}
