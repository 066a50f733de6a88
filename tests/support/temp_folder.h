/*
 * Gives each test object its own directory on disk and deletes the whole tree in the destructor.
 * Folder paths end with a backslash throughout, so a name or "*" can be appended directly;
 * folder_listing() relies on the same form.
 */
#pragma once
// A fresh folder under the user's temporary folder, removed with everything in
// it when the test is done.

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

class temp_folder {
public:
    temp_folder()
    {
        wchar_t base[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, base);
        static unsigned serial = 0;
        for (;;) {
            // The process id keeps parallel test programs apart, and the serial, shared by the
            // objects of one program, changes on every try, so a name already taken leads to a new
            // one.
            path_ = std::wstring(base) + L"qm-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(++serial) + L"\\";
            if (CreateDirectoryW(path_.c_str(), nullptr)) break;
        }
    }
    ~temp_folder() { remove_tree(path_); }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    // Ends with a backslash.
    const std::wstring& path() const { return path_; }

private:
    static void remove_tree(const std::wstring& folder)
    {
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring full = folder + name;
                // DeleteFileW refuses a read-only file, so the attributes are reset first.
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    remove_tree(full + L"\\");
                else
                    DeleteFileW(full.c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        // Only an empty folder can be removed, so this comes after its contents are deleted and
        // the search handle is closed.
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring path_;
};

// The names in a folder in sorted order, each followed by ";", "." and ".." left out.
inline std::wstring folder_listing(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // The order in which a search returns names depends on the file system; sorting makes the
    // listing comparable.
    std::sort(names.begin(), names.end());
    std::wstring listing;
    for (const std::wstring& name : names) listing += name + L";";
    return listing;
}
