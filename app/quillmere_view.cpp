/*
 * Shows one chat target in a form: the output, the input line and, for a channel, the member list.
 * The view takes its target from the document being created, observes it, and subclasses its
 * controls at the initial update. Messages then come through OnUpdate, one at a time or as a
 * rebuild. One static pointer shared by all views says which is active; activation moves it,
 * passes the news to the target and enables the output of that view alone. While keyboard_hold
 * keeps the focus on the form, keystrokes stay out of the input line.
 */
#include "app/quillmere_view.h"

#include "app/keyboard_hold.h"
#include "app/quillmere_app.h"
#include "app/quillmere_doc.h"
#include "dialogs/connection_prompts.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "res/app_ids.h"
#include "vellix/vellix.h"

namespace {

// Null while no chat view is active. The pointer owns nothing, so the destructor clears it when
// the view it names goes.
CQuillmereView* active_view = nullptr;

// Any kind other than server or channel gets the private chat's form.
UINT template_of(int kind)
{
    switch (kind) {
    case target_type::server: return IDD_SERVER_VIEW;
    case target_type::channel: return IDD_CHANNEL_VIEW;
    default: return IDD_USER_VIEW;
    }
}

// The document's constructor and MoveDocumentFrame set creating_document before the frame and view
// are made. Read at any other time it gives null, or a document of another class fails the cast,
// and the view has no target.
chat_target* target_being_opened()
{
    const auto* document = dynamic_cast<const CQuillmereDoc*>(get_app()->creating_document);
    return document ? document->target() : nullptr;
}

}  // namespace

// The range entries rely on the order of the ids in app_ids.h: an id numbered between the two ends
// reaches the same handler. Each edit command is a range of one id, which lets all six share
// OnEditCommand.
constinit const fw::message_entry CQuillmereView::message_entries[] = {
    fw::on_message<&CQuillmereView::OnSize>(WM_SIZE),
    fw::on_message<&CQuillmereView::OnEraseBackground>(WM_ERASEBKGND),
    fw::on_ctlcolor<&CQuillmereView::OnCtlColor>(),
    fw::on_message<&CQuillmereView::OnSetFocus>(WM_SETFOCUS),
    fw::on_message<&CQuillmereView::OnChar>(WM_CHAR),
    fw::on_message<&CQuillmereView::OnSetCursor>(WM_SETCURSOR),
    fw::on_message<&CQuillmereView::OnMouseMove>(WM_MOUSEMOVE),
    fw::on_message<&CQuillmereView::OnMouseWheel>(WM_MOUSEWHEEL),
    fw::on_command<&CQuillmereView::OnOK>(IDOK),
    fw::on_message<&CQuillmereView::OnContextMenu>(WM_CONTEXTMENU),
    fw::on_notify<&CQuillmereView::OnOutputClick>(NM_CLICK, IDC_OUTPUT),
    fw::on_notify<&CQuillmereView::OnOutputDoubleClick>(NM_DBLCLK, IDC_OUTPUT),
    fw::on_notify<&CQuillmereView::OnMemberDoubleClick>(NM_DBLCLK, IDC_MEMBER_LIST),
    fw::on_notify<&CQuillmereView::OnMemberItemChanged>(LVN_ITEMCHANGED, IDC_MEMBER_LIST),
    fw::on_notify<&CQuillmereView::OnMemberDisplayInfo>(LVN_GETDISPINFOW, IDC_MEMBER_LIST),
    fw::on_notify<&CQuillmereView::OnMemberCustomDraw>(NM_CUSTOMDRAW, IDC_MEMBER_LIST),
    fw::on_notify<&CQuillmereView::OnMemberFind>(LVN_ODFINDITEMW, IDC_MEMBER_LIST),
    fw::on_command_range<&CQuillmereView::OnMemberMode>(ID_DEOP, ID_DEVOICE),
    fw::on_command_range<&CQuillmereView::OnMemberMode>(ID_OP, ID_BAN),
    fw::on_command_range<&CQuillmereView::OnKick>(ID_KICK, ID_BAN_AND_KICK_WITH_REASON),
    fw::on_command_range<&CQuillmereView::OnIgnore>(ID_IGNORE, ID_UNIGNORE),
    fw::on_command<&CQuillmereView::OnWhois>(ID_WHOIS),
    fw::on_command_range<&CQuillmereView::OnCtcp>(ID_CTCP_VERSION, ID_CTCP_SOURCE),
    fw::on_command<&CQuillmereView::OnPrivateChat>(ID_PRIVATE_CHAT),
    fw::on_command<&CQuillmereView::OnSendFile>(ID_SEND_FILE),
    fw::on_command<&CQuillmereView::OnChannelModes>(ID_CHANNEL_MODES),
    fw::on_command_range<&CQuillmereView::OnEditCommand>(ID_EDIT_COPY, ID_EDIT_COPY),
    fw::on_update<&CQuillmereView::OnUpdateEditCommand>(ID_EDIT_COPY),
    fw::on_command_range<&CQuillmereView::OnEditCommand>(ID_EDIT_SELECT_ALL, ID_EDIT_SELECT_ALL),
    fw::on_update<&CQuillmereView::OnUpdateEditCommand>(ID_EDIT_SELECT_ALL),
    fw::on_command_range<&CQuillmereView::OnEditCommand>(ID_EDIT_CUT, ID_EDIT_CUT),
    fw::on_update<&CQuillmereView::OnUpdateEditCommand>(ID_EDIT_CUT),
    fw::on_command_range<&CQuillmereView::OnEditCommand>(ID_EDIT_PASTE, ID_EDIT_PASTE),
    fw::on_update<&CQuillmereView::OnUpdateEditCommand>(ID_EDIT_PASTE),
    fw::on_command_range<&CQuillmereView::OnEditCommand>(ID_EDIT_UNDO, ID_EDIT_UNDO),
    fw::on_update<&CQuillmereView::OnUpdateEditCommand>(ID_EDIT_UNDO),
    fw::on_command_range<&CQuillmereView::OnEditCommand>(ID_EDIT_DELETE, ID_EDIT_DELETE),
    fw::on_update<&CQuillmereView::OnUpdateEditCommand>(ID_EDIT_DELETE),
};
constinit const fw::message_map CQuillmereView::messages{&CFormView::messages, CQuillmereView::message_entries};

