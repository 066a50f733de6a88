#pragma once
// CStatusBar: a control bar that is a status bar common control, with one pane
// per indicator. An indicator is a string id whose text the pane shows (and
// whose width it takes); ID_SEPARATOR gives an empty pane. The first pane
// stretches over the room the others leave and shows the frame's prompts
// (CFrameWnd::SetMessageText). On idle the panes are updated through the
// frame's command routing: a disabled pane shows no text, which is how the
// frame's key-state indicators (caps, num and scroll lock) go on and off.

#include "framework/control_bar.h"
#include "framework/cstring.h"

#include <windows.h>
#include <commctrl.h>

#include <vector>

// Pane styles
inline constexpr UINT SBPS_NORMAL = 0x0000;
inline constexpr UINT SBPS_NOBORDERS = SBT_NOBORDERS;
inline constexpr UINT SBPS_POPOUT = SBT_POPOUT;
inline constexpr UINT SBPS_DISABLED = 0x04000000;
inline constexpr UINT SBPS_STRETCH = 0x08000000;

class CStatusBar : public CControlBar {
public:
    CStatusBar();

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);

    // One pane per id. FALSE (and no panes) when an indicator has no string.
    BOOL SetIndicators(const UINT* ids, int count);

    int GetCount() const { return static_cast<int>(panes_.size()); }
    int CommandToIndex(UINT id) const;   // -1 when no pane has it
    UINT GetItemID(int index) const;
    void GetItemRect(int index, RECT* rect) const;   // client coordinates
    CString GetPaneText(int index) const;
    BOOL SetPaneText(int index, const wchar_t* text, BOOL update = TRUE);
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);

    SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disable_if_no_handler) override;

protected:
    LRESULT OnSize(WPARAM, LPARAM);
    LRESULT OnSetText(WPARAM, LPARAM);
    LRESULT OnSetFont(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    struct pane {
        UINT id = 0;
        UINT style = SBPS_NORMAL;
        int width = 0;   // of the text; the stretching pane's is what it gets
        CString text;
    };

    bool valid(int index) const { return index >= 0 && index < GetCount(); }
    int text_width(const wchar_t* text) const;
    void layout_panes();   // the parts' edges from the client width
    void show_pane(int index);

    std::vector<pane> panes_;
};
