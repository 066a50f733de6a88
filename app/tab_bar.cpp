#include "app/tab_bar.h"

#include <algorithm>
#include <utility>

#include "app/chat_window_title.h"
#include "app/quillmere_app.h"
#include "appearance/image_lists.h"
#include "appearance/theme_manager.h"
#include "framework/drawing_held.h"
#include "framework/frame_wnd.h"
#include "framework/mdi.h"
#include "framework/module_state.h"
#include "framework/standard_ids.h"
#include "irc/chat_target.h"

namespace {

// The tab's icon while it flashes.
constexpr int activity_icon = icon_blank;

int normal_icon(const chat_target& target)
{
    return target_icon_index(target, false);
}

// The tab control takes a lone "&" for an access key: it would hide it and
// underline what follows, so "&amp" would read as "amp".
CString tab_label(const chat_target& target)
{
    CString label(chat_window_title(target).c_str());
    label.Replace(L"&", L"&&");
    return label;
}

}  // namespace

constinit const fw::message_entry CWindowTabCtrl::message_entries[] = {
    fw::on_message<&CWindowTabCtrl::OnLButtonDblClk>(WM_LBUTTONDBLCLK),
    fw::on_message<&CWindowTabCtrl::OnMButtonDown>(WM_MBUTTONDOWN),
};
constinit const fw::message_map CWindowTabCtrl::messages{&CTabCtrl::messages, CWindowTabCtrl::message_entries};

LRESULT CWindowTabCtrl::OnLButtonDblClk(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    if (get_app()->settings.CloseTabOn == 1) handler_.close_selected_tab();
    return result;
}

LRESULT CWindowTabCtrl::OnMButtonDown(WPARAM wparam, LPARAM lparam)
{
    const LRESULT result = Default();
    if (get_app()->settings.CloseTabOn != 0) return result;
    // A left press and release on the same spot select the tab under the
    // pointer, as a left click would, before it closes.
    DefWindowProc(WM_LBUTTONDOWN, wparam | MK_LBUTTON, lparam);
    DefWindowProc(WM_LBUTTONUP, wparam & ~WPARAM{MK_LBUTTON}, lparam);
    handler_.close_selected_tab();
    return result;
}

tab_flash_timer::tab_flash_timer(timer_list& list, CTabBar& bar, chat_target* target, int tab)
    : timer(list, interval_ms), bar_(bar), target_(target), tab_(tab)
{
    bar_.set_tab_image(tab_, activity_icon);
    list.add(this);
}

tab_flash_timer::~tab_flash_timer()
{
    if (bar_.tab_control().GetSafeHwnd()) bar_.set_tab_image(tab_, normal_icon(*target_));
}

void tab_flash_timer::on_timer()
{
    bar_.set_tab_image(tab_, step_ % 2 == 1 ? activity_icon : normal_icon(*target_));
    restart();
    // The bar destroys this timer after the last step.
    if (++step_ >= step_count) bar_.flash_ended(*this);
}

constinit const fw::message_entry CTabBar::message_entries[] = {
    fw::on_message<&CTabBar::OnCreate>(WM_CREATE),
    fw::on_message<&CTabBar::OnDestroy>(WM_DESTROY),
    fw::on_message<&CTabBar::OnSize>(WM_SIZE),
    fw::on_message<&CTabBar::OnSizeParent>(WM_SIZEPARENT),
    fw::on_message<&CTabBar::OnClearSelected>(clear_selected_message),
    fw::on_notify<&CTabBar::OnSelChange>(TCN_SELCHANGE, tab_control_id),
    fw::on_notify<&CTabBar::OnClick>(NM_CLICK, tab_control_id),
};
constinit const fw::message_map CTabBar::messages{&CProgramBar::messages, CTabBar::message_entries};

CTabBar::CTabBar(theme_manager* themes) : themes_(themes) {}

CTabBar::~CTabBar()
{
    if (observing_themes_) themes_->remove_observer(this);
    if (CQuillmereApp* app = get_app()) app->output_batch.forget(*this);
}

LRESULT CTabBar::OnCreate(WPARAM wparam, LPARAM lparam)
{
    if (CControlBar::OnCreate(wparam, lparam) == -1) return -1;
    if (!tabs_.Create(WS_CHILD | WS_VISIBLE | TCS_MULTILINE, RECT{0, 0, 0, 0}, this, tab_control_id)) return -1;
    if (const CQuillmereApp* app = get_app(); app && app->image_lists)
        tabs_.SetImageList(app->image_lists->tab_icons());
    if (themes_) {
        // Reports the current theme at once, which makes the font.
        themes_->add_observer(this);
        observing_themes_ = true;
    }
    return 0;
}

