// The program's product name and version, and the description of the system.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/app_test_support.h"
#include "app/version_texts.h"

namespace {

// Each row below fills this by position, so a field added, moved or retyped here means changing
// the rows too. The expected text comes first, then what the system is pretended to report.
struct os_case {
    const char* expected;
    DWORD platform, major, minor, build;
    const wchar_t* service_pack;
    BYTE product_type;
    // Rows may set more than one bit: 0x80 alone expects Datacenter, but 0x4000 | 0x80 expects
    // Compute Cluster, so the 0x4000 bit has to win.
    WORD suite;
    WORD architecture;
    // The 6.0 rows take their edition from this number; the 6.1 row also passes 1 but expects no
    // edition in its text.
    DWORD product_number;
    bool r2;
};

constexpr BYTE workstation = VER_NT_WORKSTATION;
constexpr BYTE server = VER_NT_SERVER;

// The instantiated rows run as Systems/OsDisplayName, which lets the plain TEST further down share
// the name without needing a parameter.
class OsDisplayName : public testing::TestWithParam<os_case> {};

TEST_P(OsDisplayName, DescribesTheSystemFromWhatItReports)
{
    const os_case& c = GetParam();
    // Zeroed first, so the fields a row does not set, such as the service pack numbers, are 0 and
    // not stack leftovers.
    OSVERSIONINFOEXW record{};
    record.dwOSVersionInfoSize = sizeof record;
    record.dwPlatformId = c.platform;
    record.dwMajorVersion = c.major;
    record.dwMinorVersion = c.minor;
    record.dwBuildNumber = c.build;
    // Copies without a length check: a row's text must fit the record's 128 characters, terminator
    // included.
    wcscpy(record.szCSDVersion, c.service_pack);
    record.wProductType = c.product_type;
    record.wSuiteMask = c.suite;
    EXPECT_EQ(os_display_name(&record, c.architecture, c.product_number, c.r2), c.expected);
}

constexpr WORD x86 = PROCESSOR_ARCHITECTURE_INTEL;
constexpr WORD x64 = PROCESSOR_ARCHITECTURE_AMD64;
constexpr WORD itanium = PROCESSOR_ARCHITECTURE_IA64;

// The last rows pin the fallbacks. Version 6.1 keeps its service pack and build but names no
// release, while 4.0 and platform 1 give the bare name, dropping even "Service Pack 6".
INSTANTIATE_TEST_SUITE_P(
    Systems, OsDisplayName,
    testing::Values(
        os_case{"Microsoft Windows XP Professional Service Pack 2 (build 2600)", 2, 5, 1, 2600, L"Service Pack 2",
                workstation, 0, x86, 0, false},
        os_case{"Microsoft Windows XP Home Edition (build 2600)", 2, 5, 1, 2600, L"", workstation, 0x200, x86, 0,
                false},
        os_case{"Microsoft Windows Vista Ultimate Edition, 64-bit Service Pack 1 (build 6001)", 2, 6, 0, 6001,
                L"Service Pack 1", workstation, 0, x64, 1, false},
        os_case{"Microsoft Windows Server 2008 Enterprise Edition, 32-bit (build 6001)", 2, 6, 0, 6001, L"", server,
                0x2, x86, 10, false},
        os_case{"Microsoft Windows Vista Business Edition (build 6000)", 2, 6, 0, 6000, L"", workstation, 0, itanium,
                6, false},
        os_case{"Microsoft Windows Server 2003, Enterprise Edition Service Pack 2 (build 3790)", 2, 5, 2, 3790,
                L"Service Pack 2", server, 0x2, x86, 0, false},
        os_case{"Microsoft Windows Server 2003 R2, Datacenter x64 Edition (build 3790)", 2, 5, 2, 3790, L"", server,
                0x80, x64, 0, true},
        os_case{"Microsoft Windows Server 2003, Compute Cluster Edition (build 3790)", 2, 5, 2, 3790, L"", server,
                0x4000 | 0x80, x86, 0, false},
        os_case{"Microsoft Windows Server 2003, Web Edition (build 3790)", 2, 5, 2, 3790, L"", server, 0x400, x86, 0,
                false},
        os_case{"Microsoft Windows Server 2003, Enterprise Edition for Itanium-based Systems (build 3790)", 2, 5, 2,
                3790, L"", server, 0x2, itanium, 0, false},
        os_case{"Microsoft Windows XP Professional x64 Edition Service Pack 2 (build 3790)", 2, 5, 2, 3790,
                L"Service Pack 2", workstation, 0, x64, 0, false},
        os_case{"Microsoft Windows 2000 Professional Service Pack 4 (build 2195)", 2, 5, 0, 2195, L"Service Pack 4",
                workstation, 0, x86, 0, false},
        os_case{"Microsoft Windows 2000 Advanced Server (build 2195)", 2, 5, 0, 2195, L"", server, 0x2, x86, 0,
                false},
        os_case{"Microsoft Windows Service Pack 1 (build 7601)", 2, 6, 1, 7601, L"Service Pack 1", workstation, 0,
                x64, 1, false},
        os_case{"Microsoft Windows", 2, 4, 0, 1381, L"Service Pack 6", workstation, 0, x86, 0, false},
        os_case{"Microsoft Windows", 1, 4, 10, 2222, L"", 0, 0, x86, 0, false}));

TEST(OsDisplayName, AnUnreadableVersionRecordGivesThePlainName)
{
    EXPECT_EQ(os_display_name(nullptr, PROCESSOR_ARCHITECTURE_AMD64, 0, false), "Microsoft Windows");
    std::string environment;
    get_os_display_name(environment);
    // A search from the end limited to position 0 can only match at the start, so this is a prefix
    // check; the rest depends on the machine running the test.
    EXPECT_EQ(environment.rfind("Microsoft Windows", 0), 0u) << environment;
}

TEST(ProductVersion, ShowsTwoOrThreeOfItsNumbers)
{
    // The fourth number is dropped and the third only when it is zero: "1, 7, 5, 9" gives 1.7.5
    // and "1, 7, 0, 0" gives 1.7, yet "2, 0, 0, 0" keeps its second zero as 2.0. A lone number
    // stays as it is, and text without digits gives an empty string.
    const std::pair<const wchar_t*, const char*> cases[] = {
        {L"1, 7, 27, 0", "1.7.27"}, {L"2, 0, 0, 0", "2.0"}, {L"1, 7, 0, 0", "1.7"}, {L"1,7,5,9", "1.7.5"},
        {L"  3 ", "3"},           {L"4, 2", "4.2"},       {L"", ""},          {L" , ,", ""},
    };
    for (const auto& [value, shown] : cases) EXPECT_EQ(version_from_product_version(value), shown) << shown;
}

TEST(ProductTexts, ComeFromTheBlockOfBritishEnglishAndOtherwiseStayAsTheyWere)
{
    // A marker rather than an empty string, so that a text left alone can be told from one that
    // was cleared.
    std::string name = "kept";
    std::string version = "kept";
    // The folder is joined without a separator, so it must end in a backslash. The built program
    // has to be at this relative place for the test to pass.
    read_product_texts(app_test::program_folder() + L"..\\..\\app\\Quillmere.exe", name, version);
    EXPECT_EQ(name, "Quillmere");
    EXPECT_EQ(version, "1.0");

    // A system library has a version resource, but in another block.
    wchar_t system_library[MAX_PATH] = {};
    GetModuleFileNameW(GetModuleHandleW(L"kernel32.dll"), system_library, MAX_PATH);
    DWORD ignored = 0;
    // Without a version resource in the library, the unchanged texts below would prove nothing
    // about the block being looked up.
    ASSERT_GT(GetFileVersionInfoSizeW(system_library, &ignored), 0u);
    for (const std::wstring& file :
         {std::wstring(system_library), app_test::program_folder() + L"servers.dat", std::wstring(L"Z:\\no\\such.exe")}) {
        // Set again for each file, so a text changed by one does not fail the next as well.
        name = "kept";
        version = "kept";
        read_product_texts(file, name, version);
        EXPECT_EQ(name, "kept");
        EXPECT_EQ(version, "kept");
    }

    std::string environment;
    // Both texts still hold the marker from the loop if it passed, so the values expected next
    // must come from this call.
    get_version_texts(name, version, environment);
    EXPECT_EQ(name, "Quillmere") << "the test program carries the program's resources";
    EXPECT_EQ(version, "1.0");
    EXPECT_FALSE(environment.empty());
}

}  // namespace
