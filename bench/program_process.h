#pragma once
// The real program as a benchmark starts it: a child process of its own, and
// its main window, to which the benchmark posts WM_CLOSE when it is done.

#include <windows.h>

#include <cstdint>
#include <string>

namespace app_test {
class scoped_profile;
}

class program_process {
public:
    program_process() = default;
    program_process(const program_process&) = delete;
    program_process& operator=(const program_process&) = delete;
    ~program_process();

    // Starts program in its own folder with the show command; output, when
    // given, becomes its standard output (and is inherited).
    bool start(const std::wstring& program, const std::wstring& arguments, int show, HANDLE output = nullptr);
    // Its visible top-level window with a menu; null when it has none.
    HWND main_window() const;
    // Posts WM_CLOSE to the main window and waits up to timeout_ms for the end;
    // a process that does not end is terminated. Whether it ended by itself.
    bool close(DWORD timeout_ms);

    HANDLE process() const { return info_.hProcess; }

private:
    PROCESS_INFORMATION info_{};
};

// A profile whose auto-join entry connects the program at start-up as "Bench"
// to 127.0.0.1:port and joins channel, in tab mode, without asking for a
// language.
void prepare_auto_join_profile(const app_test::scoped_profile& profile, std::uint16_t port, const std::string& channel);
