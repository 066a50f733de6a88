/*
 * Runs a modal file picker seeded from an edit control and writes back only a confirmed choice.
 */
#include "dialogs/sound_file_browse.h"

#include <windows.h>

#include <string>

#include "dialogs/resource_text.h"
#include "framework/common_dialogs.h"
#include "framework/wnd.h"
#include "res/dialogs_ids.h"

void browse_sound_file(CWnd& dialog, int edit_id)
{
    CString current;
    dialog.GetDlgItemText(edit_id, current);
    CFileDialog browse(TRUE, nullptr, current, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       resource_text(IDS_SOUND_FILE_FILTER), &dialog);
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring media = std::wstring(windows) + L"\\Media";
    // The dialog structure stores just the pointer, so the string has to live until DoModal
    // returns.
    browse.m_ofn.lpstrInitialDir = media.c_str();
    if (browse.DoModal() == IDOK) dialog.SetDlgItemText(edit_id, browse.GetPathName());
}
