/*
 * Launches a program as a child process, finds its window and ends it, and writes the profile with
 * which it connects at start-up. A successful start fills info_, which main_window, close and the
 * destructor then work from. The profile has to be in place before start, because the program
 * connects as it comes up.
 */
#include "program_process.h"

#include <filesystem>

#include "app/app_test_support.h"

program_process::~program_process()
{
    // Closing the handles does not end the process; only close does that.
    if (info_.hThread) CloseHandle(info_.hThread);
    if (info_.hProcess) CloseHandle(info_.hProcess);
}

bool program_process::start(const std::wstring& program, const std::wstring& arguments, int show, HANDLE output)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
    if (output) {
        // The flag makes all three standard handles count, so standard error is passed on
        // explicitly. The output handle must itself be inheritable.
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    // The quotes keep a path with spaces as one argument. CreateProcessW may write into the
    // command line, hence the mutable string.
    std::wstring command = L"\"" + program + L"\" " + arguments;
    const std::wstring folder = std::filesystem::path(program).parent_path().wstring();
    return CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, output != nullptr, 0, nullptr,
                          folder.c_str(), &startup, &info_) != FALSE;
}

HWND program_process::main_window() const
{
    struct window_search {
        DWORD process;
        HWND found = nullptr;
    } search{info_.dwProcessId};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<window_search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            // TRUE goes on to the next window, FALSE stops at the first match.
            if (owner != s.process || !IsWindowVisible(window) || !GetMenu(window)) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool program_process::close(DWORD timeout_ms)
{
    if (!info_.hProcess) return false;
    // Without a main window nothing is posted, yet the wait still runs before the process is
    // terminated.
    if (const HWND main = main_window()) PostMessageW(main, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(info_.hProcess, timeout_ms) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(info_.hProcess, 1);
    return ended;
}

void prepare_auto_join_profile(const app_test::scoped_profile& profile, std::uint16_t port, const std::string& channel)
{
    const std::wstring data = profile.data_folder();
    std::filesystem::create_directories(std::filesystem::path(data));
    // "Bench" here must match the group and nickname in the files below.
    app_test::write_file(data + L"identities.xml",
                         "<identities><identity><nick value=\"Bench\" /></identity><default value=\"Bench\" />"
                         "</identities>");
    app_test::write_file(data + L"servers.dat", "{Bench}{Loopback}{127.0.0.1:" + std::to_string(port) + "}\r\n");
    app_test::write_file(data + L"auto_join_list.xml",
                         "<auto_join_list><entry><server_group value=\"Bench\" /><server_name value=\"*\" />"
                         "<nick_name value=\"Bench\" /><channel value=\"" + channel +
                             "\" /></entry></auto_join_list>");
    // A stored language: a first run would ask for one and connect nowhere.
    app_test::write_setting(L"Language", L"English (U.K.)");
    app_test::write_setting(L"AutoJoinStartupConnect", DWORD{1});
    app_test::write_setting(L"DisplayTabs", DWORD{1});
}
