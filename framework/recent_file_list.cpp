/*
 * Keeps a fixed number of slots for recent paths, loads and saves them through the application's
 * profile, and shows them in a menu. The number of slots is set at construction, and an empty
 * string marks a free one. Add and Remove keep the used slots together at the front, which
 * UpdateMenu depends on, as it stops at the first empty slot. ReadList and WriteList do nothing
 * when there is no application object.
 */
#include "framework/recent_file_list.h"

#include "framework/cmd_target.h"
#include "framework/module_state.h"
#include "framework/win_app.h"

#include <shlwapi.h>

#include <vector>

CRecentFileList::CRecentFileList(UINT start, const wchar_t* section, const wchar_t* entry_format, int size,
                                 int max_display_length)
    : m_arrNames(static_cast<std::size_t>(size > 0 ? size : 0)),
      m_strSectionName(section),
      m_strEntryFormat(entry_format),
      m_nStart(start),
      m_nMaxDisplayLength(max_display_length)
{
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= GetSize()) return;
    m_arrNames.erase(m_arrNames.begin() + index);
    // An empty slot at the end replaces the removed one, so the size stays the same.
    m_arrNames.emplace_back();
}

void CRecentFileList::Add(const wchar_t* path)
{
    if (!path || m_arrNames.empty()) return;
    // Copied first, because path may point into one of the slots that are about to move.
    const CString entry(path);
    int index = 0;
    // The search stops at the last slot whether it matches or not, so an unknown path overwrites
    // the oldest entry. With A, B, C, adding B stops at 1 and gives B, A, C; adding D stops at 2
    // and gives D, A, B.
    const int last = GetSize() - 1;
    while (index < last && m_arrNames[static_cast<std::size_t>(index)].CompareNoCase(entry) != 0) ++index;
    for (; index > 0; --index) m_arrNames[static_cast<std::size_t>(index)] = m_arrNames[static_cast<std::size_t>(index) - 1];
    m_arrNames[0] = entry;
}

CString CRecentFileList::EntryName(int index) const
{
    CString name;
    name.Format(m_strEntryFormat, index + 1);
    return name;
}

CString CRecentFileList::MenuText(int index, const CString& display) const
{
    CString text;
    // Only the last digit serves as mnemonic: with m_nStart 0, index 0 gives "&1" and index 9
    // gives "&0".
    text.Format(L"&%d ", static_cast<int>((static_cast<UINT>(index) + 1 + m_nStart) % 10));
    CString escaped = display;
    // A single "&" in a path would be taken as a mnemonic mark and not be shown.
    escaped.Replace(L"&", L"&&");
    return text + escaped;
}

void CRecentFileList::ReadList()
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    for (int index = 0; index < GetSize(); ++index)
        m_arrNames[static_cast<std::size_t>(index)] = app->GetProfileString(m_strSectionName, EntryName(index), L"");
}

void CRecentFileList::WriteList()
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    // Clearing the section first removes the values of slots that have become empty, which the
    // loop below does not write.
    app->WriteProfileString(m_strSectionName, nullptr, nullptr);
    for (int index = 0; index < GetSize(); ++index) {
        const CString& entry = m_arrNames[static_cast<std::size_t>(index)];
        if (!entry.IsEmpty()) app->WriteProfileString(m_strSectionName, EntryName(index), entry);
    }
}

BOOL CRecentFileList::GetDisplayName(CString& name, int index, const wchar_t* current_directory) const
{
    if (index < 0 || index >= GetSize()) return FALSE;
    const CString& entry = m_arrNames[static_cast<std::size_t>(index)];
    if (entry.IsEmpty()) return FALSE;

    const wchar_t* file = PathFindFileNameW(entry);
    if (m_nMaxDisplayLength == 0) {
        name = file;
        return TRUE;
    }
    if (current_directory && *current_directory) {
        // The folder part ends where the file name starts. Trailing backslashes are trimmed on
        // both sides, so that "C:\docs\" and "C:\docs" compare equal.
        CString folder = entry.Left(static_cast<int>(file - entry.GetString()));
        folder.TrimRight(L'\\');
        CString current(current_directory);
        current.TrimRight(L'\\');
        if (!folder.IsEmpty() && folder.CompareNoCase(current) == 0) {
            name = file;
            return TRUE;
        }
    }
    std::vector<wchar_t> shortened(static_cast<std::size_t>(entry.GetLength()) + 1, L'\0');
    // The function counts the terminating null in its limit, hence the extra one. If it fails, the
    // full path is shown.
    if (entry.GetLength() > m_nMaxDisplayLength &&
        PathCompactPathExW(shortened.data(), entry, static_cast<UINT>(m_nMaxDisplayLength) + 1, 0))
        name = shortened.data();
    else
        name = entry;
    return TRUE;
}

void CRecentFileList::UpdateMenu(CCmdUI* cmd_ui)
{
    const HMENU menu = cmd_ui->m_hMenu;
    // The placeholder's text is saved on the first update, before its item is deleted below.
    if (m_strOriginal.IsEmpty() && menu) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, cmd_ui->m_nIndex, text, static_cast<int>(std::size(text)), MF_BYPOSITION);
        m_strOriginal = text;
    }

    if (m_arrNames.empty() || m_arrNames[0].IsEmpty()) {
        if (!m_strOriginal.IsEmpty()) cmd_ui->SetText(m_strOriginal);
        cmd_ui->Enable(FALSE);
        return;
    }
    if (!menu) return;

    // The items from the last update carry consecutive command ids from m_nID on, so deleting by
    // id clears them, however many there were, along with the placeholder.
    for (int index = 0; index < GetSize(); ++index)
        DeleteMenu(menu, cmd_ui->m_nID + static_cast<UINT>(index), MF_BYCOMMAND);

    wchar_t current_directory[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current_directory);
    for (int index = 0; index < GetSize(); ++index) {
        CString display;
        if (!GetDisplayName(display, index, current_directory)) break;
        // Position and id advance together, so slot i gets the base id plus i, the same range that
        // the next update deletes.
        InsertMenuW(menu, cmd_ui->m_nIndex++, MF_STRING | MF_BYPOSITION, cmd_ui->m_nID++, MenuText(index, display));
    }
    // The walk goes on after the last item added.
    cmd_ui->m_nIndex--;
    // Items were added and removed, so the count that the walk runs to must be taken again.
    cmd_ui->m_nIndexMax = static_cast<UINT>(GetMenuItemCount(menu));
    cmd_ui->m_bEnableChanged = TRUE;
}
