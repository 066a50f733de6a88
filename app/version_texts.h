#pragma once
// How the program describes itself: its product name and version from its own
// version resource, and the operating system it runs on. The CTCP VERSION reply
// and the About box show them.

#include <windows.h>

#include <string>

// The product name, the version and the system's description. Name and version
// keep the caller's values when the program's version resource lacks them.
void get_version_texts(std::string& product_name, std::string& version, std::string& environment);

// The description of the running system, for example "Microsoft Windows XP
// Professional Service Pack 2 (build 2600)".
void get_os_display_name(std::string& environment);

// ProductName and ProductVersion of the string block "080904B0" of a module
// file's version resource; each output keeps its value when the file, the block
// or the value is missing or empty (or the memory for it cannot be had).
void read_product_texts(const std::wstring& module_file, std::string& product_name, std::string& version);

// A ProductVersion such as "1, 7, 27, 0" as the program shows it: the first two
// numbers joined by ".", and the third after another "." unless it is "0"
// ("1.7.27"; "2, 0, 0, 0" gives "2.0"). Empty when the value holds no number.
std::string version_from_product_version(const std::wstring& value);

// The system's description from what the system reports: its version record
// (null when that could not be read), the processor architecture
// (PROCESSOR_ARCHITECTURE_*), the product type number of version 6.0 and
// whether the system is a Server 2003 R2.
std::string os_display_name(const OSVERSIONINFOEXW* record, WORD architecture, DWORD product_type, bool server_r2);
