/*
 * Gives the tests numeric ids in separate blocks, the 300s, the 1100s and the 32800s, with no
 * value used twice; the three radio ids run without a gap from 1105 to 1107.
 */
#pragma once
// Resource ids of the application, dialog and document/view tests.

#define IDR_MAIN 300
#define IDR_CHAT 301

#define IDD_PLAIN 310
#define IDD_DATA 311
#define IDD_FORM 312

#define IDC_NAME 1101
#define IDC_NUMBER 1102
#define IDC_COUNT 1103
#define IDC_FLAG 1104
#define IDC_RADIO_FIRST 1105
#define IDC_RADIO_SECOND 1106
#define IDC_RADIO_THIRD 1107
#define IDC_CHOICE 1108
#define IDC_AFTER_RADIOS 1109

#define IDC_FORM_INPUT 1120
#define IDC_FORM_OTHER 1121

#define ID_TEST_APP_ONLY 32800
#define ID_TEST_DOC_ONLY 32801
#define ID_TEST_FRAME_ONLY 32802
#define ID_TEST_SUBMENU_FIRST 32803
#define ID_TEST_CLOSE_DOC 32804
