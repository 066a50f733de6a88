/*
 * Shows a small topmost popup telling that a watched nick spoke, arrived or left, and closes it by
 * timer. The constructor makes the text from the match, OnInitDialog fits the window to that text
 * and places it, and OnMove records where the user drags it. The place is shared by all popups
 * through a static member and also written to the settings as text, which parse_popup_position
 * reads back. The destructor ends the match's subscription.
 */
#include "app/notify_popup.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "app/quillmere_app.h"
#include "dialogs/resource_text.h"
#include "foundation/template_text.h"
#include "foundation/visible_text.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "res/app_ids.h"

namespace {

// Accepts a field only if the number reaches its end, so an empty field or "12a" fails, and value
// is then left untouched. errno is cleared first because strtol sets it on overflow but never
// resets it.
bool read_int(const std::string& field, int& value)
{
    const char* begin = field.c_str();
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
    value = static_cast<int>(number);
    return true;
}

// A remembered place off every screen (a monitor gone since) would hide the popup.
POINT on_screen(POINT corner, SIZE size)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromPoint(corner, MONITOR_DEFAULTTONEAREST), &monitor)) return corner;
    const RECT& area = monitor.rcWork;
    // Right and bottom are corrected before left and top, so a popup larger than the work area
    // still shows its top left corner. With an area 0 to 1920 wide and a popup of 300, a corner at
    // 1800 moves to 1620.
    if (corner.x + size.cx > area.right) corner.x = area.right - size.cx;
    if (corner.y + size.cy > area.bottom) corner.y = area.bottom - size.cy;
    if (corner.x < area.left) corner.x = area.left;
    if (corner.y < area.top) corner.y = area.top;
    return corner;
}

}  // namespace

std::string notify_event_text(const std::string& nick, message_kind kind)
{
    UINT id = 0;
    switch (kind) {
    case message_kinds::privmsg:
    case message_kinds::notice: id = IDS_NOTIFY_SPOKE; break;
    case message_kinds::quit:
    case message_kinds::part: id = IDS_NOTIFY_LEFT; break;
    case message_kinds::join: id = IDS_NOTIFY_ARRIVED; break;
    // Other kinds have no wording and give an empty text.
    default: return {};
    }
    std::string shown;
    return fill_template(resource_utf8(id), {{"%N%", visible_name(nick, shown)}});
}

std::optional<POINT> parse_popup_position(const std::string& text)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const std::size_t second_end = text.find(',', comma + 1);
    POINT corner{};
    int x = 0;
    int y = 0;
    // Whatever follows a second comma is ignored: "120,45,7" has its commas at 3 and 6, so y is
    // the two characters "45".
    if (!read_int(text.substr(0, comma), x) ||
        !read_int(text.substr(comma + 1, second_end == std::string::npos ? std::string::npos : second_end - comma - 1), y))
        return std::nullopt;
    corner.x = x;
    corner.y = y;
    return corner;
}

std::optional<POINT> CNotifyPopupDialog::remembered_position;
int CNotifyPopupDialog::open_count_ = 0;

constinit const fw::message_entry CNotifyPopupDialog::message_entries[] = {
    fw::on_message<&CNotifyPopupDialog::OnMove>(WM_MOVE),
};
constinit const fw::message_map CNotifyPopupDialog::messages{&CDialogBase::messages,
                                                             CNotifyPopupDialog::message_entries};

CNotifyPopupDialog::close_timer::close_timer(timer_list& list, CNotifyPopupDialog& popup)
    : timer(list, lifetime_ms), popup_(popup)
{
    // The timer enters itself in the list, so the popup's lifetime starts counting at
    // construction, not when the window appears.
    list.add(this);
}

void CNotifyPopupDialog::close_timer::on_timer()
{
    popup_.DestroyWindow();
}

