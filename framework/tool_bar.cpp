/*
 * Drives a toolbar common control whose buttons stand for command ids. LoadToolBar reads a layout
 * resource, then sets the sizes, adds the buttons and cuts the bitmap into images, in that order
 * because the cutting needs the image size. The buttons live in the control and are read back from
 * it; the object keeps the sizes, the image list and the orientation last arranged.
 * CalcFixedLayout wraps the buttons for an orientation and measures the result. The idle update
 * routes each button's command through the frame, and handlers answer by changing its state bits.
 */
#include "framework/tool_bar.h"

#include "framework/module_state.h"
#include "framework/standard_ids.h"

#include <utility>
#include <vector>

constinit const fw::message_entry CToolBar::message_entries[] = {
    // The common control paints itself.
    fw::on_message<&CToolBar::OnDefault>(WM_PAINT),
    fw::on_message<&CToolBar::OnDefault>(WM_ERASEBKGND),
    fw::on_message<&CToolBar::OnNcCalcSizeInside>(WM_NCCALCSIZE),
    fw::on_notify_reflect_ex<&CToolBar::OnHotItemChange>(TBN_HOTITEMCHANGE),
};
constinit const fw::message_map CToolBar::messages{&CControlBar::messages, CToolBar::message_entries};

namespace {

// Bitmap pixels of exactly this colour become the transparent part of the button images.
constexpr COLORREF transparent_grey = RGB(192, 192, 192);

// Sets a button's state bits through the toolbar, only when they change: the
// idle update runs this for every button.
class toolbar_cmd_ui final : public CCmdUI {
public:
    HWND toolbar = nullptr;

    void Enable(BOOL on) override
    {
        set_state(TBSTATE_ENABLED, on ? TBSTATE_ENABLED : 0);
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int check) override
    {
        // Both bits are in the mask, so setting one clears the other: 1 is checked, 2
        // indeterminate, and other values clear both.
        set_state(TBSTATE_CHECKED | TBSTATE_INDETERMINATE,
                  check == 1 ? TBSTATE_CHECKED : check == 2 ? TBSTATE_INDETERMINATE : 0);
    }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    // The buttons show images only, so a text that a handler sets for the command is dropped.
    void SetText(const wchar_t*) override {}

private:
    void set_state(UINT mask, UINT bits) const
    {
        const LRESULT state = SendMessageW(toolbar, TB_GETSTATE, m_nID, 0);
        // The control answers -1 when no button has this command id.
        if (state == -1) return;
        // Bits outside the mask survive: disabling a checked button turns 5 (enabled 4, checked 1)
        // into (5 & ~4) | 0 = 1, still checked.
        const UINT changed = (static_cast<UINT>(state) & ~mask) | bits;
        if (changed != static_cast<UINT>(state)) SendMessageW(toolbar, TB_SETSTATE, m_nID, MAKELONG(changed, 0));
    }
};

} // namespace

CToolBar::CToolBar() { SetBorders(4, 2, 4, 2); }

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id)
{
    // CreateEx always sets the borders, so the present ones are passed back to keep them.
    return CreateEx(parent, 0, style, RECT{m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder}, id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD control_style, DWORD style, const RECT& borders, UINT id)
{
    fw::init_common_controls();
    SetBorders(borders);
    m_dwStyle = style & CBRS_ALL;
    // The CBRS_ bits stay in m_dwStyle and are taken out here, where the control would read them
    // as styles of its own. The CCS_ flags stop the control from sizing and placing itself, which
    // is left to the bar layout.
    DWORD window_style = (style & ~CBRS_ALL) | WS_CHILD | (control_style & 0xFFFF) | CCS_NOPARENTALIGN |
                         CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE;
    if (m_dwStyle & CBRS_TOOLTIPS) window_style |= TBSTYLE_TOOLTIPS;
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEW, nullptr, window_style, RECT{0, 0, 0, 0}, parent, id)) return FALSE;
    // Has to come before any button is added: it tells the control which layout of TBBUTTON the
    // program uses.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    // Sizes set before the window existed were only stored, so they are applied now.
    SetSizes(button_size_, image_size_);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT resource_id) { return LoadToolBar(MAKEINTRESOURCEW(resource_id)); }

