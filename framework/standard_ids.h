#pragma once
// The class library's standard resource and command ids, and its private window
// messages. Resource scripts and code share these values, so they are fixed here.

#include <windows.h>

// Strings
inline constexpr UINT AFX_IDS_APP_TITLE = 57344;
inline constexpr UINT AFX_IDS_IDLEMESSAGE = 57345;

// Strings of the framework's own messages (framework/standard_strings.rc holds
// their English texts; the framework falls back to the same texts when a program
// does not include them).
inline constexpr UINT AFX_IDS_UNTITLED = 0xF000;
inline constexpr UINT AFX_IDP_FAILED_TO_CREATE_DOC = 0xF104;
inline constexpr UINT AFX_IDP_PARSE_INT = 0xF110;
inline constexpr UINT AFX_IDP_PARSE_INT_RANGE = 0xF112;
inline constexpr UINT AFX_IDP_PARSE_STRING_SIZE = 0xF114;
inline constexpr UINT AFX_IDP_PARSE_UINT = 0xF117;
inline constexpr UINT AFX_IDP_COMMAND_FAILURE = 0xF118;

// File
inline constexpr UINT ID_FILE_NEW = 57600;
inline constexpr UINT ID_FILE_OPEN = 57601;
inline constexpr UINT ID_FILE_CLOSE = 57602;
inline constexpr UINT ID_FILE_SAVE = 57603;
inline constexpr UINT ID_FILE_SAVE_AS = 57604;
inline constexpr UINT ID_FILE_PAGE_SETUP = 57605;
inline constexpr UINT ID_FILE_PRINT_SETUP = 57606;
inline constexpr UINT ID_FILE_PRINT = 57607;
inline constexpr UINT ID_FILE_MRU_FIRST = 57616;
inline constexpr UINT ID_FILE_MRU_FILE1 = 57616;
inline constexpr UINT ID_FILE_MRU_LAST = 57631;

// Edit
inline constexpr UINT ID_EDIT_CLEAR = 57632;
inline constexpr UINT ID_EDIT_CLEAR_ALL = 57633;
inline constexpr UINT ID_EDIT_COPY = 57634;
inline constexpr UINT ID_EDIT_CUT = 57635;
inline constexpr UINT ID_EDIT_FIND = 57636;
inline constexpr UINT ID_EDIT_PASTE = 57637;
inline constexpr UINT ID_EDIT_SELECT_ALL = 57642;
inline constexpr UINT ID_EDIT_UNDO = 57643;

// Window
inline constexpr UINT ID_WINDOW_NEW = 57648;
inline constexpr UINT ID_WINDOW_ARRANGE = 57649;
inline constexpr UINT ID_WINDOW_CASCADE = 57650;
inline constexpr UINT ID_WINDOW_TILE_HORZ = 57651;
inline constexpr UINT ID_WINDOW_TILE_VERT = 57652;

// Application
inline constexpr UINT ID_APP_ABOUT = 57664;
inline constexpr UINT ID_APP_EXIT = 57665;
inline constexpr UINT ID_NEXT_PANE = 57680;
inline constexpr UINT ID_PREV_PANE = 57681;

// Status bar indicators
inline constexpr UINT ID_SEPARATOR = 0;
inline constexpr UINT ID_INDICATOR_CAPS = 59137;
inline constexpr UINT ID_INDICATOR_NUM = 59138;
inline constexpr UINT ID_INDICATOR_SCRL = 59139;

// Bars and panes (command ids of the View menu equal the bars' window ids)
inline constexpr UINT AFX_IDW_TOOLBAR = 59392;
inline constexpr UINT AFX_IDW_STATUS_BAR = 59393;
inline constexpr UINT ID_VIEW_TOOLBAR = AFX_IDW_TOOLBAR;
inline constexpr UINT ID_VIEW_STATUS_BAR = AFX_IDW_STATUS_BAR;
inline constexpr UINT AFX_IDW_CONTROLBAR_FIRST = 59392;
inline constexpr UINT AFX_IDW_PANE_FIRST = 59648;
inline constexpr UINT AFX_IDW_CONTROLBAR_LAST = 59903;
// The sides DockControlBar can be given.
inline constexpr UINT AFX_IDW_DOCKBAR_TOP = 59419;
inline constexpr UINT AFX_IDW_DOCKBAR_LEFT = 59420;
inline constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 59421;
inline constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 59422;

// The MDI client numbers the Window menu's entries for its children from here.
inline constexpr UINT AFX_IDM_FIRST_MDICHILD = 0xFF00;

// Commands from this value up are system commands: command-UI updates never
// grey them for want of a handler.
inline constexpr UINT AFX_FIRST_SYSTEM_COMMAND = 0xF000;

// Command routing codes (the code argument of CCmdTarget::OnCmdMsg).
inline constexpr int CN_COMMAND = 0;
inline constexpr int CN_UPDATE_COMMAND_UI = -1;

// The resource type of a toolbar: a version word (1), the button width and
// height, the number of items and one command id per item (0 a separator).
inline const wchar_t* const RT_TOOLBAR = MAKEINTRESOURCEW(241);

// Private framework messages. They stay out of the WM_USER range, which the
// controls and the text view use for their own messages.
inline constexpr UINT WM_FW_FIRST = 0x0360;
inline constexpr UINT WM_SIZEPARENT = 0x0361;
inline constexpr UINT WM_SETMESSAGESTRING = 0x0362;
inline constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
inline constexpr UINT WM_INITIALUPDATE = 0x0364;
inline constexpr UINT WM_RECALCPARENT = 0x0368;
inline constexpr UINT WM_KICKIDLE = 0x036A;
inline constexpr UINT WM_QUERYCENTERWND = 0x036B;
inline constexpr UINT WM_ACTIVATETOPLEVEL = 0x036E;
inline constexpr UINT WM_RESTACKONTOP = 0x036F;   // fw::keep_on_top
inline constexpr UINT WM_FW_LAST = 0x037F;

// Frame window styles, in the low word that overlapped windows leave free.
inline constexpr DWORD FWS_ADDTOTITLE = 0x00008000;   // the title shows the active document's name
inline constexpr DWORD FWS_PREFIXTITLE = 0x00004000;  // ... before the frame's own title

// The style of a view that a frame creates as its client.
inline constexpr DWORD AFX_WS_DEFAULT_VIEW = WS_CHILD | WS_VISIBLE | WS_BORDER;
