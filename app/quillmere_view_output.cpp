// The chat view's output: each message of the target as one styled paragraph,
// batched per idle pass, trimmed to the scroll-back limit, and the attention a
// window in the background draws to new text.

#include <algorithm>
#include <string_view>

#include "app/main_frame.h"
#include "app/message_paragraph.h"
#include "app/quillmere_app.h"
#include "app/quillmere_doc.h"
#include "app/quillmere_view.h"
#include "app/window_observer.h"
#include "appearance/irc_control_codes.h"
#include "foundation/irc_string.h"
#include "foundation/text_conversion.h"
#include "framework/module_state.h"
#include "irc/hostmask.h"
#include "irc/server_list.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "res/app_ids.h"

namespace {

bool same_nick(const chat_target& target, std::string_view a, std::string_view b)
{
    return names_equal(target.casemapping(), a, b);
}

// A bar the output has not set yet (under two lines) counts as at the bottom,
// as the output itself follows new text then.
bool scrolled_to_bottom(HWND output)
{
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(output, SB_VERT, &info)) return true;
    if (info.nPage == 0) return info.nMax <= info.nMin || info.nPos == info.nMax;
    return info.nPos == info.nMax - static_cast<int>(info.nPage) + 1;
}

HICON activity_icon(int size_metric)
{
    const int size = GetSystemMetrics(size_metric);
    const wchar_t* const name = MAKEINTRESOURCEW(IDI_ACTIVITY);
    return static_cast<HICON>(
        LoadImageW(AfxFindResourceHandle(name, RT_GROUP_ICON), name, IMAGE_ICON, size, size, LR_SHARED));
}

template <typename Char>
void append_paragraph(HWND output, std::uint32_t id, const styled_paragraph<Char>& paragraph)
{
    const basic_vx_paragraph<Char> record{paragraph.text.data(), static_cast<std::int32_t>(paragraph.text.size()),
                                          paragraph.runs.data(), static_cast<std::int32_t>(paragraph.runs.size())};
    if constexpr (sizeof(Char) == 1) {
        SendMessageA(output, VXM_SETMARKER, id, 0);
        SendMessageA(output, VXM_APPENDPARAGRAPH, 0, reinterpret_cast<LPARAM>(&record));
    } else {
        SendMessageW(output, VXM_SETMARKER, id, 0);
        SendMessageW(output, VXM_APPENDPARAGRAPH, 0, reinterpret_cast<LPARAM>(&record));
    }
}

}  // namespace

BOOL(WINAPI* CQuillmereView::flash_window)(PFLASHWINFO) = ::FlashWindowEx;

const hostmask& CQuillmereView::sender_of(const irc_message& message) const
{
    sender_.casemapping = target_->casemapping();
    sender_.read(message.prefix);
    return sender_;
}

bool CQuillmereView::IsOwnNickMessage(const irc_message& message) const
{
    const std::string& own = target_->session().nick();
    switch (message.kind) {
    case message_kinds::nick:
    case message_kinds::join:
        return same_nick(*target_, sender_of(message).nick, own);
    case message_kinds::kick: return message.params.size() >= 2 && same_nick(*target_, message.params[1], own);
    default: return false;
    }
}

bool CQuillmereView::IsOwnLine(const irc_message& message) const
{
    if (message.kind != message_kinds::nick && message.kind != message_kinds::join &&
        message.kind != message_kinds::kick)
        return false;
    // The own nick of the time the line was first shown, not of now.
    auto* document = dynamic_cast<CQuillmereDoc*>(GetDocument());
    const auto decide = [this, &message] { return IsOwnNickMessage(message); };
    return document ? document->own_nick_line(message, decide) : decide();
}

void CQuillmereView::DisplayMessage(const irc_message& message)
{
    if (!target_ || !output.m_hWnd || !window_shows_kind(message.kind, target_->type())) return;
    const bool self = IsOwnLine(message);
    if (message.kind == message_kinds::nick) {
        const session& s = target_->session();
        if (target_->core().is_ignored(target_->casemapping(), s.server().id(), sender_of(message))) return;
    }
    if (!passes_show_filters(message, options_, self)) return;

    CQuillmereApp& app = *get_app();
    const auto& history = target_->history();
    if (!replaying_ && app.output_batch.in_pass() && !history.empty() && &history.back() == &message) {
        // The batch is formatted when it is shown, and only as much of it as
        // the output keeps: more would be trimmed again unseen.
        if (waiting_.size() >= scroll_back_limit()) waiting_.pop_front();
        waiting_.push_back({message.id, self});
        app.output_batch.waiting(*this);
        return;
    }
    flush_output();
    if (!AppendMessage(message, self)) return;
    if (!replaying_) {
        TrimOutput();
        DrawAttention();
    }
}

bool CQuillmereView::AppendMessage(const irc_message& message, bool self)
{
    if (!FormatParagraph(message, self)) return false;
    if (is_ansi_encoding(encoding_))
        append_paragraph(output.m_hWnd, message.id, narrow_paragraph_.paragraph);
    else
        append_paragraph(output.m_hWnd, message.id, wide_paragraph_.paragraph);
    return true;
}