BOOL CToolBar::LoadToolBar(const wchar_t* resource_name)
{
    const HINSTANCE module = AfxFindResourceHandle(resource_name, RT_TOOLBAR);
    const HRSRC found = FindResourceW(module, resource_name, RT_TOOLBAR);
    if (!found) return FALSE;
    const HGLOBAL loaded = LoadResource(module, found);
    const auto* words = loaded ? static_cast<const WORD*>(LockResource(loaded)) : nullptr;
    const DWORD bytes = SizeofResource(module, found);
    // The first check covers reading the four header words, the second the ids after them: 5 items
    // need (4 + 5) * 2 = 18 bytes.
    if (!words || bytes < 4 * sizeof(WORD) || words[0] != 1) return FALSE;
    const WORD count = words[3];
    if (bytes < (4u + count) * sizeof(WORD)) return FALSE;

    std::vector<UINT> ids(words + 4, words + 4 + count);
    // A button is 7 larger than its image each way, which leaves room for its edges: 16 by 15
    // gives 23 by 22.
    SetSizes(SIZE{words[1] + 7, words[2] + 7}, SIZE{words[1], words[2]});
    // SetButtons needs the window, so Create comes before loading. The bitmap is looked up under
    // the same name as the layout.
    return SetButtons(ids.data(), static_cast<int>(ids.size())) && load_images(resource_name);
}

BOOL CToolBar::LoadBitmap(UINT resource_id) { return LoadBitmap(MAKEINTRESOURCEW(resource_id)); }

BOOL CToolBar::LoadBitmap(const wchar_t* resource_name) { return load_images(resource_name); }

BOOL CToolBar::load_images(const wchar_t* resource_name)
{
    const HINSTANCE module = AfxFindResourceHandle(resource_name, RT_BITMAP);
    const auto bitmap = static_cast<HBITMAP>(LoadImageW(module, resource_name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap) return FALSE;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    // The bitmap is a strip of images side by side: 96 pixels at an image width of 16 make 6. A
    // width of 0 gives no images and fails below.
    const int count = image_size_.cx > 0 ? info.bmWidth / image_size_.cx : 0;
    CImageList images;
    const bool made = count > 0 && images.Create(image_size_.cx, image_size_.cy, ILC_COLOR24 | ILC_MASK, count, 0) &&
                      images.Add(bitmap, transparent_grey) >= 0;
    // The image list holds its own copy of the pixels, so the bitmap is deleted whether or not the
    // list was made.
    DeleteObject(bitmap);
    if (!made) return FALSE;
    // The control only borrows the list, so images_ has to hold it while the control draws with
    // it.
    images_ = std::move(images);
    if (m_hWnd) {
        SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_.GetSafeHandle()));
        Invalidate();
    }
    return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* ids, int count)
{
    if (!m_hWnd || count < 0 || (count > 0 && !ids)) return FALSE;
    while (SendMessage(TB_BUTTONCOUNT) > 0) SendMessage(TB_DELETEBUTTON, 0);

    std::vector<TBBUTTON> buttons(static_cast<std::size_t>(count));
    // Counts real buttons only, since the bitmap has no image for a separator: a button, a
    // separator and a button take image 0, a gap and image 1.
    int image = 0;
    for (int index = 0; index < count; ++index) {
        TBBUTTON& button = buttons[static_cast<std::size_t>(index)];
        button.idCommand = static_cast<int>(ids[index]);
        if (ids[index] == ID_SEPARATOR) {
            button.fsStyle = BTNS_SEP;
            button.iBitmap = 8;   // the gap's width
        } else {
            button.fsStyle = BTNS_BUTTON;
            button.fsState = TBSTATE_ENABLED;
            button.iBitmap = image++;
        }
    }
    // New buttons carry no wrap bits, so the next arrange must not be skipped even for the same
    // orientation.
    arranged_for_ = -1;
    return count == 0 ||
           SendMessage(TB_ADDBUTTONSW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buttons.data())) != 0;
}

void CToolBar::SetSizes(SIZE button, SIZE image)
{
    button_size_ = button;
    image_size_ = image;
    if (!m_hWnd) return;
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(image.cx, image.cy));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(button.cx, button.cy));
}

