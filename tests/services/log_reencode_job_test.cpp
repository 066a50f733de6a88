// Converting a log file on its worker thread: the result in every encoding
// case, and a log that survives the process ending at any moment.

#include "services/log_reencode_job.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "foundation/text_conversion.h"
#include "log_files.h"
#include "services/log_reencoder.h"
#include "support/temp_folder.h"

namespace {

using namespace log_test;
using steady = std::chrono::steady_clock;

// A stack no system can give, so the thread cannot be created.
constexpr std::size_t impossible_stack = std::size_t{1} << 46;

std::string ascii(std::size_t length, char first)
{
    std::string text;
    // The letters repeat after 26, so ascii(28, 'a') ends in "zab". A lost piece of 4,096 bytes
    // would shift the pattern by 14 letters and show in the comparison. The first letter must be
    // 'a' or 'A' to stay within letters.
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(first + i % 26);
    return text;
}

std::wstring widened(const std::string& ascii_text)
{
    // Each char becomes one wide character without decoding, which is right for ASCII alone.
    return std::wstring(ascii_text.begin(), ascii_text.end());
}

class reencode_job : public ::testing::Test {
protected:
    log_reencode_job::outcome convert(int direction, std::size_t stack_size = 0)
    {
        log_reencode_job job(direction, log, stack_size);
        job.start();
        // The result is read after the worker has ended. A job that never reports its end fails
        // here once the wait runs out.
        EXPECT_TRUE(wait_for([&] { return job.ended(); }));
        return job.result();
    }

    temp_folder folder;
    // The initialiser uses the folder, so the folder has to be declared first.
    const std::wstring log = folder.path() + L"#c (G).txt";
};

TEST_F(reencode_job, ConvertsPieceByPieceAsIfWhole)
{
    // 10,000 bytes: a 3-byte sequence across the first border of 4,096 bytes and
    // a 4-byte one across the second.
    const std::string head = ascii(4095, 'a'), middle = ascii(8190 - 4098, 'A'), tail = ascii(10000 - 8194, 'a');
    // The euro sign takes bytes 4,095 to 4,097, one before the border and two after it. The middle
    // part runs to 8,189, so the four-byte character at 8,190 to 8,193 is split in half by the
    // border at 8,192.
    const std::string long_log = head + "\xE2\x82\xAC" + middle + "\xF0\x9F\x98\x80" + tail;
    ASSERT_EQ(long_log.size(), 10000u);
    const std::wstring long_text = widened(head) + L"\x20AC" + widened(middle) + L"\xD83D\xDE00" + widened(tail);

    // A surrogate pair across the first border of a UTF-16 log (after its mark).
    const std::string pair_log = "\xFF\xFE" + utf16le_bytes(widened(ascii(2047, 'a')) + L"\xD83D\xDE00" + L"z");
    // Counted after the mark, 2,047 letters take 4,094 bytes, so the halves of the pair lie on
    // either side of byte 4,096. They must still come out as one four-byte sequence.
    const std::string pair_text = ascii(2047, 'a') + "\xF0\x9F\x98\x80" + "z";

    // The leading FF FE decides whether a log is UTF-16, and a log already in the wanted form
    // stays as it is. Bytes that are not UTF-8 become one unit each, and an odd last byte is
    // dropped. Going back, C3 before A9 is written as C3 83, since the bytes C3 A9 would read as a
    // single character. Strings with zero bytes need their length given.
    const struct {
        const char* what;
        int direction;
        std::optional<std::string> before;
        std::string after;
    } cases[] = {
        {"missing file", log_reencode_job::to_utf16, std::nullopt, "\xFF\xFE"},
        {"byte-order mark only", log_reencode_job::to_utf8, "\xFF\xFE", ""},
        {"empty byte log", log_reencode_job::to_utf16, "", "\xFF\xFE"},
        {"10,000 bytes", log_reencode_job::to_utf16, long_log, "\xFF\xFE" + utf16le_bytes(long_text)},
        {"odd length", log_reencode_job::to_utf8, std::string("\xFF\xFE" "a\0b\0c", 7), "ab"},
        {"surrogate pair across a border", log_reencode_job::to_utf8, pair_log, pair_text},
        {"bytes that are not UTF-8", log_reencode_job::to_utf16, "caf\xE9 \xC3(\xFF",
         std::string("\xFF\xFE" "c\0a\0f\0\xE9\0 \0\xC3\0(\0\xFF\0", 18)},
        {"UTF-16 units the narrow form spells out", log_reencode_job::to_utf8,
         std::string("\xFF\xFE" "\xC3\0\xA9\0\xE9\0", 8), "\xC3\x83\xA9\xE9"},
        {"UTF-16 already", log_reencode_job::to_utf16, std::string("\xFF\xFE" "a\0", 4),
         std::string("\xFF\xFE" "a\0", 4)},
        {"bytes already", log_reencode_job::to_utf8, "\xFF" "a", "\xFF" "a"},
    };
    for (const auto& c : cases) {
        // The log of the previous case has to go, or the case without a file would find one.
        DeleteFileW(log.c_str());
        if (c.before) write_bytes(log, *c.before);
        EXPECT_EQ(convert(c.direction), log_reencode_job::converted) << c.what;
        // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of bytes.
        EXPECT_TRUE(read_bytes(log) == c.after) << c.what;
        // The log must be alone in the folder: a conversion may leave no second file behind.
        EXPECT_EQ(folder_listing(folder.path()), L"#c (G).txt;") << c.what;
    }
}

TEST_F(reencode_job, AThreadThatCannotStartFailsAndChangesNothing)
{
    write_bytes(log, "line\r\n");
    // The job must still report an end when its thread cannot be created, or the wait in convert
    // would run out.
    EXPECT_EQ(convert(log_reencode_job::to_utf16, impossible_stack), log_reencode_job::failed);
    EXPECT_EQ(read_bytes(log), "line\r\n");
    EXPECT_EQ(folder_listing(folder.path()), L"#c (G).txt;");
}

// The helper converting a log in a process of its own, which is terminated
// wherever it is when this object goes.
class converter_process {
public:
    explicit converter_process(const std::wstring& log_path)
    {
        const std::wstring event_name = L"qm-log-convert-" + std::to_wstring(GetCurrentProcessId());
        // The event must exist before the helper starts, because the helper opens it by name and
        // exits if it is not there. It is a manual-reset event, so it stays set once the helper
        // has signalled.
        started_ = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
        wchar_t own[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, own, MAX_PATH);
        std::wstring exe = own;
        // The helper is looked for beside the test program, whatever the working directory is.
        exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"log_convert_host.exe";
        // The log's name contains a space, so its path is quoted. Direction 1 converts to UTF-16.
        std::wstring command = L"\"" + exe + L"\" 1 \"" + log_path + L"\" " + event_name;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // CreateProcessW may write to the command line, so it gets the string's own buffer. On
        // failure the process handle stays null and wait_for_start returns false.
        if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process))
            return;
        CloseHandle(process.hThread);
        process_ = process.hProcess;
    }
    ~converter_process()
    {
        if (process_) {
            TerminateProcess(process_, 1);
            // Termination completes asynchronously. Waiting for it means the helper's handles are
            // closed before the test reads or rewrites the log.
            WaitForSingleObject(process_, INFINITE);
            CloseHandle(process_);
        }
        // The helper's handle is gone by now, so this closes the last one and the name is free.
        // The next object reuses the name and would otherwise find the event already set.
        CloseHandle(started_);
    }
    // A copy would end the process and close both handles a second time.
    converter_process(const converter_process&) = delete;
    converter_process& operator=(const converter_process&) = delete;

    // Whether the conversion began within ten seconds.
    bool wait_for_start() const
    {
        return process_ && WaitForSingleObject(started_, 10000) == WAIT_OBJECT_0;
    }
    bool ended_within(std::chrono::milliseconds time) const
    {
        // This needs a process that was created, so callers check wait_for_start first.
        return WaitForSingleObject(process_, static_cast<DWORD>(time.count())) == WAIT_OBJECT_0;
    }

