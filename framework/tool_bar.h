#pragma once
// CToolBar: a control bar that is a toolbar common control. Its buttons come
// from a TOOLBAR resource (the command ids) and the bitmap of the same id (one
// image per button, light grey RGB(192, 192, 192) showing the bar through).
// Clicks reach the frame as commands; on idle every button is enabled, greyed
// and checked by the update handlers of its command, and greyed when no target
// handles the command. With CBRS_TOOLTIPS a button shows the second line of its
// command's string as a tip, with CBRS_FLYBY the first line in the status bar.

#include "framework/control_bar.h"
#include "framework/gdi_objects.h"

#include <windows.h>
#include <commctrl.h>

class CToolBar : public CControlBar {
public:
    CToolBar();

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    // control_style: TBSTYLE_* bits (TBSTYLE_FLAT ...); borders: SetBorders' four widths.
    BOOL CreateEx(CWnd* parent, DWORD control_style = TBSTYLE_FLAT,
                  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, const RECT& borders = RECT{0, 0, 0, 0},
                  UINT id = AFX_IDW_TOOLBAR);

    // The buttons and images of a TOOLBAR resource and its bitmap, from the
    // resource module (else the executable). FALSE when either is missing or
    // malformed.
    BOOL LoadToolBar(UINT resource_id);
    BOOL LoadToolBar(const wchar_t* resource_name);
    // Images only: the bitmap cut into squares of the current image size.
    BOOL LoadBitmap(UINT resource_id);
    BOOL LoadBitmap(const wchar_t* resource_name);
    // Buttons for the ids in order (ID_SEPARATOR for a gap), the n-th real
    // button showing the n-th image. Replaces the buttons there were.
    BOOL SetButtons(const UINT* ids, int count);
    // The size of a button and of its image; images must be set again after.
    void SetSizes(SIZE button, SIZE image);

    int GetCount() const;
    int CommandToIndex(UINT id) const;   // -1 when no button has it
    UINT GetItemID(int index) const;
    void GetItemRect(int index, RECT* rect) const;
    // TBSTATE_* of a button (enabled, checked, ...).
    UINT GetButtonState(int index) const;

    SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disable_if_no_handler) override;

protected:
    BOOL OnHotItemChange(NMHDR* header, LRESULT* result);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    BOOL load_images(const wchar_t* resource_name);
    void arrange(bool horizontal);

    CImageList images_;
    SIZE button_size_{23, 22};
    SIZE image_size_{16, 15};
    int arranged_for_ = -1;   // 1 horizontal, 0 vertical, -1 not yet
};