int CToolBar::GetCount() const { return m_hWnd ? static_cast<int>(SendMessage(TB_BUTTONCOUNT)) : 0; }

int CToolBar::CommandToIndex(UINT id) const
{
    return m_hWnd ? static_cast<int>(SendMessage(TB_COMMANDTOINDEX, id)) : -1;
}

UINT CToolBar::GetItemID(int index) const
{
    TBBUTTON button{};
    if (!m_hWnd || !SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)))
        return 0;
    // A separator and a missing button both give 0, so callers that care check the index first.
    return (button.fsStyle & BTNS_SEP) ? ID_SEPARATOR : static_cast<UINT>(button.idCommand);
}

void CToolBar::GetItemRect(int index, RECT* rect) const
{
    *rect = RECT{};
    if (m_hWnd) SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

UINT CToolBar::GetButtonState(int index) const
{
    TBBUTTON button{};
    if (!m_hWnd || !SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)))
        return 0;
    // The TBSTATE_ bits; 0 can also mean a button with none set.
    return button.fsState;
}

void CToolBar::arrange(bool horizontal)
{
    // Layouts that repeat the same orientation stop here; SetButtons resets the mark.
    if (arranged_for_ == (horizontal ? 1 : 0)) return;
    arranged_for_ = horizontal ? 1 : 0;
    // A vertical bar puts every button on a row of its own.
    const int count = GetCount();
    for (int index = 0; index < count; ++index) {
        TBBUTTON button{};
        SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
        const BYTE state = horizontal ? static_cast<BYTE>(button.fsState & ~TBSTATE_WRAP)
                                      : static_cast<BYTE>(button.fsState | TBSTATE_WRAP);
        if (state != button.fsState) SendMessage(TB_SETSTATE, static_cast<WPARAM>(button.idCommand), MAKELONG(state, 0));
    }
}

SIZE CToolBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    // The base class is asked without stretching, because stretch is applied below, after the
    // buttons are added.
    SIZE size = CControlBar::CalcFixedLayout(FALSE, horizontal);   // the insets
    if (!m_hWnd) return size;
    // Wrapping moves the buttons, so it has to happen before their rectangles are read.
    arrange(horizontal != FALSE);

    RECT buttons{};
    const int count = GetCount();
    for (int index = 0; index < count; ++index) {
        RECT item{};
        GetItemRect(index, &item);
        // UnionRect ignores an empty rectangle, so the first button alone sets the starting area.
        UnionRect(&buttons, &buttons, &item);
    }
    // An empty bar keeps the room of one button.
    if (count == 0) buttons = RECT{0, 0, button_size_.cx, button_size_.cy};
    size.cx += buttons.right - buttons.left;
    size.cy += buttons.bottom - buttons.top;
    // Stretching replaces only the length along the bar; the other side keeps its measured size.
    if (stretch) {
        if (horizontal)
            size.cx = 32767;
        else
            size.cy = 32767;
    }
    return size;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disable_if_no_handler)
{
    toolbar_cmd_ui state;
    state.toolbar = m_hWnd;
    const int count = GetCount();
    state.m_nIndexMax = static_cast<UINT>(count);
    for (int index = 0; index < count; ++index) {
        const UINT id = GetItemID(index);
        // Separators stand for no command, so they are not routed.
        if (id == ID_SEPARATOR) continue;
        state.m_nIndex = static_cast<UINT>(index);
        state.m_nID = id;
        state.DoUpdate(target, disable_if_no_handler);
    }
}

BOOL CToolBar::OnHotItemChange(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (!(m_dwStyle & CBRS_FLYBY)) return FALSE;
    const auto* change = reinterpret_cast<const NMTBHOTITEM*>(header);
    // When the pointer leaves the bar there is no new hot button and the idle prompt returns.
    // Otherwise the button's command id serves as the id of its prompt string.
    if (CFrameWnd* frame = owner_frame())
        frame->SetMessageText((change->dwFlags & HICF_LEAVING) ? AFX_IDS_IDLEMESSAGE
                                                                 : static_cast<UINT>(change->idNew));
    return FALSE;   // the frame may want the notification as well
}
