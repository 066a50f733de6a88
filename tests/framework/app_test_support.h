#pragma once
// Helpers of the application, dialog and document/view tests.

#include "framework/registry_key.h"

#include <windows.h>

#include <array>
#include <cstddef>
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

// The thread's keyboard state as a test sets it, put back whole when the object
// goes: a key left held or a light left on would reach the tests after it, also
// when a failed assertion ends the test early.
class scoped_keyboard_state {
public:
    static constexpr BYTE down = 0x80;   // a key held
    static constexpr BYTE on = 0x01;     // a toggle key's light

    scoped_keyboard_state() { GetKeyboardState(saved_.data()); }
    ~scoped_keyboard_state() { SetKeyboardState(saved_.data()); }
    scoped_keyboard_state(const scoped_keyboard_state&) = delete;
    scoped_keyboard_state& operator=(const scoped_keyboard_state&) = delete;

    void set(int key, BYTE state) const
    {
        std::array<BYTE, 256> keys{};
        GetKeyboardState(keys.data());
        keys[static_cast<std::size_t>(key)] = state;
        SetKeyboardState(keys.data());
    }

private:
    std::array<BYTE, 256> saved_{};
};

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
