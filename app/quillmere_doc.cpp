#include "app/quillmere_doc.h"

#include <mmsystem.h>

#include <algorithm>
#include <vector>

#include "app/chat_window_title.h"
#include "app/keyboard_hold.h"
#include "app/quillmere_app.h"
#include "app/quillmere_view.h"
#include "app/window_observer.h"
#include "foundation/ci_string.h"
#include "foundation/text_conversion.h"
#include "framework/frame_wnd.h"
#include "framework/ui_hooks.h"
#include "irc/message_kind.h"
#include "irc/session.h"
#include "client/client_core.h"
#include "services/keyword_words.h"

namespace {

bool same_ignoring_case(const std::string& a, const std::string& b)
{
    return ci_string(a.data(), a.size()) == ci_string(b.data(), b.size());
}

bool keyword_matches(const keyword_entry& entry, const std::string& text, const std::vector<std::string>& words)
{
    if (entry.whole_word) {
        for (const std::string& word : words)
            if (same_ignoring_case(word, entry.keyword)) return true;
        return false;
    }
    const ci_string folded(text.data(), text.size());
    return folded.find(ci_string(entry.keyword.data(), entry.keyword.size())) != ci_string::npos;
}

}  // namespace

CQuillmereDoc::CQuillmereDoc()
    : timer(get_client_core()->timers(), keyword_refresh_ms), target_(get_client_core()->current_target())
{
    CQuillmereApp& app = *get_app();
    app.creating_document = this;
    app.DocumentOpened(*this);
    app.keyword_list.add_observer(this);
    if (target_) target_->add_observer(this);
}

CQuillmereDoc::~CQuillmereDoc()
{
    CQuillmereApp& app = *get_app();
    if (app.creating_document == this) app.creating_document = nullptr;
    app.DocumentClosed(*this);
    app.keyword_list.remove_observer(this);
    // A target that announced its end has already let go of this document.
    if (target_ && !closing_) target_->remove_observer(this);
}

void CQuillmereDoc::SetTitle(const wchar_t*)
{
    CDocument::SetTitle(target_ ? chat_window_title(*target_).c_str() : L"");
}

BOOL CQuillmereDoc::OnNewDocument()
{
    return target_ && CDocument::OnNewDocument();
}

BOOL CQuillmereDoc::OnOpenDocument(const wchar_t*)
{
    return FALSE;
}

void CQuillmereDoc::OnCloseDocument()
{
    if (!closing_ && target_ &&
        (target_->type() == target_type::channel || target_->type() == target_type::query)) {
        // The window goes when the target does (destroying); this document may
        // already be gone when close returns.
        closed_by_user_ = true;
        target_->close();
        return;
    }
    CDocument::OnCloseDocument();
}

bool CQuillmereDoc::own_nick_line(const irc_message& message, const std::function<bool()>& decide)
{
    auto entry = std::lower_bound(own_nick_lines_.begin(), own_nick_lines_.end(), message.id,
                                  [](const own_nick_line_entry& line, std::uint32_t id) { return line.id < id; });
    if (entry != own_nick_lines_.end() && entry->id == message.id) return entry->own;
    const bool own = decide();
    own_nick_lines_.insert(entry, {message.id, own});
    // Lines the history no longer holds are never shown again.
    if (target_ && !target_->history().empty()) {
        const std::uint32_t oldest = target_->history().front().id;
        while (!own_nick_lines_.empty() && own_nick_lines_.front().id < oldest) own_nick_lines_.pop_front();
    }
    return own;
}

void CQuillmereDoc::message_added(chat_target&, irc_message& message, void* extra)
{
    // What a server says after reading the QUIT at the end reaches the logs
    // only: the windows, hidden, go with the process, and a line into each of
    // a thousand of them took longer than the rest of the end.
    if (get_app()->program_ending()) return;
    UpdateAllViews(nullptr, reinterpret_cast<LPARAM>(&message), reinterpret_cast<LPARAM>(extra));
    if (changes_window_title(message.kind)) caption_changed(*target_);
    if (message.origin == message_origin::received &&
        (message.kind == message_kinds::privmsg || message.kind == message_kinds::notice))
        play_keyword_sound(message);
}

