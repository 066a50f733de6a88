// The application's chat windows: the six document templates, opening a
// target's window or bringing it forward, moving a window between the main
// window and the desktop, and the core's questions about windows.

#include <memory>
#include <string>
#include <vector>

#include "app/child_frame.h"
#include "app/desktop_frame.h"
#include "app/main_frame.h"
#include "app/quillmere_app.h"
#include "app/quillmere_doc.h"
#include "app/quillmere_view.h"
#include "app/recent_server_list.h"
#include "app/view_options.h"
#include "dialogs/dcc_dialogs.h"
#include "dialogs/edit_appearance_dialog.h"
#include "foundation/text_conversion.h"
#include "framework/cstring_text.h"
#include "framework/doc_template.h"
#include "framework/module_state.h"
#include "irc/chat_target.h"
#include "irc/session.h"
#include "res/app_ids.h"

namespace {

template <class Frame, class View>
std::unique_ptr<CDocTemplate> chat_template(UINT resource_id)
{
    return std::make_unique<CMultiDocTemplate>(resource_id, fw::make_document<CQuillmereDoc>(),
                                               fw::make_frame<Frame>(), fw::make_view<View>());
}

}  // namespace

bool opens_on_desktop(int target_type, const settings& options, const window_settings& record, bool open_on_desktop)
{
    bool desktop =
        target_type == target_type::server ? options.OpenNewServerWindowOnDesktop : options.OpenNewWindowOnDesktop;
    desktop = effective(record.on_desktop, desktop);
    return desktop || open_on_desktop;
}

void CQuillmereApp::add_chat_templates()
{
    m_pDocManager = std::make_unique<CDocManager>();
    AddDocTemplate(chat_template<CChildFrame, CQuillmereServerView>(IDR_CHILD_FRAME));
    AddDocTemplate(chat_template<CChildFrame, CQuillmereChannelView>(IDR_CHILD_FRAME));
    AddDocTemplate(chat_template<CChildFrame, CQuillmereUserView>(IDR_CHILD_FRAME));
    AddDocTemplate(chat_template<CDesktopFrame, CQuillmereServerView>(IDR_DESKTOP_FRAME));
    AddDocTemplate(chat_template<CDesktopFrame, CQuillmereChannelView>(IDR_DESKTOP_FRAME));
    AddDocTemplate(chat_template<CDesktopFrame, CQuillmereUserView>(IDR_DESKTOP_FRAME));
}

CDocTemplate* CQuillmereApp::ChatTemplate(bool desktop, int target_type) const
{
    if (!m_pDocManager || target_type < target_type::server || target_type > target_type::query) return nullptr;
    const std::vector<CDocTemplate*> templates = m_pDocManager->GetTemplates();
    const std::size_t position = (desktop ? 3u : 0u) + static_cast<std::size_t>(target_type);
    return position < templates.size() ? templates[position] : nullptr;
}

void CQuillmereApp::GetDocuments(std::vector<CDocument*>& documents) const
{
    if (!m_pDocManager) return;
    for (const CDocTemplate* chat_template : m_pDocManager->GetTemplates()) {
        const std::vector<CDocument*> open = chat_template->GetDocuments();
        documents.insert(documents.end(), open.begin(), open.end());
    }
}

CQuillmereDoc* CQuillmereApp::FindDocument(const chat_target& target) const
{
    const auto found = chat_documents_.find(&target);
    return found == chat_documents_.end() ? nullptr : found->second;
}

void CQuillmereApp::DocumentOpened(CQuillmereDoc& document)
{
    if (const chat_target* target = document.target()) chat_documents_.try_emplace(target, &document);
}

void CQuillmereApp::DocumentClosed(const CQuillmereDoc& document)
{
    const auto found = chat_documents_.find(document.target());
    if (found != chat_documents_.end() && found->second == &document) chat_documents_.erase(found);
}

window_observer* CQuillmereApp::GetTabBar() const
{
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    return frame ? &frame->tab_bar : nullptr;
}

