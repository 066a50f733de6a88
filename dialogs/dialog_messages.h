#pragma once
// The message boxes the dialogs share.

#include <windows.h>

#include <string>

class CDataExchange;
class CWnd;

// A refused entry inside DoDataExchange: the string in an OK box without an
// icon, then the focus on the control (an edit's text selected) and the
// exchange ends; the dialog stays open.
[[noreturn]] void refuse(CDataExchange* dx, int control_id, UINT string_id);

// A list file the dialog wrote itself could not be written: a warning naming
// the file. What changed stays in memory.
void warn_not_saved(const std::string& data_folder, const char* file_name);