CQuillmereView::CQuillmereView(int kind)
    : CFormView(template_of(kind)),
      kind_(kind),
      target_(target_being_opened()),
      member_list_width_(default_member_list_width)
{
    if (target_) target_->add_observer(this);
    // A channel has a second subject, for its members; the cast gives null for other kinds and for
    // no target.
    if (auto* room = dynamic_cast<channel*>(target_)) room->member_subject().add_observer(this);
}

CQuillmereView::~CQuillmereView()
{
    drop_waiting_output();
    // The frame goes too: its icons need no restoring.
    if (icon_flash_) icon_flash_->owner_gone();
    icon_flash_.reset();
    if (auto* room = dynamic_cast<channel*>(target_); room && !room->closing())
        room->member_subject().remove_observer(this);
    if (target_) target_->remove_observer(this);
    if (active_view == this) active_view = nullptr;
}

CQuillmereView* CQuillmereView::GetActiveView()
{
    return active_view;
}

// The new pointer is stored before either output is touched, because enable_output compares
// against it. Going from view A to view B, A finds B in active_view and disables its output, then
// B finds itself and enables its own.
void CQuillmereView::SetActiveView(CQuillmereView* view)
{
    CQuillmereView* const previous = std::exchange(active_view, view);
    if (previous && previous != view) previous->enable_output();
    if (view) view->enable_output();
}

void CQuillmereView::enable_output()
{
    if (output.m_hWnd) output.EnableWindow(active_view == this);
}

// Without a target the caller still gets a reference, to a record shared by all such views. It is
// reset on each call, so what one caller writes there does not reach the next.
window_settings& CQuillmereView::GetWindowSettings() const
{
    static window_settings none;
    if (target_) return get_app()->GetWindowSettings(*target_);
    none = window_settings{};
    return none;
}

const appearance& CQuillmereView::GetAppearance() const
{
    return effective(GetWindowSettings().display, get_app()->GetCurrentTheme());
}

void CQuillmereView::renamed(chat_target& t, const std::string& old_name)
{
    get_app()->CopyWindowSettings(t, old_name);
}

// The controls are subclassed and the settings applied before the base class runs, so that an
// update it sends finds them ready.
void CQuillmereView::OnInitialUpdate()
{
    if (kind_ == target_type::channel && member_list.SubclassDlgItem(IDC_MEMBER_LIST, this)) {
        member_list.InsertColumn(0, L"", LVCFMT_LEFT, 0);
        if (const image_lists* lists = get_app()->image_lists.get())
            member_list.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(lists->small_icons()));
        member_list.SetColumnWidth(0, 0);
        member_list.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
        fill_member_list();
    }
    if (output.SubclassDlgItem(IDC_OUTPUT, this)) enable_output();
    input.SubclassDlgItem(IDC_INPUT, this);
    ApplyWindowSettings();
    UpdateCursor();
    CFormView::OnInitialUpdate();
}

