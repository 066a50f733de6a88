// The recent-server list's side of the application: choosing an entry connects
// its identity to its server, or brings the connection's window forward.

#include <algorithm>
#include <string>
#include <vector>

#include "app/quillmere_app.h"
#include "app/quillmere_doc.h"
#include "app/recent_server_list.h"
#include "foundation/ci_string.h"
#include "framework/cstring_text.h"
#include "framework/frame_wnd.h"
#include "framework/module_state.h"
#include "framework/view.h"
#include "irc/chat_target.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/session_performer.h"
#include "res/app_ids.h"

namespace {

// Turns an entry of the recent-server list into an open connection. The entry's text is split into
// nick, group and server name, which are looked up among the stored identities and servers; then
// each live session for that pair is brought back, or a new one is connected if there is none. The
// nick is looked up through ci_string, whereas SessionsFor compares exactly, since it gets the
// identity's nick and not the entry's. The document of a new window comes back through the shared
// creating_document.
bool same_ascii_nick(const std::string& a, const std::string& b)
{
    return ci_string(a.begin(), a.end()) == ci_string(b.begin(), b.end());
}

}  // namespace

std::vector<session*> CQuillmereApp::SessionsFor(const server& entry, const std::string& nick)
{
    // A separate list of non-owning pointers, so callers that resume sessions while walking it do
    // not iterate over the session manager's own container.
    std::vector<session*> matching;
    for (const auto& s : core_.sessions().sessions())
        if (!session_has_ended(*s) && s->identity().nick == nick && s->connects_to(entry.id()))
            matching.push_back(s.get());
    return matching;
}

CDocument* CQuillmereApp::ResumeSession(session& s, const server& entry)
{
    // A failed resume is reported but does not stop here: the window still comes forward, so a
    // returned document does not mean the link works.
    if (!s.registered() && !s.resume(entry)) ShowLastNetworkError();
    ::server_target* const server_window = s.get_server_target(false);
    CQuillmereDoc* const document = server_window ? FindDocument(*server_window) : nullptr;
    CView* const view = document ? document->GetFirstView() : nullptr;
    if (CFrameWnd* const frame = view ? view->GetParentFrame() : nullptr) {
        // A window comes back from the task bar, but one that fills the screen keeps filling it.
        constexpr int restore_when_minimised = -1;
        // A frame with a parent lies inside the main window, which must come forward first; a
        // frame of its own is activated directly.
        if (frame->GetParent()) {
            if (auto* const main = dynamic_cast<CFrameWnd*>(m_pMainWnd)) main->ActivateFrame(restore_when_minimised);
            frame->ActivateFrame(settings.DisplayTabs ? SW_SHOWMAXIMIZED : SW_RESTORE);
        } else {
            frame->ActivateFrame(restore_when_minimised);
        }
        return document;
    }
    if (::server_target* const created = s.get_server_target(true)) {
        core_.show_target_window(*created);
        // Showing the target returns no document, so it is picked up from creating_document.
        return creating_document;
    }
    return nullptr;
}

CDocument* CQuillmereApp::OpenDocumentFile(const wchar_t* path)
{
    // The path is really the list entry's text, not a file name; null is parsed as an empty entry.
    const recent_server named = parse_recent_server_entry(to_utf8(CString(path ? path : L"")), recent_server_separator());

    const auto& known = core_.identity_entries();
    const auto chosen_identity = std::find_if(known.begin(), known.end(),
                                              [&](const identity& id) { return same_ascii_nick(id.nick, named.nick); });
    if (chosen_identity == known.end()) {
        AfxMessageBox(IDS_IDENTITY_NOT_FOUND, MB_ICONWARNING);
        return nullptr;
    }
    const server_list& servers = core_.servers();
    const auto chosen_server = std::find_if(servers.begin(), servers.end(), [&](const server& s) {
        // Group and name must both match, so equal names in two groups stay apart.
        return s.server_group == named.server_group && s.server_name == named.server_name;
    });
    if (chosen_server == servers.end()) {
        AfxMessageBox(IDS_SERVER_NOT_FOUND, MB_ICONWARNING);
        return nullptr;
    }

    CDocument* result = nullptr;
    // Cleared so that a document left from earlier is not taken for this connection's.
    creating_document = nullptr;
    // A copy: a connection may change the server list.
    const server target = *chosen_server;
    const identity used = core_.remember_last_server(*chosen_identity, target.id());

    const std::vector<session*> matching = SessionsFor(target, used.nick);
    // Every match is brought back, registered ones too; with several, the last one that yields a
    // document is returned.
    for (session* s : matching)
        if (CDocument* const document = ResumeSession(*s, target)) result = document;

    if (matching.empty()) {
        if (core_.sessions().connect(target, used, std::string()))
            result = creating_document;
        else
            ShowLastNetworkError();
    }
    creating_document = nullptr;
    return result;
}
