/*
 * Copies the program's options between a settings object and the application profile, and works
 * out the folders their defaults depend on. Loading and saving both walk settings_table(), where
 * each field gives its name, its kind and a pointer to the member it fills, so the two directions
 * use the same value names. Both dereference AfxGetApp(), so the application object must exist
 * before either is called.
 */
#include "app/settings_store.h"

#include <windows.h>
#include <shlobj.h>

#include "foundation/text_conversion.h"
#include "framework/cstring_text.h"
#include "framework/module_state.h"
#include "framework/win_app.h"
#include "model/settings.h"

namespace {

constexpr wchar_t section[] = L"Settings";

// The table's names are ASCII.
std::wstring value_name(const setting_field& field)
{
    return utf8_to_utf16(field.name);
}

std::wstring append_path(std::wstring folder, const wchar_t* part)
{
    // The separator goes in only where it is missing: "C:\Data" and "logs" give "C:\Data\logs",
    // while "D:\" gives "D:\logs". An empty folder returns the part alone, a relative path.
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder + part;
}

CString default_text(const setting_field& field, const std::string& log_folder)
{
    switch (field.text_source) {
    case text_default::fixed: return to_cstring(field.text_default_value);
    case text_default::string_table: {
        CString text;
        text.LoadString(field.string_id);
        return text;
    }
    case text_default::log_folder: return to_cstring(log_folder);
    }
    return {};
}

}  // namespace

std::wstring application_data_folder()
{
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, TRUE) || path[0] == L'\0') return {};
    const std::wstring folder = append_path(append_path(path, L"Ombrix Software"), L"Quillmere");
    return folder;
}

std::string default_log_folder()
{
    const std::wstring data = application_data_folder();
    // Tested before appending, since an empty folder would otherwise yield the relative path
    // "logs".
    return data.empty() ? std::string() : utf16_to_utf8(append_path(data, L"logs"));
}

void load_settings(settings& options)
{
    const CWinApp& app = *AfxGetApp();
    const std::string log_folder = default_log_folder();
    for (const setting_field& field : settings_table()) {
        const std::wstring name = value_name(field);
        switch (field.kind) {
        case setting_kind::int32:
            // What the option pages or a pane's drag would refuse (a hand-edited
            // value, or one from another version) is brought to their nearest limit.
            options.*field.int32_member = within_range(
                field, static_cast<std::int32_t>(app.GetProfileInt(section, name.c_str(), field.number_default)));
            break;
        case setting_kind::boolean:
            // Any nonzero number counts as true; a stored 2 is written back as 1 by the next save.
            options.*field.bool_member = app.GetProfileInt(section, name.c_str(), field.number_default) != 0;
            break;
        case setting_kind::text: {
            std::string& text = options.*field.text_member;
            text = normalised(field, to_utf8(app.GetProfileString(section, name.c_str(), default_text(field, log_folder))));
            // Catches a value stored empty or emptied by normalised(), which the default passed
            // above does not cover. The text stays empty when there is no application-data folder.
            if (field.text_source == text_default::log_folder && text.empty()) text = log_folder;
            break;
        }
        }
    }
}

void save_settings(const settings& options)
{
    const CWinApp& app = *AfxGetApp();
    for (const setting_field& field : settings_table()) {
        const std::wstring name = value_name(field);
        switch (field.kind) {
        // Written as held, without within_range; the limits are applied when the value is next
        // loaded.
        case setting_kind::int32: app.WriteProfileInt(section, name.c_str(), options.*field.int32_member); break;
        case setting_kind::boolean:
            app.WriteProfileInt(section, name.c_str(), options.*field.bool_member ? 1 : 0);
            break;
        case setting_kind::text:
            app.WriteProfileString(section, name.c_str(), to_cstring(options.*field.text_member));
            break;
        }
    }
}