LRESULT CTabBar::OnDestroy(WPARAM wparam, LPARAM lparam)
{
    if (observing_themes_) themes_->remove_observer(this);
    observing_themes_ = false;
    return CControlBar::OnDestroy(wparam, lparam);
}

LRESULT CTabBar::OnSize(WPARAM, LPARAM lparam)
{
    const LRESULT result = Default();
    if (tabs_.GetSafeHwnd()) tabs_.MoveWindow(0, 0, LOWORD(lparam), HIWORD(lparam));
    return result;
}

LRESULT CTabBar::OnSizeParent(WPARAM wparam, LPARAM lparam)
{
    const auto& layout = *reinterpret_cast<const fw::size_parent_params*>(lparam);
    // A layout that only measures changes nothing; a minimised window has no room.
    if (const LONG room = layout.rect.bottom - layout.rect.top; layout.defer && room > 0) {
        room_height_ = room;
        fit_rows();
    }
    return CControlBar::OnSizeParent(wparam, lparam);
}

void CTabBar::fit_rows()
{
    // Before the bar has its width every tab would make a row of its own.
    if (room_height_ <= 0 || row_width() <= 0) return;
    if (in_one_row_ && !rows_may_fit()) return;
    if (in_one_row_) put_in_one_row(false);
    if (tabs_.GetRowCount() < 2 || rows_height() <= rows_bound()) return;
    rows_seen_ = rows_measure{rows_height(), tabs_.GetItemCount(), row_width()};
    put_in_one_row(true);
}

bool CTabBar::rows_may_fit() const
{
    const LONG width = row_width();
    if (!in_one_row_ || room_height_ <= 0 || width <= 0 || rows_seen_.tabs <= 0) return false;
    // The rows grow with the tabs and shrink with the width; tried again when
    // they would take no more than three quarters of the bound, so that a
    // tab or two more or less does not lay them out anew each time.
    const long long estimate = static_cast<long long>(rows_seen_.height) * tabs_.GetItemCount() * rows_seen_.width /
                               (static_cast<long long>(rows_seen_.tabs) * width);
    return 4 * estimate <= 3LL * rows_bound();
}

LONG CTabBar::row_width() const
{
    RECT client{};
    if (tabs_.GetSafeHwnd()) tabs_.GetClientRect(&client);
    return client.right;
}

LONG CTabBar::rows_height()
{
    return CalcFixedLayout(TRUE, TRUE).cy;
}

void CTabBar::put_in_one_row(bool one_row)
{
    hold_drawing();
    in_one_row_ = one_row;
    tabs_.ModifyStyle(one_row ? TCS_MULTILINE : 0, one_row ? 0 : TCS_MULTILINE);
    // Some tab controls take the new style without laying their tabs out again
    // until their size changes: they are told it did.
    RECT client{};
    tabs_.GetClientRect(&client);
    tabs_.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    if (one_row) show_selected_tab();
}

void CTabBar::show_selected_tab()
{
    // Selecting scrolls the row to the tab; selecting it anew is the way to ask.
    const int selected = tabs_.GetCurSel();
    if (selected < 0) return;
    tabs_.SetCurSel(-1);
    tabs_.SetCurSel(selected);
}

SIZE CTabBar::CalcFixedLayout(BOOL, BOOL)
{
    RECT window{};
    if (tabs_.GetSafeHwnd()) tabs_.GetWindowRect(&window);
    RECT display = window;
    tabs_.AdjustRect(FALSE, &display);
    return SIZE{32768, std::max(0L, display.top - window.top)};
}

chat_target* CTabBar::tab_target(int tab) const
{
    return reinterpret_cast<chat_target*>(tabs_.GetItemData(tab));
}

int CTabBar::find_tab(const chat_target* target) const
{
    const auto found = tab_index_.find(target);
    return found == tab_index_.end() ? -1 : found->second;
}

const std::list<CFrameWnd*>* CTabBar::frames_of(const chat_target* target) const
{
    const auto entry = windows_.find(const_cast<chat_target*>(target));
    return entry == windows_.end() ? nullptr : &entry->second;
}

