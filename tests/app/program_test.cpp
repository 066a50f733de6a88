// The program itself, in processes of its own: it shows its main frame on a
// prepared profile, a second copy only brings the first to the front, and
// closing the frame ends the program cleanly.

#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <iterator>
#include <optional>
#include <string>

#include "app/app_test_support.h"
#include "support/temp_folder.h"

namespace {

using namespace app_test;
using namespace std::chrono_literals;

// Owns one child process and its two handles from constructor to destructor. Copying is deleted
// because two owners would close the same handles twice. A test checks started() first, as the
// other methods use the process handle without looking.
class process {
public:
    explicit process(const std::wstring& working_folder)
    {
        // The path starts from the test program's folder, not the working folder, and is quoted
        // because it may contain spaces. CreateProcessW may write into the command line, so it
        // gets a modifiable string.
        std::wstring command = L"\"" + program_folder() + L"..\\..\\app\\Quillmere.exe\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // Without this flag Windows ignores wShowWindow.
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        // On failure the structure is zeroed, so started() says no and the destructor has nothing
        // to release.
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, working_folder.c_str(),
                            &startup, &info_))
            info_ = {};
    }
    ~process()
    {
        if (!info_.hProcess) return;
        // A wait of zero only asks whether the process still runs. One left over by a failed
        // assertion is ended here, so it does not outlive the test; 99 keeps it apart from a
        // normal exit with 0.
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 99);
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }
    process(const process&) = delete;
    process& operator=(const process&) = delete;

    bool started() const { return info_.hProcess != nullptr; }

    // The exit code, or nothing when the process still runs after the wait.
    std::optional<DWORD> wait(std::chrono::milliseconds timeout) const
    {
        if (WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return {};
        DWORD code = 0;
        GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }

    // Its visible top-level window titled like the program, waiting for it.
    HWND main_window(std::chrono::milliseconds timeout) const
    {
        // The loop looks before it checks the deadline, so even a zero timeout gets one search;
        // after that it looks every 50 ms.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        do {
            // EnumWindows takes a plain function pointer, so the lambda cannot capture; the wanted
            // process and the result travel through LPARAM.
            struct search {
                DWORD process_id;
                HWND found;
            } wanted{info_.dwProcessId, nullptr};
            EnumWindows(
                [](HWND window, LPARAM lparam) -> BOOL {
                    auto& s = *reinterpret_cast<search*>(lparam);
                    DWORD owner = 0;
                    GetWindowThreadProcessId(window, &owner);
                    wchar_t title[100] = {};
                    GetWindowTextW(window, title, 100);
                    // TRUE goes on to the next window, FALSE ends the enumeration at the match.
                    // The title must be equal as a whole, so other windows of the same process are
                    // passed over.
                    if (owner != s.process_id || !IsWindowVisible(window) || std::wstring(title) != L"Quillmere")
                        return TRUE;
                    s.found = window;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&wanted));
            if (wanted.found) return wanted.found;
            Sleep(50);
        } while (std::chrono::steady_clock::now() < deadline);
        return nullptr;
    }

    // Whether the process has loaded the library of that file name.
    bool has_loaded(const std::wstring& library) const
    {
        HMODULE modules[512];
        DWORD size = 0;
        if (!EnumProcessModules(info_.hProcess, modules, sizeof modules, &size)) return false;
        // `size` is what the full list would need and can exceed the array, hence the second
        // bound: entries past 512 were never filled in.
        for (DWORD i = 0; i < size / sizeof(HMODULE) && i < std::size(modules); ++i) {
            wchar_t name[MAX_PATH] = {};
            if (GetModuleBaseNameW(info_.hProcess, modules[i], name, MAX_PATH) &&
                CompareStringOrdinal(name, -1, library.c_str(), -1, TRUE) == CSTR_EQUAL)
                return true;
        }
        return false;
    }

private:
    PROCESS_INFORMATION info_{};
};

TEST(Program, ShowsItsFrameKeepsOneCopyAndEndsCleanly)
{
    scoped_profile profile;
    write_setting(L"Language", L"English (U.K.)");

    const process first(profile.root());
    ASSERT_TRUE(first.started());
    const HWND frame = first.main_window(30s);
    ASSERT_NE(frame, nullptr) << "the program shows its main frame";
    EXPECT_NE(FindWindowExW(frame, nullptr, L"MDIClient", nullptr), nullptr);
    // A failed module listing also gives false, so this positive check comes first and shows that
    // the list can be read.
    EXPECT_TRUE(first.has_loaded(L"Vellix.dll"));
    EXPECT_FALSE(first.has_loaded(L"comdlg32.dll")) << "the common dialogs come with the first of them, and the "
                                                       "printing system with them";
    // Minimised on purpose: otherwise the later IsIconic check would pass whatever the second copy
    // did.
    ShowWindow(frame, SW_MINIMIZE);

    // Both snapshots are taken with the first copy running and before the second starts, so a
    // difference afterwards points to the second start.
    const auto stored = settings_values();
    const std::wstring files = folder_listing(profile.data_folder());
    {
        // The block ends the second copy's life before the comparisons; had it hung, the
        // destructor would have stopped it by then.
        const process second(profile.root());
        ASSERT_TRUE(second.started());
        EXPECT_EQ(second.wait(30s), std::optional<DWORD>(0u));
    }
    EXPECT_FALSE(IsIconic(frame)) << "the running copy comes to the front";
    EXPECT_EQ(settings_values(), stored) << "the second copy writes nothing";
    EXPECT_EQ(folder_listing(profile.data_folder()), files);

    // Posting returns at once, and the wait below watches for the end. The settings are counted
    // only after that.
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.wait(30s), std::optional<DWORD>(0u));
    EXPECT_EQ(settings_values().size(), 76u) << "the options are saved at the end";
}

}  // namespace