private:
    HANDLE started_ = nullptr;
    HANDLE process_ = nullptr;
};

TEST_F(reencode_job, AProcessEndedAtAnyMomentLeavesTheOldOrTheWholeNewLog)
{
    std::string original;
    const std::string line = "[12:00] <Bob> caf\xC3\xA9 costs 3 \xE2\x82\xAC, fine \xF0\x9F\x98\x80\r\n";
    while (original.size() < 20 * 1024 * 1024) original += line;
    const std::string converted = "\xFF\xFE" + utf16le_bytes(utf8_to_utf16(original));

    // One whole run first: the moments to end the others at are spread over its time.
    write_bytes(log, original);
    std::chrono::milliseconds whole_run{};
    {
        // The inner scope ends this process and closes its handles before the log is read below.
        const converter_process whole(log);
        ASSERT_TRUE(whole.wait_for_start());
        const auto start = steady::now();
        ASSERT_TRUE(whole.ended_within(std::chrono::seconds(60)));
        whole_run = std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - start);
    }
    ASSERT_TRUE(read_bytes(log) == converted);

    for (int moment = 1; moment <= 5; ++moment) {
        write_bytes(log, original);
        {
            const converter_process ended(log);
            ASSERT_TRUE(ended.wait_for_start());
            // With a whole run of 500 ms the waits are 100, 200, 300, 400 and 500 ms. The answer
            // is ignored because either is fine: leaving the scope ends a helper that is still
            // running.
            ended.ended_within(whole_run * moment / 5);
        }
        const std::string after = read_bytes(log);
        // A shortened or mixed log equals neither text and fails.
        EXPECT_TRUE(after == original || after == converted)
            << "ended after " << (whole_run * moment / 5).count() << " ms: " << after.size() << " bytes";
    }
}

}  // namespace
