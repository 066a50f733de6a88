/*
 * Keeps the panes of a status bar in panes_ and mirrors them into the common control: layout_panes
 * sends the right edges of the parts, show_pane one part's text and drawing bits. SetIndicators
 * builds the list, and the setters change one entry and push it on to the control. Size and font
 * messages reach the control first and then run the layout again. In the idle update an adapter
 * turns a command handler's enable, check and text calls into pane styles and texts.
 */
#include "framework/status_bar.h"

#include "framework/module_state.h"
#include "framework/standard_ids.h"

#include <algorithm>

constinit const fw::message_entry CStatusBar::message_entries[] = {
    // The common control paints itself.
    fw::on_message<&CStatusBar::OnDefault>(WM_PAINT),
    fw::on_message<&CStatusBar::OnDefault>(WM_ERASEBKGND),
    fw::on_message<&CStatusBar::OnNcCalcSizeInside>(WM_NCCALCSIZE),
    fw::on_message<&CStatusBar::OnSize>(WM_SIZE),
    fw::on_message<&CStatusBar::OnSetText>(WM_SETTEXT),
    fw::on_message<&CStatusBar::OnSetFont>(WM_SETFONT),
};
constinit const fw::message_map CStatusBar::messages{&CControlBar::messages, CStatusBar::message_entries};

namespace {

// Room around a pane's text, on each side.
constexpr int text_margin = 4;

// Lets a command handler act on a pane. OnUpdateCmdUI sets m_nIndex before each DoUpdate, and the
// overrides work through the bar's public setters, so a state that has not changed sends nothing.
class status_cmd_ui final : public CCmdUI {
public:
    CStatusBar* bar = nullptr;