bool CQuillmereView::FormatParagraph(const irc_message& message, bool self)
{
    static const std::string reset_suffix(1, char(irc_code_reset));
    static const std::string no_suffix;
    message.format(line_, *target_, contains_irc_control_codes(message.text) ? reset_suffix : no_suffix, self, true);
    if (line_.empty()) return false;

    const text_category category = base_category(message);
    const appearance& look = GetAppearance();
    const keyword_list* keywords =
        message.origin == message_origin::received ? &get_app()->keyword_list : nullptr;
    if (is_ansi_encoding(encoding_)) {
        narrow_paragraph_.paragraph.text.swap(line_);
        build_paragraph(narrow_paragraph_, category, look, options_.formatting, keywords);
    } else {
        utf8_to_utf16(line_, wide_paragraph_.paragraph.text);
        build_paragraph(wide_paragraph_, category, look, options_.formatting, keywords);
    }
    return true;
}

void CQuillmereView::flush_output()
{
    show_member_changes();
    if (waiting_.empty()) return;
    get_app()->output_batch.forget(*this);
    if (!output.m_hWnd || !target_) {
        waiting_.clear();
        return;
    }
    // The waiting messages are the history's, in its order: walking both back
    // from the newest finds each; one that has left the history (with all
    // before it) would no longer be shown by a rebuild either.
    const auto& history = target_->history();
    std::size_t at = history.size();
    for (auto waiting = waiting_.rbegin(); waiting != waiting_.rend(); ++waiting) {
        while (at > 0 && history[at - 1].id != waiting->id) --at;
        if (at == 0) break;
        --at;
        flushing_.emplace_back(&history[at], waiting->self);
    }
    waiting_.clear();
    // All formatted first, then appended in one message.
    const auto show = [this](auto& work, auto& batch) {
        for (auto message = flushing_.rbegin(); message != flushing_.rend(); ++message)
            if (FormatParagraph(*message->first, message->second)) batch.add(message->first->id, work.paragraph);
        flushing_.clear();
        if (batch.empty()) return false;
        batch.send(output.m_hWnd);
        return true;
    };
    const bool shown = is_ansi_encoding(encoding_) ? show(narrow_paragraph_, narrow_flush_)
                                                   : show(wide_paragraph_, wide_flush_);
    if (!shown) return;
    TrimOutput();
    DrawAttention();
}

void CQuillmereView::drop_waiting_output()
{
    waiting_.clear();
    // Forgotten by the batch, the view would never be flushed: the member
    // list's waiting changes are shown now.
    show_member_changes();
    if (CQuillmereApp* app = get_app()) app->output_batch.forget(*this);
}

std::size_t CQuillmereView::scroll_back_limit() const
{
    return std::max<std::size_t>(1, target_ ? target_->history_limit() : 1);
}

void CQuillmereView::TrimOutput()
{
    if (!output.m_hWnd) return;
    const auto count = static_cast<std::size_t>(output.SendMessage(VXM_GETPARAGRAPHCOUNT));
    const std::size_t limit = scroll_back_limit();
    if (count > limit) output.SendMessage(VXM_REMOVEPARAGRAPHS, 0, static_cast<LPARAM>(count - limit));
}

void CQuillmereView::Rebuild(LPARAM hint_object)
{
    // The history holds what waits, and shows it again; the member list's
    // changes are not in it, and are shown as the waiting output is dropped.
    drop_waiting_output();
    if (!target_) return;
    replaying_ = true;
    for (const irc_message& message : target_->history()) OnUpdate(nullptr, reinterpret_cast<LPARAM>(&message), hint_object);
    replaying_ = false;
    TrimOutput();
}

void CQuillmereView::ShowMessage(const irc_message& message)
{
    flush_output();
    if (GetActiveView() == this && output.m_hWnd) output.SendMessage(VXM_SCROLLTOMARKER, message.id);
}

bool CQuillmereView::in_sight() const
{
    return target_ && output.m_hWnd && scrolled_to_bottom(output.m_hWnd) &&
           get_app()->core().sessions().last_activated() == target_;
}

void CQuillmereView::DrawAttention()
{
    CQuillmereApp& app = *get_app();
    if (!target_ || !output.m_hWnd || in_sight()) return;
    CFrameWnd* const frame = GetParentFrame();
    if (!frame || !frame->m_hWnd) return;
    FLASHWINFO flash{sizeof(FLASHWINFO), frame->m_hWnd, FLASHW_ALL, 3, 0};
    if (!::GetParent(frame->m_hWnd)) {
        if (app.settings.FlashWindow) flash_window(&flash);
        return;
    }
    if (window_observer* tabs = app.GetTabBar()) tabs->window_activity(target_);
    StartIconFlash();
    CWnd* const main = app.m_pMainWnd;
    if (!main || !main->m_hWnd || !app.settings.FlashWindow) return;
    if (main->IsIconic() || app.m_pActiveWnd != main) {
        flash.hwnd = main->m_hWnd;
        flash_window(&flash);
    }
}

void CQuillmereView::StartIconFlash()
{
    if (icon_flash_) return;
    if (const auto* main = dynamic_cast<const CMDIFrameWnd*>(get_app()->m_pMainWnd)) {
        BOOL maximised = FALSE;
        main->MDIGetActive(&maximised);
        if (maximised) return;
    }
    CFrameWnd* const frame = GetParentFrame();
    if (!frame || !frame->m_hWnd) return;
    icon_flash_ = std::make_unique<icon_flash_timer>(get_app()->core().timers(), frame->m_hWnd,
                                                     activity_icon(SM_CXICON), activity_icon(SM_CXSMICON),
                                                     [this] { icon_flash_.reset(); });
}
