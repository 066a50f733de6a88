#pragma once
// An owned registry key handle and the few value operations the profile
// functions need.

#include "framework/cstring.h"

#include <windows.h>

#include <optional>
#include <utility>

namespace fw {

class registry_key {
public:
    registry_key() = default;
    explicit registry_key(HKEY key) : key_(key) {}
    registry_key(const registry_key&) = delete;
    registry_key& operator=(const registry_key&) = delete;
    registry_key(registry_key&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
    registry_key& operator=(registry_key&& other) noexcept;
    ~registry_key() { close(); }

    // Null keys when the key is missing (open) or cannot be made (create).
    static registry_key open(HKEY parent, const wchar_t* path, REGSAM access = KEY_READ);
    static registry_key create(HKEY parent, const wchar_t* path, REGSAM access = KEY_READ | KEY_WRITE);

    explicit operator bool() const { return key_ != nullptr; }
    HKEY get() const { return key_; }
    void close();

    // Nothing when the value is missing or of another type.
    std::optional<DWORD> read_dword(const wchar_t* name) const;
    std::optional<CString> read_string(const wchar_t* name) const;
    bool write_dword(const wchar_t* name, DWORD value) const;
    bool write_string(const wchar_t* name, const wchar_t* value) const;
    bool delete_value(const wchar_t* name) const;
    // Deletes the subkey and everything below it.
    bool delete_tree(const wchar_t* subkey) const;

private:
    HKEY key_ = nullptr;
};

} // namespace fw