    void Enable(BOOL on) override
    {
        const int index = static_cast<int>(m_nIndex);
        const UINT style = bar->GetPaneStyle(index);
        bar->SetPaneStyle(index, on ? style & ~SBPS_DISABLED : style | SBPS_DISABLED);
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int check) override
    {
        const int index = static_cast<int>(m_nIndex);
        const UINT style = bar->GetPaneStyle(index);
        // Any check other than 0, the indeterminate 2 included, gives the popped-out look.
        bar->SetPaneStyle(index, check ? style | SBPS_POPOUT : style & ~SBPS_POPOUT);
    }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    void SetText(const wchar_t* text) override
    {
        const int index = static_cast<int>(m_nIndex);
        if (bar->GetPaneText(index) != text) bar->SetPaneText(index, text);
    }
};

// Runs measure(dc) on the bar's device context with `font` (the default GUI
// font when null) selected; false when the bar has no device context.
template <class Measure>
bool measure_in_font(HWND bar, HFONT font, Measure&& measure)
{
    const HDC dc = GetDC(bar);
    if (!dc) return false;
    // The previous font is put back before the release, so the device context goes back as it
    // came.
    const HGDIOBJ old = SelectObject(dc, font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    measure(dc);
    SelectObject(dc, old);
    ReleaseDC(bar, dc);
    return true;
}

// `which` must be 0 to 2: the horizontal border, the vertical border, or the gap between parts.
int border_widths(HWND bar, int which)
{
    int borders[3] = {0, 0, 0};
    SendMessageW(bar, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    return borders[which];
}

} // namespace

CStatusBar::CStatusBar() { SetBorders(0, 2, 0, 0); }

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    fw::init_common_controls();
    if (!CreateBar(STATUSCLASSNAMEW, style, parent, id)) return FALSE;
    // A font of its own, so that the panes are measured in the font they show.
    SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return TRUE;
}

int CStatusBar::text_width(const wchar_t* text) const
{
    SIZE extent{};
    if (!measure_in_font(m_hWnd, GetFont(), [&](HDC dc) { GetTextExtentPoint32W(dc, text, lstrlenW(text), &extent); }))
        return 0;
    // With a border of 2, a text 30 pixels wide needs 30 + 2 * (4 + 2) = 42.
    return extent.cx + 2 * (text_margin + border_widths(m_hWnd, 0));
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    // Refused arguments leave the present panes alone; a null array is accepted only with a count
    // of 0.
    if (!m_hWnd || count < 0 || (count > 0 && !ids)) return FALSE;
    // Built aside, so panes_ never holds half a list. A missing string empties panes_, and the
    // layout then gives the control a single part.
    std::vector<pane> made(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        pane& made_pane = made[static_cast<std::size_t>(index)];
        made_pane.id = ids[index];
        // A separator starts with width 0 and no text; in first place it gets its width by
        // stretching.
        if (made_pane.id == ID_SEPARATOR) continue;
        if (!made_pane.text.LoadString(made_pane.id)) {
            panes_.clear();
            layout_panes();
            return FALSE;
        }
        made_pane.width = text_width(made_pane.text);
    }
    if (!made.empty()) {
        // The first pane stretches whatever its id, but only a separator there takes the idle
        // prompt; an indicator keeps its own text.
        made.front().style |= SBPS_NOBORDERS | SBPS_STRETCH;
        if (made.front().id == ID_SEPARATOR) made.front().text = fw::command_prompt(AFX_IDS_IDLEMESSAGE);
    }
    panes_ = std::move(made);
    // The parts must exist before a text can be sent to them, so the layout runs before the panes
    // are shown.
    layout_panes();
    for (int index = 0; index < GetCount(); ++index) show_pane(index);
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT id) const
{
    // With several separators the lowest index wins; OnSetText relies on this to find the prompt
    // pane.
    for (int index = 0; index < GetCount(); ++index)
        if (panes_[static_cast<std::size_t>(index)].id == id) return index;
    return -1;
}

// The 0 for a bad index equals ID_SEPARATOR, so callers that must tell them apart check the index
// against GetCount.
UINT CStatusBar::GetItemID(int index) const { return valid(index) ? panes_[static_cast<std::size_t>(index)].id : 0; }

void CStatusBar::GetItemRect(int index, RECT* rect) const
{
    *rect = RECT{};
    if (valid(index)) SendMessage(SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

CString CStatusBar::GetPaneText(int index) const
{
    return valid(index) ? panes_[static_cast<std::size_t>(index)].text : CString();
}

BOOL CStatusBar::SetPaneText(int index, const wchar_t* text, BOOL update)
{
    if (!valid(index)) return FALSE;
    pane& target = panes_[static_cast<std::size_t>(index)];
    const CString changed(text);
    // An unchanged text counts as success and sends nothing, which spares the control a redraw.
    if (target.text == changed) return TRUE;
    target.text = changed;
    show_pane(index);
    if (update) UpdateWindow();
    return TRUE;
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    if (!valid(index)) {
        id = 0;
        style = 0;
        width = 0;
        return;
    }
    const pane& source = panes_[static_cast<std::size_t>(index)];
    id = source.id;
    style = source.style;
    width = source.width;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (!valid(index)) return;
    pane& target = panes_[static_cast<std::size_t>(index)];
    target.id = id;
    target.style = style;
    // While the style has SBPS_STRETCH, the layout replaces this width with the pane's share.
    target.width = std::max(0, width);
    layout_panes();
    show_pane(index);
}

UINT CStatusBar::GetPaneStyle(int index) const
{
    return valid(index) ? panes_[static_cast<std::size_t>(index)].style : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT style)
{
    if (!valid(index)) return;
    pane& target = panes_[static_cast<std::size_t>(index)];
    if (target.style == style) return;
    // Of the style bits only SBPS_STRETCH moves the edges; for the others sending the pane again
    // is enough.
    const bool relayout = (target.style & SBPS_STRETCH) != (style & SBPS_STRETCH);
    target.style = style;
    if (relayout) layout_panes();
    show_pane(index);
}

void CStatusBar::layout_panes()
{
    if (!m_hWnd) return;
    if (panes_.empty()) {
        // An edge of -1 runs to the right end of the window, so the bar becomes one part.
        const int whole = -1;
        SendMessage(SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&whole));
        return;
    }
    RECT client;
    GetClientRect(&client);
    const int between = border_widths(m_hWnd, 2);
    const int grip = (GetStyle() & SBARS_SIZEGRIP) ? GetSystemMetrics(SM_CXVSCROLL) : 0;

    int fixed = grip + between * (GetCount() - 1);
    int stretching = 0;
    for (const pane& each : panes_) {
        if (each.style & SBPS_STRETCH)
            ++stretching;
        else
            fixed += each.width;
    }
    // Client width 500, grip 17, gaps of 2 and panes stretch, 40, 50: fixed is 17 + 4 + 90 = 111
    // and the share 389. In a window that is too narrow the share is 0 instead of negative.
    const int share = stretching ? std::max(0, static_cast<int>(client.right) - fixed) / stretching : 0;

    std::vector<int> edges;
    int x = 0;
    for (pane& each : panes_) {
        // Stored back, so GetPaneInfo reports the width the pane really got.
        if (each.style & SBPS_STRETCH) each.width = share;
        x += each.width;
        edges.push_back(x);
        x += between;
    }
    edges.back() = -1;   // the last pane runs to the edge, under the grip
    SendMessage(SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void CStatusBar::show_pane(int index)
{
    if (!m_hWnd || !valid(index)) return;
    const pane& source = panes_[static_cast<std::size_t>(index)];
    // The part index and the drawing bits share one parameter. SBPS_DISABLED and SBPS_STRETCH are
    // this class's own bits and must not reach the control.
    const UINT drawing = source.style & (SBT_NOBORDERS | SBT_POPOUT);
    // A disabled pane only shows as empty; its text stays in panes_ and comes back when it is
    // enabled.
    const wchar_t* text = (source.style & SBPS_DISABLED) ? L"" : source.text.GetString();
    SendMessage(SB_SETTEXTW, static_cast<WPARAM>(index) | drawing, reinterpret_cast<LPARAM>(text));
}

SIZE CStatusBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    SIZE size = CControlBar::CalcFixedLayout(stretch, horizontal);
    if (!m_hWnd) return size;
    TEXTMETRICW metrics{};
    if (!measure_in_font(m_hWnd, GetFont(), [&](HDC dc) { GetTextMetricsW(dc, &metrics); })) return size;
    const int leading = std::max(2L, metrics.tmInternalLeading);
    // A font 13 high with a leading of 2 and borders of 2 adds 13 + 4 + 4 = 21 to the base class's
    // height.
    size.cy += metrics.tmHeight + 2 * leading + 2 * border_widths(m_hWnd, 1);
    return size;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL)
{
    status_cmd_ui state;
    state.bar = this;
    state.m_hOther = m_hWnd;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (int index = 0; index < GetCount(); ++index) {
        state.m_nID = panes_[static_cast<std::size_t>(index)].id;
        // Separators have no command to route, so the prompt is left alone.
        if (state.m_nID == ID_SEPARATOR) continue;
        state.m_nIndex = static_cast<UINT>(index);
        // A pane nobody updates keeps its state.
        state.DoUpdate(target, FALSE);
    }
}

LRESULT CStatusBar::OnSize(WPARAM, LPARAM)
{
    // The control takes its new size first, because the layout reads the client width.
    const LRESULT result = Default();
    layout_panes();
    return result;
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lparam)
{
    // The window text goes to the first separator pane rather than to the control; without such a
    // pane the message fails.
    const int index = CommandToIndex(ID_SEPARATOR);
    if (index < 0) return FALSE;
    return SetPaneText(index, reinterpret_cast<const wchar_t*>(lparam), FALSE);
}

LRESULT CStatusBar::OnSetFont(WPARAM, LPARAM)
{
    // The control must hold the new font before text_width asks for it. Indicators are measured
    // again from their current text, which replaces widths given to SetPaneInfo; separators keep
    // theirs.
    const LRESULT result = Default();
    for (pane& each : panes_)
        if (each.id != ID_SEPARATOR) each.width = text_width(each.text);
    layout_panes();
    return result;
}