void CQuillmereApp::show_target(chat_target& target)
{
    if (FindDocument(target)) {
        target.activate();
        return;
    }
    // The windows live in the main window: without it (before it is made, or
    // once it has gone) nothing opens.
    if (!m_pMainWnd || !m_pMainWnd->GetSafeHwnd()) return;
    // A window costs more than a network pass may take: one asked for while
    // the sockets are served is made after the pass, when its turn comes.
    if (network_passes_ > 0) {
        waiting_windows_.push(target, target.incoming());
        return;
    }
    open_target_window(target);
    waiting_windows_.remove(&target);
}

void CQuillmereApp::open_target_window(chat_target& target)
{
    if (target.type() == target_type::server) {
        const session& s = target.session();
        const std::string entry =
            recent_server_entry({s.identity().nick, s.server().server_group, s.server().server_name});
        AddToRecentFileList(to_cstring(entry));
    }

    CDocTemplate* chosen =
        ChatTemplate(opens_on_desktop(target.type(), settings, GetWindowSettings(target), open_on_desktop), target.type());
    if (!chosen) return;
    const HWND focus = target.incoming() ? ::GetFocus() : nullptr;
    chosen->OpenDocumentFile(nullptr, TRUE);
    // A window the network opened leaves the focus where the user is typing.
    if (focus && ::IsWindow(focus) && ::GetFocus() != focus) ::SetFocus(focus);
}

void CQuillmereApp::is_utf8(chat_target& target, bool& answer)
{
    answer = is_utf8_encoding(effective(GetWindowSettings(target).encoding, settings.FormatEncoding));
}

void CQuillmereApp::dcc_offer_received(dcc_offer& offer)
{
    CDownloadPromptDialog::open(offer);
}

void CQuillmereApp::confirm_continue_connecting(session& s, bool& stop)
{
    if (windows_ending) {
        stop = true;
        return;
    }
    CString question;
    question.LoadString(IDS_CONTINUE_CONNECTING);
    std::string text = to_utf8(question);
    if (const std::size_t at = text.find("%S%"); at != std::string::npos)
        text.replace(at, 3, s.server().server_name);
    stop = AfxMessageBox(to_cstring(text), MB_YESNO | MB_ICONQUESTION) == IDNO;
}

void CQuillmereApp::MoveDocumentFrame(CFrameWnd* frame, bool to_desktop)
{
    auto* document = frame ? dynamic_cast<CQuillmereDoc*>(frame->GetActiveDocument()) : nullptr;
    chat_target* target = document ? document->target() : nullptr;
    CDocTemplate* chosen = target ? ChatTemplate(to_desktop, target->type()) : nullptr;
    if (!chosen) return;

    CWnd* main = m_pMainWnd;
    if (!to_desktop && main) {
        main->ShowWindow(main->IsIconic() ? SW_RESTORE : SW_SHOW);
        main->SetForegroundWindow();
    }

    frame->ShowWindow(SW_HIDE);
    creating_document = document;
    CFrameWnd* moved = chosen->CreateNewFrame(document, frame);
    creating_document = nullptr;
    if (!moved) {
        frame->ShowWindow(SW_SHOW);
        return;
    }
    // No longer the document's last frame: it goes at once.
    frame->SendMessage(WM_CLOSE);
    chosen->InitialUpdateFrame(moved, document, TRUE);

    if (moved->GetParent())
        moved->ShowWindow(settings.DisplayTabs ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    else
        moved->ShowWindow(SW_SHOWNORMAL);
    moved->ActivateFrame();
    if (to_desktop) {
        moved->SetForegroundWindow();
        if (main) main->ShowWindow(SW_MINIMIZE);
    }
    GetWindowSettings(*target).on_desktop = option<bool>(to_desktop);
}

bool CQuillmereApp::edit_window_appearance(CWnd* parent, appearance& look)
{
    theme edited;
    static_cast<appearance&>(edited) = look;
    CEditAppearanceDialog dialog(CEditAppearanceDialog::edit_appearance, true, edited, parent);
    if (dialog.DoModal() != IDOK) return false;
    look = dialog.m_theme;
    return true;
}
