/*
 * Works out where a chat frame opens, how it is first shown and what its record keeps. The frame's
 * state takes its document and target from the application while the document is being created;
 * pre_create and show_command then read the record, and after end_first_activation save_placement
 * writes it for the next time. Access to the record goes through live_target, so with a closing
 * document or a released target the defaults apply and nothing is recorded.
 */
#include "app/chat_frame.h"

#include <algorithm>
#include <utility>

#include "app/main_frame.h"
#include "app/quillmere_app.h"
#include "app/quillmere_doc.h"
#include "app/quillmere_view.h"
#include "foundation/desktop.h"
#include "irc/chat_target.h"
#include "irc/session_manager.h"

namespace {

// The title buffer of a child frame, with its terminating zero.
constexpr std::size_t frame_title_buffer = 516;

bool opened_by_peer(const chat_target* target)
{
    return target && target->incoming();
}

}  // namespace

frame_creation_bounds chat_frame_bounds(SIZE last_normal_size, bool remember_window_pos, const window_settings& record)
{
    frame_creation_bounds bounds;
    // A main window last 900 by 600 gives 600 by 400; one of 300 by 300 would give 200 by 200 and
    // is raised to 400 by 256.
    bounds.cx = std::max<int>(last_normal_size.cx * 2 / 3, 400);
    bounds.cy = std::max<int>(last_normal_size.cy * 2 / 3, 256);
    if (!remember_window_pos || record.placement.empty()) return bounds;
    const window_placement& placement = record.placement.front();
    // Position and size are tested separately, since a placement recorded while the frame was
    // minimised or maximised need not have a rectangle.
    if (!placement.position.empty()) {
        bounds.has_position = true;
        bounds.x = placement.position.front().x;
        bounds.y = placement.position.front().y;
    }
    if (!placement.size.empty()) {
        bounds.cx = placement.size.front().cx;
        bounds.cy = placement.size.front().cy;
    }
    return bounds;
}

int chat_frame_show_command(bool desktop, bool first, int show, const settings& options,
                            const window_settings& record, bool opened_by_peer)
{
    if (!first) return show;
    const bool has = !record.placement.empty();
    const bool minimised = has && record.placement.front().iconic;
    const bool maximised = has && record.placement.front().zoomed;
    // The order of these rules matters, as a later one overrides an earlier one. A child frame
    // recorded as minimised first gets SW_MINIMIZE, then SW_SHOWMAXIMIZED when DisplayTabs is on,
    // and SW_SHOWNA if the other party opened it.
    if (options.RememberWindowIconized && minimised) show = SW_MINIMIZE;
    if (options.OpenNewWindowIconized && !has) show = SW_MINIMIZE;
    // A desktop frame returns to its maximised state only with RememberWindowIconized; a child
    // frame does so whatever that option says.
    if (desktop) {
        if (options.RememberWindowIconized && maximised) show = SW_SHOWMAXIMIZED;
    } else if (options.DisplayTabs || maximised) {
        show = SW_SHOWMAXIMIZED;
    }
    // Neither the window in front nor the focus changes for a conversation the
    // network opened (someone else's private chat, a join the user did not ask for).
    if (opened_by_peer) show = SW_SHOWNA;
    return show;
}

void record_frame_placement(window_settings& record, bool desktop, bool minimised, bool maximised, const RECT& rect)
{
    if (record.placement.empty()) record.placement = option<window_placement>(window_placement{});
    window_placement& placement = record.placement.front();
    placement.iconic = minimised;
    placement.zoomed = maximised;
    // The last normal rectangle stays.
    if (minimised || maximised) return;
    // A child frame's rectangle is in MDI client coordinates and a desktop frame's in screen
    // coordinates, so one must not overwrite the other. A record that names neither kind takes
    // both.
    if (!record.on_desktop.empty() && record.on_desktop.front() != desktop) return;
    placement.position = option<window_point>(window_point{rect.left, rect.top});
    placement.size = option<window_size>(window_size{rect.right - rect.left, rect.bottom - rect.top});
}

std::wstring chat_frame_title(const std::wstring& document_title, int window_number)
{
    const std::wstring number = window_number > 0 ? L":" + std::to_wstring(window_number) : std::wstring();
    // The buffer less its zero and the number: ":12" leaves 515 - 3 = 512 characters for the
    // document's title.
    std::size_t room = frame_title_buffer - 1 - number.size();
    // Cuts at an embedded zero; when there is none, find returns npos and the whole title is
    // taken.
    std::wstring title = document_title.substr(0, document_title.find(L'\0'));
    if (title.size() > room) {
        // Never half of a surrogate pair.
        if (title[room - 1] >= 0xD800 && title[room - 1] <= 0xDBFF) --room;
        title.resize(room);
    }
    return title + number;
}

