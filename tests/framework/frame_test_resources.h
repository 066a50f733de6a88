#pragma once
// Resource ids of the MDI, control-bar and property-sheet tests and of the
// screenshot program.

#define IDR_MDI_FRAME 400
#define IDR_MDI_CHILD 401

#define IDD_CHILD_FORM 410
#define IDD_PAGE_NAME 411
#define IDD_PAGE_NUMBER 412

#define IDC_CHILD_INPUT 1201
#define IDC_PAGE_NAME 1202
#define IDC_PAGE_NUMBER 1203

#define IDS_PAGE_NAME 420
#define IDS_PAGE_NUMBER 421
#define IDS_SHEET_CAPTION 422

// Commands: handled by the view only, by nobody, by the frame (one of them
// checked and one disabled by its update handler).
#define ID_TEST_CHILD_ONLY 32900
#define ID_TEST_NOBODY 32901
#define ID_TEST_FRAME_COMMAND 32902
#define ID_TEST_CHECKED 32903
#define ID_TEST_DISABLED 32904
#define ID_TEST_CLOSE_CHAT 32905

// Ids of the bars besides the toolbar and the status bar.
#define ID_TEST_TOP_BAR 59400
#define ID_TEST_BOTTOM_BAR 59401
#define ID_TEST_LEFT_BAR 59402
// An indicator without a string.
#define ID_TEST_MISSING_INDICATOR 59140
