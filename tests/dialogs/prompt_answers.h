#pragma once
// The application's answers that open the connection prompts and the channel
// list, as the shell gives them: a nickname the server refused opens the
// nickname prompt on the session's server window (and the core waits for it),
// and every LIST that goes out opens a new channel list. Also a pump that
// serves the network and the messages as the program's idle loop does.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "dialog_harness.h"
#include "dialogs/channel_list_dialog.h"
#include "dialogs/connection_prompts.h"
#include "foundation/net/socket_manager.h"
#include "irc/server_target.h"
#include "irc/session.h"
#include "client/client_core.h"
#include "client/client_core_observer.h"
#include "res/dialogs_ids.h"
#include "scripted_dialog.h"
#include "support/patience.h"

namespace dialog_test {

// Serves the network as the program's idle pass does, and pumps.
inline bool serve_until(client_core& core, const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = test_support::patience)
{
    return pump_until(condition, timeout, [&core] { core.sockets().poll(10); });
}

class prompt_answers final : public client_core_observer {
public:
    prompt_answers(client_core& core, CWnd& main) : core_(core), main_(main) { core_.add_observer(this); }
    ~prompt_answers() { core_.remove_observer(this); }
    prompt_answers(const prompt_answers&) = delete;
    prompt_answers& operator=(const prompt_answers&) = delete;

    void nickname_rejected(session& s, std::string&, bool&, bool& deferred) override
    {
        deferred = true;
        server_target* server_window = s.get_server_target(true);
        if (!server_window) return;
        open(new scripted_dialog<CNickInUseDialog>(destructions, *server_window, &main_), IDD_NICK_IN_USE);
    }

    void channel_list_started(session& s) override
    {
        server_target* server_window = s.get_server_target(true);
        if (!server_window) return;
        open(new scripted_dialog<CChannelListDialog>(destructions, *server_window, &main_), IDD_CHANNEL_LIST);
    }

    // The windows opened, in order; each dialog counts its end in destructions.
    std::vector<HWND> opened;
    int destructions = 0;

private:
    void open(CDialogBase* dialog, UINT template_id)
    {
        if (dialog->CreateModeless(template_id, &main_)) opened.push_back(dialog->m_hWnd);
    }

    client_core& core_;
    CWnd& main_;
};

}  // namespace dialog_test
