#pragma once
// Helpers of the application, dialog and document/view tests.

#include "framework/registry_key.h"

#include <windows.h>

#include <string>

namespace fw_test {

// Removes every WM_QUIT waiting in the queue; the code of the last, or -1.
inline int take_quit_message()
{
    int code = -1;
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) code = static_cast<int>(message.wParam);
    return code;
}

// A registry key of this process under HKCU\Software, deleted with the object.
class scratch_registry_key {
public:
    scratch_registry_key() : name_(L"Quillmere Framework Tests " + std::to_wstring(GetCurrentProcessId())) {}
    ~scratch_registry_key()
    {
        const auto software = fw::registry_key::open(HKEY_CURRENT_USER, L"Software", KEY_ALL_ACCESS);
        software.delete_tree(name_.c_str());
    }
    scratch_registry_key(const scratch_registry_key&) = delete;
    scratch_registry_key& operator=(const scratch_registry_key&) = delete;

    const wchar_t* name() const { return name_.c_str(); }
    std::wstring path() const { return L"Software\\" + name_; }

private:
    std::wstring name_;
};

} // namespace fw_test
