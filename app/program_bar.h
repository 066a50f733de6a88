#pragma once
// CProgramBar: what the main frame's own bars (the tab bar, the connection
// monitor and the explorer) share. Each is a plain control bar without edges
// of its own, filled by the controls it holds, whose text follows the current
// theme's font at most 13 pixels high.

#include <windows.h>

#include "framework/control_bar.h"

class theme;

class CProgramBar : public CControlBar {
public:
    CProgramBar();

    // Made the way a status bar is: the bar bits of the style stay with the bar.
    BOOL Create(CWnd* parent, DWORD style, UINT id);

protected:
    LRESULT OnNcHitTest(WPARAM, LPARAM);
    LRESULT OnWindowPosChanging(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

// The font of a bar's controls for the theme: its normal text font, never
// taller than a 13-pixel character height.
LOGFONTW program_bar_font(const theme& t);