// The cast gives null when no document, or one of another class, is being created, and the target
// is then null too. target_ is initialised from document_, so document_ must stay declared first.
chat_frame_state::chat_frame_state()
    : document_(dynamic_cast<CQuillmereDoc*>(get_app()->creating_document)),
      target_(document_ ? document_->target() : nullptr)
{
}

chat_target* chat_frame_state::release_target()
{
    // With the document gone as well, live_target returns null from here on, and document_ is not
    // touched again.
    document_ = nullptr;
    return std::exchange(target_, nullptr);
}

chat_target* chat_frame_state::live_target() const
{
    return document_ && !document_->closing() ? target_ : nullptr;
}

void chat_frame_state::pre_create(CREATESTRUCTW& cs, bool desktop) const
{
    static const window_settings none{};
    const chat_target* target = live_target();
    CQuillmereApp& app = *get_app();
    frame_creation_bounds bounds = chat_frame_bounds(CMainFrame::last_normal_size, app.settings.RememberWindowPos,
                                                     target ? app.ReadWindowSettings(*target) : none);
    // The monitor that showed the window last time may be gone or smaller now. Without a
    // remembered position there is nothing to fit.
    if (desktop && bounds.has_position) {
        const RECT fitted = fit_to_nearest_work_area(window_bounds{bounds.x, bounds.y, bounds.cx, bounds.cy});
        bounds.x = fitted.left;
        bounds.y = fitted.top;
        bounds.cx = fitted.right - fitted.left;
        bounds.cy = fitted.bottom - fitted.top;
    }
    // Otherwise x and y keep the values they came with, and only the size is set.
    if (bounds.has_position) {
        cs.x = bounds.x;
        cs.y = bounds.y;
    }
    cs.cx = bounds.cx;
    cs.cy = bounds.cy;
}

int chat_frame_state::show_command(bool desktop, int show) const
{
    static const window_settings none{};
    const chat_target* target = live_target();
    return chat_frame_show_command(desktop, first_activation_, show, get_app()->settings,
                                   target ? get_app()->ReadWindowSettings(*target) : none, opened_by_peer(target));
}

void chat_frame_state::save_placement(CFrameWnd& frame, bool desktop) const
{
    chat_target* target = live_target();
    // Recording earlier could overwrite the remembered state while show_command still has to read
    // it.
    if (first_activation_ || !target) return;
    RECT rect{};
    frame.GetWindowRect(&rect);
    // A child frame's place is in the MDI client's coordinates, where it is
    // also applied, so a window does not move from one run to the next.
    if (!desktop)
        MapWindowPoints(nullptr, frame.GetParent(), reinterpret_cast<POINT*>(&rect), 2);
    record_frame_placement(get_app()->GetWindowSettings(*target), desktop, frame.IsIconic() != FALSE,
                           frame.IsZoomed() != FALSE, rect);
}

void chat_frame_state::position_changed(CFrameWnd& frame, bool desktop) const
{
    // The active view of the whole application, while own is the view this frame holds; the two
    // differ when another chat window is in front.
    CQuillmereView* const active = CQuillmereView::GetActiveView();
    auto* own = dynamic_cast<CQuillmereView*>(frame.GetActiveView());
    session_manager& sessions = get_client_core()->sessions();
    if (frame.IsIconic()) {
        if (desktop) {
            if (own && own->GetParent() == frame.GetSafeHwnd()) {
                frame.SetActiveView(nullptr, TRUE);
                sessions.set_last_activated(nullptr);
            }
        } else if (active && active->GetParent() == frame.GetSafeHwnd()) {
            CQuillmereView::SetActiveView(nullptr);
            sessions.set_last_activated(nullptr);
        }
        return;
    }
    // WM_WINDOWPOSCHANGED also arrives for plain moves and resizes. These end here when the
    // frame's view is already the active one, so the target is not activated again each time.
    if (get_app()->active_frame != &frame || !own || active == own) return;
    CQuillmereView::SetActiveView(own);
    if (chat_target* target = live_target()) target->activate();
}
