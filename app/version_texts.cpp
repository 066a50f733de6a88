/*
 * Gathers the texts by which the program names itself and the system under it. get_version_texts
 * finds the running program's path, reads name and version from its version resource, then asks
 * Windows for its version record, native architecture and product type. os_display_name turns
 * those answers into words without querying the system, so its result depends on its arguments
 * alone. A failed resource lookup leaves the caller's name and version as they were, while the
 * system's description is written in either case.
 */
#include "app/version_texts.h"

#include <array>
#include <cstdio>
#include <vector>

#include "foundation/lib/tokenizer.h"
#include "foundation/text_conversion.h"

namespace {

// The editions of Windows Vista and Server 2008 by their product type number.
const char* edition_of(DWORD product_type)
{
    switch (product_type) {
    case 1: return "Ultimate Edition";
    case 2: return "Home Basic Edition";
    case 3: return "Home Premium Edition";
    case 4: return "Enterprise Edition";
    case 6: return "Business Edition";
    case 7: return "Standard Edition";
    case 8: return "Datacenter Edition";
    case 9: return "Small Business Server";
    case 10: return "Enterprise Edition";
    case 11: return "Starter Edition";
    case 12: return "Datacenter Edition (core installation)";
    case 13: return "Standard Edition (core installation)";
    case 14: return "Enterprise Edition (core installation)";
    case 15: return "Enterprise Edition for Itanium-based Systems";
    case 17: return "Web Server Edition";
    case 18: return "Cluster Server Edition";
    case 25: return "Small Business Server Premium Edition";
    // An unlisted number gives no edition, and so does 0, which get_os_display_name passes when
    // the product type could not be asked.
    default: return "";
    }
}

// Datacenter is tested before Enterprise, so a suite mask with both bits set reads as Datacenter.
// The bits are tested one by one because the mask may hold others as well.
const char* server_2003_edition(WORD architecture, WORD suite)
{
    if (architecture == PROCESSOR_ARCHITECTURE_IA64) {
        if (suite & VER_SUITE_DATACENTER) return "Datacenter Edition for Itanium-based Systems";
        if (suite & VER_SUITE_ENTERPRISE) return "Enterprise Edition for Itanium-based Systems";
        return "";
    }
    if (architecture == PROCESSOR_ARCHITECTURE_AMD64) {
        if (suite & VER_SUITE_DATACENTER) return "Datacenter x64 Edition";
        if (suite & VER_SUITE_ENTERPRISE) return "Enterprise x64 Edition";
        return "Standard x64 Edition";
    }
    if (suite & VER_SUITE_COMPUTE_SERVER) return "Compute Cluster Edition";
    if (suite & VER_SUITE_DATACENTER) return "Datacenter Edition";
    if (suite & VER_SUITE_ENTERPRISE) return "Enterprise Edition";
    if (suite & VER_SUITE_BLADE) return "Web Edition";
    return "Standard Edition";
}

// Looked up at run time: a direct import missing from an older kernel32 would keep the whole
// program from loading. The result is null when the function is not there, so callers test it
// first.
template <typename Function>
Function kernel32_function(const char* name)
{
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel, name))) : nullptr;
}

// A movable global memory block, locked for its life.
class locked_global_block {
public:
    explicit locked_global_block(DWORD size) : handle_(GlobalAlloc(GMEM_MOVEABLE, size))
    {
        // A movable block is known by a handle; its address exists only once it is locked.
        if (handle_) data_ = GlobalLock(handle_);
    }
    ~locked_global_block()
    {
        // Unlocked before it is freed. The two tests are separate because the lock can fail after
        // the allocation succeeded, and the handle must be freed even then.
        if (data_) GlobalUnlock(handle_);
        if (handle_) GlobalFree(handle_);
    }
    // A copy would unlock and free the same handle a second time.
    locked_global_block(const locked_global_block&) = delete;
    locked_global_block& operator=(const locked_global_block&) = delete;

    void* data() const { return data_; }

private:
    HGLOBAL handle_;
    void* data_ = nullptr;
};

// The value of the block "080904B0"; empty when missing.
std::wstring string_value(void* block, const wchar_t* name)
{
    const std::wstring path = std::wstring(L"\\StringFileInfo\\080904B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    // The value points into the block itself, so the text is copied out below before the block can
    // go.
    if (!VerQueryValueW(block, path.c_str(), &value, &length) || !value || length == 0) return {};
    const auto* text = static_cast<const wchar_t*>(value);
    std::wstring result(text, length);
    // The reported length can count the closing null, which would otherwise stay inside the
    // string: "1, 7" reported as 5 characters is cut back to 4.
    result.resize(result.find(L'\0') == std::wstring::npos ? result.size() : result.find(L'\0'));
    return result;
}

}  // namespace

std::string version_from_product_version(const std::wstring& value)
{
    const wchar_t delimiters[] = L", ";
    std::vector<std::wstring> pieces;
    // The end pointer stops before the array's closing null, so just the comma and the space
    // separate pieces.
    tokenize(value.data(), value.data() + value.size(), delimiters, delimiters + 2, pieces, 3, true, false);
    if (pieces.empty()) return {};
    std::wstring version = pieces[0];
    if (pieces.size() > 1) version += L"." + pieces[1];
    // The comparison is of text: "6, 1, 0, 5" gives "6.1", but a third piece "00" would be kept.
    if (pieces.size() > 2 && pieces[2] != L"0") version += L"." + pieces[2];
    return utf16_to_utf8(version);
}