tab_flash_timer* CTabBar::flash_timer(const chat_target* target)
{
    for (tab_flash_timer& flash : flash_timers_)
        if (flash.target() == target) return &flash;
    return nullptr;
}

void CTabBar::set_tab_image(int tab, int image)
{
    hold_drawing_of_tab(tab);
    tabs_.SetItemImage(tab, image);
}

void CTabBar::hold_drawing()
{
    if (!tabs_.GetSafeHwnd()) return;
    draw_whole_bar_ = true;
    hold_drawing_of_tab(-1);
}

void CTabBar::hold_drawing_of_tab(int tab)
{
    const HWND control = tabs_.GetSafeHwnd();
    if (!control) return;
    if (!drawing_held_) {
        drawing_held_ = true;
        // Holding validates the control: what was waiting to be painted is
        // painted with the changes.
        held_region_.reset(::CreateRectRgn(0, 0, 0, 0));
        if (!held_region_ || ::GetUpdateRgn(control, held_region_.get(), FALSE) == ERROR) draw_whole_bar_ = true;
        // The window manager's own switch: the control takes the message without
        // stopping what invalidates it.
        ::DefWindowProcW(control, WM_SETREDRAW, FALSE, 0);
        held_places_.clear();
        // A change to one tab may still lay the rows out anew (the selected
        // one's row goes next to the window): these show whether it did.
        if (!draw_whole_bar_)
            for (const int placed : {0, tabs_.GetCurSel(), tabs_.GetItemCount() - 1})
                if (RECT rect{}; placed >= 0 && tabs_.GetItemRect(placed, &rect)) held_places_.push_back({placed, rect});
    }
    if (draw_whole_bar_) return;
    RECT rect{};
    if (!tabs_.GetItemRect(tab, &rect)) {
        draw_whole_bar_ = true;
        return;
    }
    held_places_.push_back({tab, rect});
    // The selected tab is drawn standing out past its rectangle by an edge.
    ::InflateRect(&rect, ::GetSystemMetrics(SM_CXEDGE), ::GetSystemMetrics(SM_CYEDGE));
    const fw::unique_gdi<HRGN> tab_region(::CreateRectRgnIndirect(&rect));
    if (!tab_region || ::CombineRgn(held_region_.get(), held_region_.get(), tab_region.get(), RGN_OR) == ERROR)
        draw_whole_bar_ = true;
}

void CTabBar::draw_changes()
{
    if (!drawing_held_) return;
    drawing_held_ = false;
    const bool whole = std::exchange(draw_whole_bar_, false) || tab_moved();
    held_places_.clear();
    const fw::unique_gdi<HRGN> region = std::move(held_region_);
    const HWND control = tabs_.GetSafeHwnd();
    if (!control) return;
    ::DefWindowProcW(control, WM_SETREDRAW, TRUE, 0);
    if (whole)
        ::RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    else
        ::RedrawWindow(control, nullptr, region.get(), RDW_INVALIDATE | RDW_ERASE);
}

bool CTabBar::tab_moved() const
{
    return std::any_of(held_places_.begin(), held_places_.end(), [this](const tab_place& place) {
        RECT now{};
        return !tabs_.GetItemRect(place.tab, &now) || !::EqualRect(&now, &place.rect);
    });
}

void CTabBar::flash_ended(const tab_flash_timer& flash)
{
    flash_timers_.remove_if([&flash](const tab_flash_timer& held) { return &held == &flash; });
}

void CTabBar::erase_flash_timers_of_tab(int tab)
{
    flash_timers_.remove_if([tab](const tab_flash_timer& held) { return held.tab() == tab; });
}

void CTabBar::program_ending()
{
    get_app()->output_batch.forget(*this);
    pending_activity_.clear();
    flash_timers_.clear();
    tab_index_.clear();
    active_target_ = nullptr;
    // A program ending with its windows open leaves the tabs to the process:
    // some tab controls empty themselves a tab at a time, laying the rest out
    // again each time, which took a second with a thousand tabs.
    if (tabs_.m_hWnd && !get_app()->ends_with_windows_open()) tabs_.DeleteAllItems();
}

