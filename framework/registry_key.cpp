/*
 * Holds one open registry key and reads, writes and deletes beneath it. A failed open or create
 * gives an empty object rather than an error, and the other operations then report failure without
 * calling the registry, so a caller may test just the final result. Ownership of the handle moves
 * with the object, and close releases it.
 */
#include "framework/registry_key.h"

#include <cwchar>
#include <vector>

namespace fw {

registry_key& registry_key::operator=(registry_key&& other) noexcept
{
    // Without this test, assigning an object to itself would close the key it is meant to keep.
    if (this != &other) {
        close();
        key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
}

registry_key registry_key::open(HKEY parent, const wchar_t* path, REGSAM access)
{
    HKEY key = nullptr;
    if (!parent || RegOpenKeyExW(parent, path, 0, access, &key) != ERROR_SUCCESS) return {};
    return registry_key(key);
}

registry_key registry_key::create(HKEY parent, const wchar_t* path, REGSAM access)
{
    HKEY key = nullptr;
    if (!parent || RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                                   nullptr) != ERROR_SUCCESS)
        return {};
    return registry_key(key);
}

void registry_key::close()
{
    // The member is cleared as the handle is closed, so a second call does nothing.
    if (key_) RegCloseKey(std::exchange(key_, nullptr));
}

std::optional<DWORD> registry_key::read_dword(const wchar_t* name) const
{
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    // A value of another type or length counts as absent, so a caller's default applies instead of
    // misread bytes.
    if (!key_ || RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return std::nullopt;
    return value;
}

std::optional<CString> registry_key::read_string(const wchar_t* name) const
{
    if (!key_) return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    // Without a buffer, this query gives just the type and the size in bytes. Text of type
    // REG_EXPAND_SZ is accepted too, with its variables left unexpanded.
    if (RegQueryValueExW(key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    // The value may change between the two queries; a bigger one asks again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The last element is held back from the query and stays zero: for 10 bytes the buffer has
        // 7 characters, and 12 bytes are offered.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
        DWORD bytes = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        const LSTATUS status =
            RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes);
        if (status == ERROR_MORE_DATA) {
            // The failed call has reported the size now needed, which the next attempt uses. After
            // four attempts the value is given up as unreadable.
            size = bytes;
            continue;
        }
        if (status != ERROR_SUCCESS) return std::nullopt;
        return CString(buffer.data(), static_cast<int>(bytes / sizeof(wchar_t)));
    }
    return std::nullopt;
}

bool registry_key::write_dword(const wchar_t* name, DWORD value) const
{
    return key_ && RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
                       ERROR_SUCCESS;
}

bool registry_key::write_string(const wchar_t* name, const wchar_t* value) const
{
    if (!key_) return false;
    // Null is stored as an empty string; it does not delete the value.
    const wchar_t* text = value ? value : L"";
    // The size is in bytes and includes the terminating null, as REG_SZ expects: "abc" takes 8.
    const auto bytes = static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t));
    return RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) == ERROR_SUCCESS;
}

bool registry_key::delete_value(const wchar_t* name) const
{
    if (!key_) return false;
    const LSTATUS status = RegDeleteValueW(key_, name);
    // A value that was not there counts as deleted, so the call can be repeated.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool registry_key::delete_tree(const wchar_t* subkey) const
{
    if (!key_) return false;
    const LSTATUS status = RegDeleteTreeW(key_, subkey);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return false;
    // RegDeleteTree leaves the named key itself in place on some systems.
    const LSTATUS removed = RegDeleteKeyW(key_, subkey);
    // Where the first call has already removed the key, this one reports that it is not found,
    // which is the wanted state.
    return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
}

} // namespace fw
