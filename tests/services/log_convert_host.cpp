// Helper of the crash test: "log_convert_host <direction> <path> <event>"
// converts one log (direction 0 to UTF-8, 1 to UTF-16), setting the named event
// as the conversion starts, and exits with the job's outcome.

#include <windows.h>

#include <shellapi.h>

#include <string>

#include "services/log_reencode_job.h"

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 4) return 100;
    log_reencode_job job(std::stoi(argv[1]), argv[2]);
    const HANDLE started = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
    LocalFree(argv);
    if (!started) return 101;
    SetEvent(started);
    job.start();
    while (!job.ended()) Sleep(1);
    return job.result();
}
