#pragma once
// The message boxes the dialogs share.

#include <windows.h>

class CDataExchange;
class CWnd;

// A refused entry inside DoDataExchange: the string in an OK box without an
// icon, then the focus on the control (an edit's text selected) and the
// exchange ends; the dialog stays open.
[[noreturn]] void refuse(CDataExchange* dx, int control_id, UINT string_id);
