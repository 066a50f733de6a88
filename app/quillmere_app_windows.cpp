// The application's chat windows: the six document templates, opening a
// target's window or bringing it forward, moving a window between the main
// window and the desktop, and the core's questions about windows.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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
#include "dialogs/resource_text.h"
#include "foundation/template_text.h"
#include "foundation/text_conversion.h"
#include "foundation/visible_text.h"
#include "framework/cstring_text.h"
#include "framework/doc_template.h"
#include "framework/module_state.h"
#include "irc/chat_target.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "res/app_ids.h"

namespace {

// While the network stays busy, the user is told of the conversations that go
// on without a window this long after the first.
constexpr std::uint64_t windowless_notice_wait_ms = 1000;

// The application tells of a chat window that could not be made in the
// windows the user works in: a box for each would pile up when windows run out.
class chat_doc_template final : public CMultiDocTemplate {
public:
    using CMultiDocTemplate::CMultiDocTemplate;
    void ReportFailedDocument() override {}
};

// A window the network opened leaves the focus where the user is typing.
class focus_kept {
public:
    explicit focus_kept(bool keep) : focus_(keep ? ::GetFocus() : nullptr) {}
    focus_kept(const focus_kept&) = delete;
    focus_kept& operator=(const focus_kept&) = delete;
    ~focus_kept()
    {
        if (focus_ && ::IsWindow(focus_) && ::GetFocus() != focus_) ::SetFocus(focus_);
    }

private:
    HWND focus_;
};

template <class Frame, class View>
std::unique_ptr<CDocTemplate> chat_template(UINT resource_id)
{
    return std::make_unique<chat_doc_template>(resource_id, fw::make_document<CQuillmereDoc>(),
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
    waiting_windows_.window_gone(document.target());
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
        if (waiting_windows_.half_made(target)) {
            // Shown in its turn, after the pass; asked for by the user, now.
            if (waiting_windows_.must_wait()) return;
            waiting_windows_.shown_early(target);
            show_made_window(target);
        }
        target.activate();
        return;
    }
    // The windows live in the main window: without it (before it is made, or
    // once it has gone) nothing opens.
    if (!m_pMainWnd || !m_pMainWnd->GetSafeHwnd()) return;
    const bool waiting = waiting_windows_.contains(target);
    // Opened by the network, and not asked for by the user since (a windowless
    // one asked for again is the user's).
    const bool for_network =
        waiting ? waiting_windows_.opened_by_peer(target) : target.incoming() && !windowless_.holds(target);
    if (for_network && !waiting && !room_for_network_window()) {
        hold_windowless(target);
        return;
    }
    // A window costs more than a network pass may take: one asked for while
    // the sockets are served is made after the pass, when its turn comes.
    if (waiting_windows_.must_wait()) {
        waiting_windows_.push(target, for_network);
        return;
    }
    // Asked for again by the same action (/query makes the private chat, then
    // brings it up): the answer stands.
    if (&target == window_failed_) return;
    const bool hidden = waiting_windows_.first_part_due(target) && for_network;
    if (open_target_window(target, hidden)) {
        if (hidden) waiting_windows_.made_hidden(target);
        // Asked for by the user: in front, even where the network opened it.
        if (!for_network && target.incoming()) target.activate();
    } else {
        window_failed_ = &target;
        if (for_network) {
            hold_windowless(target);
        } else {
            std::string shown;
            tell_in_sight(target.session(), fill_template(resource_utf8(IDS_WINDOW_NOT_MADE),
                                                          {{"%N%", visible_name(target.name(), shown)}}));
        }
    }
    waiting_windows_.remove(&target);
}

bool CQuillmereApp::open_target_window(chat_target& target, bool hidden)
{
    if (target.type() == target_type::server) {
        const session& s = target.session();
        const std::string entry =
            recent_server_entry({s.identity().nick, s.server().server_group, s.server().server_name});
        AddToRecentFileList(to_cstring(entry));
    }

    CDocTemplate* chosen =
        ChatTemplate(opens_on_desktop(target.type(), settings, ReadWindowSettings(target), open_on_desktop), target.type());
    if (!chosen) return false;
    // Held while its window is made: a window that fails half-way lets go of
    // the target, which nothing else would keep.
    windowless_.hold(target);
    {
        const focus_kept focus(target.incoming());
        chosen->OpenDocumentFile(nullptr, hidden ? FALSE : TRUE);
    }
    if (!FindDocument(target)) return false;
    windowless_.let_go(&target);
    return true;
}

void CQuillmereApp::show_made_window(chat_target& target)
{
    CQuillmereDoc* document = FindDocument(target);
    CView* view = document ? document->GetFirstView() : nullptr;
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    CDocTemplate* chosen = document ? document->GetDocTemplate() : nullptr;
    if (!frame || !chosen) return;
    const focus_kept focus(true);
    chosen->InitialUpdateFrame(frame, document, TRUE);
}

bool CQuillmereApp::room_for_network_window() const
{
    return chat_documents_.size() + waiting_windows_.opened_by_peer_count() < most_network_windows;
}

void CQuillmereApp::hold_windowless(chat_target& target)
{
    windowless_.hold(target);
    waiting_windows_.remove(&target);
    if (!windowless_told_ && !windowless_untold_since_) windowless_untold_since_ = GetTickCount64();
}

void CQuillmereApp::windowless_activated(chat_target& target)
{
    // Held while its window is being made, which activates it.
    if (FindDocument(target)) return;
    core_.show_target_window(target);
    if (FindDocument(target) || waiting_windows_.contains(target)) return;
    // No window: the user stays in the one in front, where what is for no
    // window in particular keeps going.
    const CQuillmereView* in_front = CQuillmereView::GetActiveView();
    if (chat_target* shown = in_front ? in_front->GetTarget() : nullptr; shown && shown != &target) shown->activate();
}

void CQuillmereApp::tell_of_windowless(bool network_busy)
{
    if (windowless_.empty()) {
        windowless_told_ = false;
        windowless_untold_since_.reset();
        return;
    }
    if (!windowless_untold_since_) return;
    if (network_busy && GetTickCount64() - *windowless_untold_since_ < windowless_notice_wait_ms) return;
    windowless_untold_since_.reset();
    windowless_told_ = true;
    const auto& sessions = core_.sessions().sessions();
    if (sessions.empty()) return;
    const std::string count = std::to_string(windowless_.size());
    chat_target* active = core_.sessions().last_activated();
    tell_in_sight(active ? active->session() : *sessions.front(),
                  fill_template(resource_utf8(IDS_WINDOWLESS_CONVERSATIONS), {{"%N%", count}}));
}

void CQuillmereApp::tell_in_sight(session& s, const std::string& text)
{
    chat_target* shown_in = core_.sessions().last_activated();
    if (!shown_in || !FindDocument(*shown_in)) {
        const CQuillmereView* in_front = CQuillmereView::GetActiveView();
        shown_in = in_front ? in_front->GetTarget() : nullptr;
    }
    if (!shown_in) shown_in = s.get_server_target(false);
    if (!shown_in) return;
    irc_message line(static_cast<std::uint32_t>(shown_in->session().next_message_id()), message_origin::received);
    line.text = text;
    shown_in->deliver(line);
}

void CQuillmereApp::is_utf8(chat_target& target, bool& answer)
{
    answer = is_utf8_encoding(effective(ReadWindowSettings(target).encoding, settings.FormatEncoding));
}

void CQuillmereApp::collect_windows(session& s, std::vector<chat_target*>& targets)
{
    for (const auto& [target, document] : chat_documents_)
        if (&target->session() == &s) targets.push_back(const_cast<chat_target*>(target));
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
