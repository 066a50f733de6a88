#pragma once
// CRecentFileList: the most recently opened entries, most recent first, kept in
// a profile section and shown as numbered items of a menu.

#include "framework/cstring.h"

#include <vector>

class CCmdUI;

class CRecentFileList {
public:
    // start: the number of the first item's mnemonic minus one; entry_format
    // names the profile values ("File%d", numbered from 1); max_display_length
    // shortens a long path for the menu (0: the file name alone).
    CRecentFileList(UINT start, const wchar_t* section, const wchar_t* entry_format, int size,
                    int max_display_length = 30);
    CRecentFileList(const CRecentFileList&) = delete;
    CRecentFileList& operator=(const CRecentFileList&) = delete;

    virtual void Remove(int index);
    // Moves the entry to the top, or puts a new one there and drops the last.
    // Entries are compared without regard to case.
    virtual void Add(const wchar_t* path);
    // Replaces the menu items of the list at the command UI's item: one per
    // entry, numbered; the item itself (grayed) while the list is empty.
    virtual void UpdateMenu(CCmdUI* cmd_ui);
    virtual void ReadList();
    virtual void WriteList();   // rewrites the section with the non-empty entries
    virtual ~CRecentFileList() = default;

    int GetSize() const { return static_cast<int>(m_arrNames.size()); }
    CString& operator[](int index) { return m_arrNames[static_cast<std::size_t>(index)]; }
    const CString& operator[](int index) const { return m_arrNames[static_cast<std::size_t>(index)]; }

    // The text shown for an entry: relative to current_directory when it lies
    // there, else shortened to the display length.
    virtual BOOL GetDisplayName(CString& name, int index, const wchar_t* current_directory) const;

    std::vector<CString> m_arrNames;
    CString m_strSectionName;
    CString m_strEntryFormat;
    UINT m_nStart;
    int m_nMaxDisplayLength;
    CString m_strOriginal;   // the placeholder item's text, shown while the list is empty

protected:
    CString EntryName(int index) const;   // the profile value of an entry
    // The menu text of an entry: its number as mnemonic, then the text with
    // every "&" doubled.
    CString MenuText(int index, const CString& display) const;
};