CNotifyPopupDialog::CNotifyPopupDialog(counted_ptr<notify_listener_handle> match, CWnd* parent)
    : CDialogBase(IDD_NOTIFY_POPUP, parent),
      match_(std::move(match)),
      close_timer_(get_app()->core().timers(), *this)
{
    ++open_count_;
    // Without a match the text stays empty. It has to be ready before OnInitDialog, whose data
    // exchange puts it into the label.
    if (match_) text_ = to_cstring(notify_event_text(match_->nick, match_->kind));
}

CNotifyPopupDialog::~CNotifyPopupDialog()
{
    --open_count_;
    if (match_) match_->unsubscribe();
}

void CNotifyPopupDialog::DoDataExchange(CDataExchange* dx)
{
    CDialogBase::DoDataExchange(dx);
    DDX_Text(dx, IDC_NOTIFY_TEXT, text_);
}

BOOL CNotifyPopupDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // Nothing owns it: it stays up whatever window the user closes or minimises.
    ::SetWindowLongPtrW(GetSafeHwnd(), GWLP_HWNDPARENT, 0);
    // Widening comes before the window is measured, so that on_screen keeps the final width within
    // the work area.
    widen_to_text();

    // The setting is read only while no place is known in this run. If it is empty or does not
    // parse, the popup stays where the dialog was created.
    if (!remembered_position) {
        const std::string& stored = get_app()->settings.NotifyPopupPosition;
        if (!stored.empty()) remembered_position = parse_popup_position(stored);
    }
    RECT window{};
    ::GetWindowRect(GetSafeHwnd(), &window);
    const SIZE size{window.right - window.left, window.bottom - window.top};
    POINT corner{window.left, window.top};
    if (remembered_position) corner = on_screen(*remembered_position, size);
    ::SetWindowPos(GetSafeHwnd(), HWND_TOPMOST, corner.x, corner.y, size.cx, size.cy,
                   SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    // Cleared only now, so that the moves made by widening and placing are not recorded as the
    // user's choice.
    initialising_ = false;
    // No focus: the dialog manager would activate the popup to give it.
    return FALSE;
}

void CNotifyPopupDialog::widen_to_text()
{
    const HWND label = ::GetDlgItem(GetSafeHwnd(), IDC_NOTIFY_TEXT);
    if (!label) return;
    const HDC dc = ::GetDC(label);
    if (!dc) return;
    // The label's own font has to be selected, or the text would be measured in the context's
    // default font. The previous one goes back before the context is released.
    const HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text_.GetString(), text_.GetLength(), &extent);
    ::SelectObject(dc, previous);
    ::ReleaseDC(label, dc);

    RECT control{};
    ::GetWindowRect(label, &control);
    const int shortfall = extent.cx - (control.right - control.left);
    if (shortfall <= 0) return;
    // Half the shortfall goes to each side: a text of 250 in a label of 200 gives 25, so the
    // window starts 25 further left and both become 50 wider.
    const int half = shortfall / 2;
    // The window grows by as much on its left, which moves its client area along:
    // the label keeps its place in the client area and stays centred.
    ::MapWindowPoints(nullptr, GetSafeHwnd(), reinterpret_cast<POINT*>(&control), 2);
    ::MoveWindow(label, control.left, control.top, control.right - control.left + 2 * half,
                 control.bottom - control.top, FALSE);
    RECT window{};
    ::GetWindowRect(GetSafeHwnd(), &window);
    ::MoveWindow(GetSafeHwnd(), window.left - half, window.top, window.right - window.left + 2 * half,
                 window.bottom - window.top, FALSE);
}

LRESULT CNotifyPopupDialog::OnMove(WPARAM, LPARAM)
{
    Default();
    if (initialising_) return 0;
    RECT window{};
    ::GetWindowRect(GetSafeHwnd(), &window);
    // Popups opened later in this run start from here, while the setting serves the next run.
    remembered_position = POINT{window.left, window.top};
    get_app()->settings.NotifyPopupPosition = std::to_string(window.left) + "," + std::to_string(window.top);
    return 0;
}
