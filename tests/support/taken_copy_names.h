#pragma once
// The names a rewrite gives its next temporary copies, taken by folders, as
// another program might take them: a file whose copy cannot be made then
// cannot be put back either.

#include <windows.h>

#include <string>

#include "foundation/stored_file.h"

// The serial number the next temporary copy of any file of this process takes.
inline unsigned next_copy_serial(const std::wstring& folder)
{
    const std::wstring probe = folder + L"probe";
    stored_file_transaction abandoned;
    rewrite_stored_file(probe, "");
    const std::wstring prefix = L"probe." + std::to_wstring(GetCurrentProcessId()) + L".";
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((probe + L".*.tmp").c_str(), &found);
    unsigned serial = 0;
    if (search != INVALID_HANDLE_VALUE) {
        serial = static_cast<unsigned>(std::stoul(std::wstring(found.cFileName).substr(prefix.size())));
        FindClose(search);
    }
    return serial + 1;
}

// Takes the names of the copies of the file with the serials from `first` on.
inline void take_copy_names(const std::wstring& path, unsigned first, unsigned count = 200)
{
    for (unsigned serial = first; serial < first + count; ++serial)
        CreateDirectoryW((path + L"." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(serial) + L".tmp")
                             .c_str(),
                         nullptr);
}