void read_product_texts(const std::wstring& module_file, std::string& product_name, std::string& version)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(module_file.c_str(), &ignored);
    if (size == 0) return;
    // Must outlive both string_value calls below, which read from it.
    const locked_global_block block(size);
    if (!block.data() || !GetFileVersionInfoW(module_file.c_str(), 0, size, block.data())) return;

    const std::wstring name = string_value(block.data(), L"ProductName");
    if (!name.empty()) product_name = utf16_to_utf8(name);
    const std::string shown = version_from_product_version(string_value(block.data(), L"ProductVersion"));
    if (!shown.empty()) version = shown;
}

std::string os_display_name(const OSVERSIONINFOEXW* record, WORD architecture, DWORD product_type, bool server_r2)
{
    // Without a usable NT record of version 5 or later there is just the bare name, with no
    // service pack or build.
    if (!record || record->dwPlatformId != VER_PLATFORM_WIN32_NT || record->dwMajorVersion <= 4) return "Microsoft Windows";

    const DWORD major = record->dwMajorVersion;
    const DWORD minor = record->dwMinorVersion;
    const WORD suite = record->wSuiteMask;
    const bool is_workstation = record->wProductType == VER_NT_WORKSTATION;
    std::string name = "Microsoft ";
    // Product type 1 on AMD64, for example, gives "Microsoft Windows Vista Ultimate Edition,
    // 64-bit".
    if (major == 6 && minor == 0) {
        name += is_workstation ? "Windows Vista " : "Windows Server 2008 ";
        name += edition_of(product_type);
        if (architecture == PROCESSOR_ARCHITECTURE_AMD64)
            name += ", 64-bit";
        else if (architecture == PROCESSOR_ARCHITECTURE_INTEL)
            name += ", 32-bit";
    } else if (major == 5 && minor == 2) {
        // Windows XP x64 shares version 5.2 with Server 2003; the workstation type and the
        // architecture tell them apart.
        if (server_r2)
            name += "Windows Server 2003 R2, ";
        else if (suite == VER_SUITE_STORAGE_SERVER)
            name += "Windows Storage Server 2003";
        else if (is_workstation && architecture == PROCESSOR_ARCHITECTURE_AMD64)
            name += "Windows XP Professional x64 Edition";
        else
            name += "Windows Server 2003, ";
        if (!is_workstation) name += server_2003_edition(architecture, suite);
    } else if (major == 5 && minor == 1) {
        name += "Windows XP ";
        name += (suite & VER_SUITE_PERSONAL) ? "Home Edition" : "Professional";
    } else if (major == 5 && minor == 0) {
        name += "Windows 2000 ";
        if (is_workstation)
            name += "Professional";
        else if (suite & VER_SUITE_DATACENTER)
            name += "Datacenter Server";
        else if (suite & VER_SUITE_ENTERPRISE)
            name += "Advanced Server";
        else
            name += "Server";
    }
    // Still the bare prefix when no branch knew the version, as with 6.1; the service pack and
    // build are added all the same.
    if (name == "Microsoft ") name += "Windows";

    const std::wstring service_pack(record->szCSDVersion);
    if (!service_pack.empty()) name += " " + utf16_to_utf8(service_pack);
    // Ample room: the longest build number has 10 digits, which makes 19 characters with the words
    // around it.
    std::array<wchar_t, 80> build{};
    std::swprintf(build.data(), build.size(), L" (build %lu)", static_cast<unsigned long>(record->dwBuildNumber));
    return name + utf16_to_utf8(build.data());
}

void get_os_display_name(std::string& environment)
{
    OSVERSIONINFOEXW record{};
    // GetVersionExW tells by this size which structure it was given; the larger one brings the
    // suite mask and product type used above.
    record.dwOSVersionInfoSize = sizeof record;
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&record))) {
        environment = os_display_name(nullptr, 0, 0, false);
        return;
    }

    SYSTEM_INFO system{};
    using native_info_function = void(WINAPI*)(SYSTEM_INFO*);
    // For a 32-bit program on 64-bit Windows, GetSystemInfo describes the emulated processor, so
    // the native call is preferred where it exists.
    if (const auto native = kernel32_function<native_info_function>("GetNativeSystemInfo"))
        native(&system);
    else
        GetSystemInfo(&system);

    DWORD product_type = 0;
    using product_info_function = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, DWORD*);
    // Asked for 6.0 alone, the one version whose name uses the number.
    if (record.dwMajorVersion == 6 && record.dwMinorVersion == 0) {
        if (const auto product_info = kernel32_function<product_info_function>("GetProductInfo"))
            product_info(6, 0, 0, 0, &product_type);
    }
    environment = os_display_name(&record, system.wProcessorArchitecture, product_type,
                                  GetSystemMetrics(SM_SERVERR2) != 0);
}

void get_version_texts(std::string& product_name, std::string& version, std::string& environment)
{
    std::array<wchar_t, 520> file{};
    const DWORD length = GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()));
    // A path too long for the buffer is cut and reported with the buffer's full size, so a length
    // of 520 is refused rather than used as a wrong path.
    if (length > 0 && length < file.size()) read_product_texts(file.data(), product_name, version);
    get_os_display_name(environment);
}