void CQuillmereDoc::play_keyword_sound(const irc_message& message) const
{
    const auto sounds = [](const keyword_entry& entry) {
        return entry.enabled && entry.play_sound && !entry.sound_file.empty();
    };
    const auto& entries = get_app()->keyword_list.entries();
    // Most lists have no keyword that sounds: a flood's lines are not formatted
    // and cut into words for nothing.
    const auto first = std::find_if(entries.begin(), entries.end(), sounds);
    if (first == entries.end()) return;
    // The line as the windows show it, so the sender's nick and the time stamp count too.
    const std::string text = message.format(*target_, std::string(), false, true);
    const std::vector<std::string> words = split_keyword_text(text);
    for (auto entry = first; entry != entries.end(); ++entry) {
        if (!sounds(*entry) || !keyword_matches(*entry, text, words)) continue;
        // A sound still playing goes on; this one is then not heard.
        fw::play_sound(utf8_to_utf16(entry->sound_file).c_str(), nullptr, SND_FILENAME | SND_NOSTOP | SND_ASYNC);
        return;
    }
}

void CQuillmereDoc::activated(chat_target& t)
{
    if (const CQuillmereView* active = CQuillmereView::GetActiveView(); active && active->GetTarget() == &t) return;
    CView* view = GetFirstView();
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    if (!frame) return;
    int show = SW_RESTORE;
    if (frame->GetParent() && get_app()->settings.DisplayTabs) show = SW_SHOWMAXIMIZED;
    frame->ActivateFrame(show);
    if (CView* active = frame->GetActiveView()) active->SetFocus();
}

bool CQuillmereDoc::has_keyboard(std::string& draft) const
{
    const HWND focus = ::GetFocus();
    if (!focus) return false;
    for (CView* view : GetViews()) {
        const CFrameWnd* frame = view->GetParentFrame();
        const HWND window = frame ? frame->GetSafeHwnd() : view->GetSafeHwnd();
        if (!window || (focus != window && !::IsChild(window, focus))) continue;
        if (const auto* chat = dynamic_cast<const CQuillmereView*>(view)) draft = chat->GetInputText();
        return true;
    }
    return false;
}

void CQuillmereDoc::destroying(chat_target& t)
{
    if (closing_) return;
    closing_ = true;
    // Unsubscribing is all a dying target allows; it also drops this document
    // from every notification still walking the target's observers.
    t.remove_observer(this);
    // A new target may take the dying one's address while this document waits to go.
    CQuillmereApp& app = *get_app();
    app.DocumentClosed(*this);
    if (app.ends_with_windows_open()) {
        // The window stays, hidden with the program, until the process ends.
        target_ = nullptr;
        return;
    }

    // The network closed the window the user types in: what they go on typing
    // reaches no other window, and what they typed is kept.
    unsent_draft draft{&t.session(), t.bare_name(), {}, true};
    const bool program_ending = app.quitting || !app.m_pMainWnd || !app.m_pMainWnd->IsWindowVisible();
    const bool held = !closed_by_user_ && !program_ending && has_keyboard(draft.text);
    if (held && keyboard_hold::holds(::GetFocus())) {
        // The keyboard landed here when another window closed: the line in it
        // was left there, not being typed.
        draft.typing = false;
    } else if (!held && !closed_by_user_ && !program_ending) {
        draft.text = typed_text();
        draft.typing = false;
    }
    // A line left in a window is kept too, unless the window goes at the user's
    // word (a part, a quit, the server window closed).
    if (!draft.typing && (t.left_as_asked() || t.session().quit_asked())) draft.text.clear();
    draft.text = t.hidden_input(draft.text);
    {
        const keyboard_hold::closing_window closing(held, draft.window_name);
        OnCloseDocument();  // this document is gone
    }
    if (held || !draft.text.empty()) keep_unsent_draft(draft);
}

std::string CQuillmereDoc::typed_text() const
{
    for (CView* view : GetViews())
        if (const auto* chat = dynamic_cast<const CQuillmereView*>(view)) return chat->GetInputText();
    return {};
}

void CQuillmereDoc::renamed(chat_target& t, const std::string&)
{
    caption_changed(t);
}

void CQuillmereDoc::caption_changed(chat_target& t)
{
    SetTitle(nullptr);
    if (window_observer* tabs = get_app()->GetTabBar()) tabs->window_updated(&t);
}

void CQuillmereDoc::online_changed(chat_target& t)
{
    if (window_observer* tabs = get_app()->GetTabBar()) tabs->window_updated(&t);
}

void CQuillmereDoc::schedule_refresh()
{
    list().add(this);
    restart();
}

void CQuillmereDoc::on_timer()
{
    UpdateAllViews(nullptr, 0, update_hint::keywords_changed);
}