void CQuillmereView::OnUpdate(CView*, LPARAM hint, LPARAM hint_object)
{
    // A nonzero hint is the address of a message, borrowed for this call. The keyword timer sends
    // hint 0 with hint object 2 instead: the settings are applied again, the output is emptied and
    // everything is rebuilt. A fill, object 0, goes straight to Rebuild.
    if (hint != 0) {
        DisplayMessage(*reinterpret_cast<const irc_message*>(hint));
        return;
    }
    if (hint_object == update_hint::options_changed || hint_object == update_hint::keywords_changed) {
        ApplyWindowSettings();
        if (output.m_hWnd) output.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    }
    Rebuild(hint_object);
}

void CQuillmereView::OnActivateView(BOOL activate, CView* activated, CView* deactivated)
{
    Invalidate(TRUE);
    if (member_list.m_hWnd) member_list.Invalidate(TRUE);
    CFormView::OnActivateView(activate, activated, deactivated);

    CQuillmereApp& app = *get_app();
    if (activate) {
        const CWnd* main = app.m_pActiveWnd;
        // Activation inside a top-level window that is not the application's active one leaves
        // active_view alone; the output then stays disabled unless this view already was the
        // active one.
        if (main && main->GetSafeHwnd() == GetTopLevelParent()) {
            // Must be read before SetActiveView overwrites the pointer.
            const bool went_here = active_view != this;
            // Comes before the target is activated: the document's activated() returns early when
            // the active view already shows that target, and would otherwise activate the frame
            // again from in here.
            SetActiveView(this);
            if (target_) target_->activate();
            // The user has come to see what the icon told of.
            icon_flash_.reset();
            // A server window the user goes to brings its waiting nickname
            // prompt forward; not one brought forward in place of a window the
            // network closed, while the user may still be typing.
            if (went_here && kind_ == target_type::server && target_ && !keyboard_hold::keeps_focus_on(m_hWnd))
                CNickInUseDialog::come_forward_for(target_->session());
        }
    } else if (active_view == this) {
        // Only the view still recorded as active clears the record, so a late deactivation cannot
        // undo another view's activation. With no last activated target, tell_in_sight falls back
        // to the active view and then to the server's target.
        SetActiveView(nullptr);
        app.core().sessions().set_last_activated(nullptr);
    }
    enable_output();
    UpdateCursor();
}

LRESULT CQuillmereView::OnSize(WPARAM, LPARAM)
{
    // A size message can come before OnInitialUpdate has subclassed the controls; the null output
    // handle then skips the layout.
    const LRESULT result = Default();
    // The form never scrolls, so there are no scroll sizes to set.
    if (output.m_hWnd) LayoutControls();
    Invalidate(TRUE);
    return result;
}

LRESULT CQuillmereView::OnEraseBackground(WPARAM, LPARAM)
{
    // The controls cover the whole client area.
    return TRUE;
}

// The view keeps ownership of the brush: Windows paints with it but does not delete it, so it has
// to outlive the painting.
HBRUSH CQuillmereView::OnCtlColor(HDC dc, HWND, UINT)
{
    const appearance& look = GetAppearance();
    SetBkColor(dc, look.background_colour);
    SetTextColor(dc, readable_text_colour(look));
    return background_brush_.get();
}

// Returning early leaves the focus on the form itself, which is how the characters come to OnChar.
// Otherwise the focus moves on to the input line, after the base class has had its turn.
LRESULT CQuillmereView::OnSetFocus(WPARAM wparam, LPARAM lparam)
{
    // In place of a window the network closed while the user typed: the rest of
    // the line stays out of this one.
    if (keyboard_hold::keeps_focus_on(m_hWnd)) return 0;
    const LRESULT result = CFormView::OnSetFocus(wparam, lparam);
    if (input.m_hWnd) input.SetFocus();
    return result;
}

LRESULT CQuillmereView::OnChar(WPARAM wparam, LPARAM)
{
    if (keyboard_hold::holds(m_hWnd)) keyboard_hold::typed(static_cast<wchar_t>(wparam));
    return Default();
}

// Tab and the arrow keys are dialog navigation and would move the focus to a control, ending the
// hold. TRUE marks them as handled; other keys go on and can still become WM_CHAR.
BOOL CQuillmereView::PreTranslateMessage(MSG* message)
{
    // The form holds the keyboard: no key moves it into a control.
    if (message->hwnd == m_hWnd && message->message == WM_KEYDOWN && keyboard_hold::holds(m_hWnd)) {
        switch (message->wParam) {
        case VK_TAB: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: return TRUE;
        default: break;
        }
    }
    return CFormView::PreTranslateMessage(message);
}

// The wheel scrolls the output even when another control has the focus, and the message ends here.
LRESULT CQuillmereView::OnMouseWheel(WPARAM wparam, LPARAM lparam)
{
    if (output.m_hWnd) output.SendMessage(WM_MOUSEWHEEL, wparam, lparam);
    return 0;
}
