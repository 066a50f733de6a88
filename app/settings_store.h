#pragma once
// The settings record in the registry: section "Settings" of the application's
// profile (CWinApp::SetRegistryKey must have been called).

#include <string>

struct settings;

// Every field from its registry value, in the table's order; a missing value
// (or one of another type) gives the field's default, and a text that exists
// is used even when empty. Template defaults come from the current resource
// module. An empty LogfileDirectory becomes the default log folder. A number is
// brought within the range of its field and a text into the field's form
// (settings_table), so that nothing outside what the program accepts is used.
void load_settings(settings& options);

// Every field to its registry value; write failures leave the record as it is.
void save_settings(const settings& options);

// The program's folder in the user's application-data folder: "Ombrix
// Software\Quillmere" below it (the application-data folder itself is created
// when missing, the two below are not). Empty when the system has no such folder.
std::wstring application_data_folder();

// application_data_folder() with "logs" below it, in UTF-8; empty with it.
std::string default_log_folder();
