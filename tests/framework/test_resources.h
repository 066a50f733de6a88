#pragma once
// Resource ids of the framework tests' own resource script and of the language
// library built beside them.

#define IDD_PROBE 101
#define IDD_CONTROLS 102

#define IDC_PROBE_EDIT 1001
#define IDC_EDIT 1010
#define IDC_BUTTON 1011
#define IDC_CHECK 1012
#define IDC_STATIC_TEXT 1013
#define IDC_COMBO 1014
#define IDC_COMBOEX 1015
#define IDC_LIST 1016
#define IDC_TREE 1017
#define IDC_TABS 1018
#define IDC_PROGRESS 1019

// Strings 200..215 share one string-table block; 300 lies in another.
#define IDS_GREETING 200
#define IDS_EXE_ONLY_SAME_BLOCK 201
#define IDS_EXE_ONLY_OTHER_BLOCK 300
#define IDS_FORMAT 202

#define IDM_POPUP 400
