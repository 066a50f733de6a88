// The application's profile: registry values under the registry key, or an
// .INI file while no registry key has been set.

#include "framework/module_state.h"
#include "framework/win_app.h"

#include <string>

namespace {

// The name has no path, so the private profile functions look for the file in the Windows
// directory.
CString ini_file_name()
{
    CString name = AfxGetAppName();
    name += L".INI";
    return name;
}

} // namespace

// A null or empty key leaves the profile in the .INI file. The profile name is fixed here, so a
// later change of the application name does not move the registry values.
void CWinApp::SetRegistryKey(const wchar_t* key)
{
    registry_key_ = key ? key : L"";
    profile_name_ = AfxGetAppName();
}

void CWinApp::SetRegistryKey(UINT string_id)
{
    CString key;
    key.LoadString(string_id);
    SetRegistryKey(key);
}

fw::registry_key CWinApp::GetAppRegistryKey(bool create) const
{
    if (registry_key_.IsEmpty()) return {};
    return create ? fw::registry_key::create(HKEY_CURRENT_USER, profile_path(nullptr))
                  : fw::registry_key::open(HKEY_CURRENT_USER, profile_path(nullptr));
}

// With key "Key" and profile name "App", section "View" gives Software\Key\App\View, and a null
// section gives Software\Key\App.
CString CWinApp::profile_path(const wchar_t* section) const
{
    CString path = CString(L"Software\\") + registry_key_ + L"\\" + profile_name_;
    if (section) path += CString(L"\\") + section;
    return path;
}

fw::registry_key CWinApp::GetSectionKey(const wchar_t* section, bool create) const
{
    // This key closes on return; the section's handle does not depend on it. With create set, both
    // levels are made when missing.
    const fw::registry_key app = GetAppRegistryKey(create);
    if (!app || !section) return {};
    return create ? fw::registry_key::create(app.get(), section) : fw::registry_key::open(app.get(), section);
}

UINT CWinApp::GetProfileInt(const wchar_t* section, const wchar_t* entry, int default_value) const
{
    if (registry_key_.IsEmpty())
        return GetPrivateProfileIntW(section, entry, default_value, ini_file_name());
    const auto value = GetSectionKey(section).read_dword(entry);
    // Negative numbers survive as bits: -1 is written as 4294967295 and comes back as that UINT,
    // which the caller casts to int.
    return value ? static_cast<UINT>(*value) : static_cast<UINT>(default_value);
}

CString CWinApp::GetProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* default_value) const
{
    if (registry_key_.IsEmpty()) {
        // Room for 4095 characters and the terminator; a longer .INI value is cut there. The
        // length returned leaves the terminator out.
        std::wstring buffer(4096, L'\0');
        const DWORD length = GetPrivateProfileStringW(section, entry, default_value ? default_value : L"",
                                                      buffer.data(), static_cast<DWORD>(buffer.size()),
                                                      ini_file_name());
        return CString(buffer.data(), static_cast<int>(length));
    }
    auto value = GetSectionKey(section).read_string(entry);
    return value ? *value : CString(default_value);
}

BOOL CWinApp::WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value) const
{
    if (registry_key_.IsEmpty()) {
        CString text;
        text.Format(L"%d", value);
        return WritePrivateProfileStringW(section, entry, text, ini_file_name());
    }
    return GetSectionKey(section, true).write_dword(entry, static_cast<DWORD>(value));
}

BOOL CWinApp::WriteProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* value) const
{
    // The .INI call follows the same null rules by itself: a null value deletes the entry, a null
    // entry the section.
    if (registry_key_.IsEmpty()) return WritePrivateProfileStringW(section, entry, value, ini_file_name());
    // Deleting needs a key opened for writing; a missing key has nothing to delete.
    if (!entry) {
        // Opened and not created, so that a deletion never leaves new empty keys behind. A key
        // that cannot be opened counts as success.
        const auto app = fw::registry_key::open(HKEY_CURRENT_USER, profile_path(nullptr), KEY_READ | KEY_WRITE);
        return !app || app.delete_tree(section);
    }
    if (!value) {
        const auto key = fw::registry_key::open(HKEY_CURRENT_USER, profile_path(section), KEY_READ | KEY_WRITE);
        return !key || key.delete_value(entry);
    }
    // Only a real value gets this far, so this is the one path here that may create the section.
    return GetSectionKey(section, true).write_string(entry, value);
}