void CTabBar::window_added(CFrameWnd* frame, chat_target* target)
{
    if (!target) return;
    const auto [entry, made] = windows_.try_emplace(target);
    entry->second.push_back(frame);
    if (!made) return;
    const CString name = tab_label(*target);
    hold_drawing();
    const int rows = tabs_.GetRowCount();
    const int tab = tabs_.InsertItem(TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM, static_cast<int>(tab_index_.size()), name,
                                     normal_icon(*target), reinterpret_cast<LPARAM>(target));
    if (tab >= 0) tab_index_[target] = tab;
    follow_rows(rows);
}

void CTabBar::window_removed(CFrameWnd* frame, chat_target* target)
{
    const auto entry = windows_.find(target);
    if (entry == windows_.end()) return;
    entry->second.remove(frame);
    if (!entry->second.empty()) return;
    windows_.erase(entry);
    std::erase(pending_activity_, target);
    if (const int tab = find_tab(target); tab >= 0) {
        erase_flash_timers_of_tab(tab);
        for (tab_flash_timer& flash : flash_timers_)
            if (flash.tab() > tab) flash.set_tab(flash.tab() - 1);
        hold_drawing();
        const int rows = tabs_.GetRowCount();
        tabs_.DeleteItem(tab);
        tab_index_.erase(target);
        for (auto& [other, index] : tab_index_)
            if (index > tab) --index;
        // The row may have been scrolled past the tabs that are left.
        if (in_one_row_) show_selected_tab();
        follow_rows(rows);
    }
    if (target == active_target_) active_target_ = nullptr;
}

void CTabBar::window_activity(chat_target* target)
{
    if (!target) return;
    output_batch& batch = get_app()->output_batch;
    if (!batch.in_pass()) {
        apply_activity(target);
        return;
    }
    if (std::find(pending_activity_.begin(), pending_activity_.end(), target) == pending_activity_.end())
        pending_activity_.push_back(target);
    batch.waiting(*this);
}

void CTabBar::flush_output()
{
    get_app()->output_batch.forget(*this);
    for (chat_target* target : std::exchange(pending_activity_, {})) apply_activity(target);
}

void CTabBar::apply_activity(chat_target* target)
{
    for (tab_flash_timer& flash : flash_timers_) {
        if (flash.target() == target) {
            flash.start_over();
            return;
        }
    }
    const int tab = find_tab(target);
    if (tab < 0) return;
    hold_drawing_of_tab(tab);
    if (tab != tabs_.GetCurSel()) tabs_.HighlightItem(tab, TRUE);
    flash_timers_.emplace_back(get_client_core()->timers(), *this, target, tab);
}

void CTabBar::window_updated(chat_target* target)
{
    const int tab = find_tab(target);
    if (tab < 0) return;
    const CString name = tab_label(*target);
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<wchar_t*>(name.GetString());
    item.iImage = normal_icon(*target);
    if (tab_has_label(tab, name)) {
        // Its icon only: no tab moves.
        item.mask = TCIF_IMAGE;
        hold_drawing_of_tab(tab);
        tabs_.SetItem(tab, &item);
        return;
    }
    // Drawn whole when drawn: the control would repaint only as far as its
    // tabs now reach, and the end of a longer label would stay on the bar.
    hold_drawing();
    const int rows = tabs_.GetRowCount();
    tabs_.SetItem(tab, &item);
    follow_rows(rows);
}

bool CTabBar::tab_has_label(int tab, const CString& label) const
{
    // One character more than the label: a longer one does not read as equal.
    std::vector<wchar_t> text(static_cast<std::size_t>(label.GetLength()) + 2, L'\0');
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    return tabs_.GetItem(tab, &item) && label == text.data();
}

void CTabBar::follow_rows(int rows_before)
{
    // In one row the count stays; the main window lays the bar out again when
    // the tabs would fit in rows once more.
    if (tabs_.GetRowCount() == rows_before && !rows_may_fit()) return;
    // The bar is as tall as its rows: the main window makes room for them now,
    // not at its next layout pass.
    CFrameWnd* const frame = IsVisible() ? GetParentFrame() : nullptr;
    if (!frame) return;
    auto* const main = dynamic_cast<CMDIFrameWnd*>(frame);
    BOOL maximised = FALSE;
    CMDIChildWnd* const front = main && main->m_hWndMDIClient ? main->MDIGetActive(&maximised) : nullptr;
    if (!front || !maximised) {
        frame->RecalcLayout();
        return;
    }
    // The window in front covers every other: moved with the area they share,
    // hundreds of them would each be drawn unseen. Only the one in front is.
    // While their drawing is held already (the user's own window being made
    // in front), the holder draws it once that is over.
    const HWND client = main->m_hWndMDIClient;
    if ((::GetWindowLongPtrW(client, GWL_STYLE) & WS_VISIBLE) == 0) {
        frame->RecalcLayout();
        return;
    }
    {
        const fw::drawing_held hold(client, fw::drawing_held::afterwards::left_to_owner);
        frame->RecalcLayout();
    }
    ::RedrawWindow(client, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    ::RedrawWindow(front->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void CTabBar::SelectTarget(chat_target* target)
{
    if (target == active_target_) return;
    active_target_ = target;
    const int tab = find_tab(target);
    if (tab < 0) return;
    hold_drawing();
    tabs_.SetCurSel(tab);
    // The window in front is the one the user reads: its tab neither stays
    // marked nor blinks on, however it came to the front.
    tabs_.HighlightItem(tab, FALSE);
    erase_flash_timers_of_tab(tab);
}

void CTabBar::ClearHighlights()
{
    for (int tab = tabs_.GetItemCount() - 1; tab >= 0; --tab) tabs_.HighlightItem(tab, FALSE);
}

void CTabBar::close_selected_tab()
{
    const int selected = tabs_.GetCurSel();
    if (selected < 0) return;
    const std::list<CFrameWnd*>* frames = frames_of(tab_target(selected));
    if (frames && !frames->empty()) frames->front()->PostMessage(WM_CLOSE);
    tabs_.SetCurSel(find_tab(active_target_));
}

void CTabBar::OnSelChange(NMHDR*, LRESULT* result)
{
    *result = 0;
    chat_target* target = tab_target(tabs_.GetCurSel());
    const std::list<CFrameWnd*>* frames = frames_of(target);
    if (!frames || frames->empty() || !frames->front()->GetSafeHwnd()) return;
    // A window a flood opens is shown a pass after it is made: chosen
    // before, it is shown now, whole.
    if (target && !frames->front()->IsWindowVisible()) {
        get_client_core()->show_target_window(*target);
        return;
    }
    bring_mdi_child_to_top(frames->front()->GetSafeHwnd());
}

void CTabBar::OnClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    PostMessage(clear_selected_message);
    // The tab of the window in front, clicked, gives that window the keyboard
    // as the tab of another window does hers.
    const std::list<CFrameWnd*>* frames = frames_of(tab_target(tabs_.GetCurSel()));
    if (::GetFocus() == tabs_.GetSafeHwnd() && frames && !frames->empty() && frames->front()->IsWindowVisible())
        frames->front()->SetFocus();
}

LRESULT CTabBar::OnClearSelected(WPARAM, LPARAM)
{
    const int selected = tabs_.GetCurSel();
    if (selected < 0) return 0;
    hold_drawing_of_tab(selected);
    tabs_.HighlightItem(selected, FALSE);
    erase_flash_timers_of_tab(selected);
    return 0;
}

void CTabBar::theme_changed(const theme& t)
{
    if (themes_ && &t == &themes_->current_theme()) current_theme_changed(t);
}

void CTabBar::current_theme_changed(const theme& t)
{
    const LOGFONTW look = program_bar_font(t);
    fw::unique_gdi<HFONT> made(CreateFontIndirectW(&look));
    if (tabs_.GetSafeHwnd()) {
        hold_drawing();
        tabs_.SetFont(made.get(), FALSE);
    }
    font_ = std::move(made);
    // The rows' height follows the font: the main window makes room for them now.
    if (CFrameWnd* const frame = IsVisible() ? GetParentFrame() : nullptr) frame->RecalcLayout();
    draw_changes();
}

void bring_mdi_child_to_top(HWND frame)
{
    const HWND client = GetParent(frame);
    if (!client) return;
    std::vector<HWND> children;
    for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    const auto at = std::find(children.begin(), children.end(), frame);
    if (children.size() < 2 || at == children.end()) return;
    // The next window of the one above it is the frame; the top one is the
    // previous window of the one below it.
    if (at != children.begin())
        SendMessageW(client, WM_MDINEXT, reinterpret_cast<WPARAM>(*(at - 1)), 0);
    else
        SendMessageW(client, WM_MDINEXT, reinterpret_cast<WPARAM>(*(at + 1)), 1);
    HWND above = frame;
    for (const HWND child : children) {
        if (child == frame) continue;
        SetWindowPos(child, above, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
        above = child;
    }
}
