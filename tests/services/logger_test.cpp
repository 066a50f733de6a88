// The logger on sessions of the engine's test harness, writing real files in a
// temporary folder on its writer's thread and converting them on the real
// worker thread.

#include "services/logger.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text_conversion.h"
#include "irc/server_target.h"
#include "log_files.h"
#include "services/log_file.h"
#include "services/log_reencoder.h"
#include "services/log_text.h"
#include "session_fixture.h"
#include "support/ill_formed_utf8.h"
#include "support/password_lines.h"
#include "support/temp_folder.h"

namespace {

using namespace engine_test;
using namespace log_test;

constexpr auto patience_ms = static_cast<std::uint32_t>(test_support::patience.count());

// Files that take as long as the test wants, as new files do in a folder of
// thousands on some file systems: every open waits while the gate is shut.
class file_gate {
public:
    file_gate() = default;
    file_gate(const file_gate&) = delete;
    file_gate& operator=(const file_gate&) = delete;
    ~file_gate() { open(); }

    void shut()
    {
        const std::lock_guard hold(lock_);
        shut_ = true;
    }
    void open()
    {
        {
            const std::lock_guard hold(lock_);
            shut_ = false;
        }
        opened_.notify_all();
    }
    // The seam: an open on the test's own thread, which reads the network
    // and must never open a log, only counts; any other waits while shut.
    void pass()
    {
        std::unique_lock hold(lock_);
        if (GetCurrentThreadId() == shut_by_) {
            ++opened_by_reader;
            return;
        }
        opened_.wait(hold, [this] { return !shut_; });
    }

    std::atomic<int> opened_by_reader{0};

private:
    std::mutex lock_;
    std::condition_variable opened_;
    bool shut_ = false;
    const DWORD shut_by_ = GetCurrentThreadId();
};

class logging : public session_fixture {
protected:
    logging()
    {
        log.emplace(core, core.manager);
        log->set_writer_seams({[this] { return now.load(); }, [this](const std::wstring&) { files.pass(); }});
        log->set_folder(utf16_to_utf8(folder.path()));
        CreateDirectoryW(channels.c_str(), nullptr);
        CreateDirectoryW(users.c_str(), nullptr);
        log->set_enabled(true);
    }
    ~logging() override
    {
        files.open();
        log.reset();
        EXPECT_EQ(files.opened_by_reader, 0) << "a log was opened on the thread that reads the network";
    }

    // Until every line made so far is in its file.
    void drain() { ASSERT_TRUE(log->wait_written(patience_ms)); }

    // A log once the writer has written every line made so far.
    std::wstring describe_log(const std::wstring& path)
    {
        if (log) {
            EXPECT_TRUE(log->wait_written(patience_ms));
        }
        return log_test::describe_log(path);
    }

    void say(session& s, const std::string& from, const std::string& to, const std::string& text)
    {
        receive(s, ":" + from + "!user@host PRIVMSG " + to + " :" + text + "\r\n");
    }

    temp_folder folder;
    const std::wstring channels = folder.path() + L"channels\\";
    const std::wstring users = folder.path() + L"users\\";
    // The writer's clock, by which it keeps logs open.
    std::atomic<std::uint32_t> now{0};
    file_gate files;
    std::optional<logger> log;
};

TEST_F(logging, EachConversationHasItsFileInTheFolderOfItsKind)
{
    main_server.server_group = "x:y";
    session& s = open_registered();
    joined(s, "#a/b");
    joined(s, "#why?");
    say(s, "Bob", "#a/b", "in the channel");
    for (const std::string nick : {"bob", "bob|away", "dots..."}) say(s, nick, "Ann", "hi");
    drain();

    EXPECT_EQ(folder_listing(folder.path()), L"channels;users;");
    EXPECT_EQ(folder_listing(channels), L"#a b (x y).txt;#why (x y).txt;");
    EXPECT_EQ(folder_listing(users), L"bob (x y).txt;bob away (x y).txt;dots (x y).txt;");
    EXPECT_EQ(describe_log(channels + L"#a b (x y).txt"), L"bytes|-- date --\r\n<Bob> in the channel\r\n");
    EXPECT_EQ(describe_log(users + L"bob away (x y).txt"), L"bytes|-- date --\r\n<bob|away> hi\r\n");
}

// A channel that spells "#/../../chan" in overlong forms logs in "channels" under
// a name of its own, from a byte window and a UTF-8 window alike.
TEST_F(logging, AChannelNamedWithOverlongSeparatorsLogsInsideTheChannelsFolder)
{
    const std::string climbing = test_support::overlong_climbing_channel(2);
    const std::string wide_climbing = test_support::overlong_climbing_channel(1);
    session& s = open_registered();
    joined(s, climbing);
    say(s, "Bob", climbing, "up");
    core.utf8_windows.insert(wide_climbing);
    joined(s, wide_climbing);
    say(s, "Bob", wide_climbing, "up");
    drain();

    EXPECT_EQ(folder_listing(folder.path()), L"channels;users;");
    const std::wstring file = utf8_to_utf16(log_file_name(climbing, "Net"));
    const std::wstring wide_file = utf8_to_utf16(log_file_name(wide_climbing, "Net"));
    EXPECT_EQ(folder_listing(channels), wide_file + L";" + file + L";");
    EXPECT_EQ(describe_log(channels + file), L"bytes|-- date --\r\n<Bob> up\r\n");
    EXPECT_EQ(describe_log(channels + wide_file), L"utf16|-- date --\r\n<Bob> up\r\n");
}

TEST_F(logging, OnlyTheTextOfConversationsIsWritten)
{
    session& s = open_registered();
    channel& c = joined(s, "#t", "Ann Bob Carl");
    receive(s, ":Dan!d@h JOIN #t\r\n:Carl!c@h PART #t :bye\r\n:Bob!b@h NOTICE #t :notice\r\n"
               ":Bob!b@h TOPIC #t :new topic\r\n:Bob!b@h PRIVMSG #t :\x01" "ACTION waves\x01\r\n");
    say(s, "Bob", "#t", "hello");
    c.process_input("hi Bob", false);

    EXPECT_EQ(describe_log(channels + L"#t (Net).txt"),
              L"bytes|-- date --\r\nBob waves\r\n<Bob> hello\r\n<Ann> hi Bob\r\n");
}

// A burst of new senders, each of whose logs takes long to make: the session
// reads all of it and answers its PINGs while no log has been made yet, and
// every line reaches its log afterwards, in order.
TEST_F(logging, ABurstIsReadAndItsPingsAnsweredWhileItsLogsWaitAndThenEveryLineIsWrittenInOrder)
{
    session& s = open_registered();
    constexpr int senders = 300;
    std::string burst;
    for (int line = 0; line < 3; ++line) {
        for (int i = 0; i < senders; ++i)
            burst += ":s" + std::to_string(i) + "!u@h PRIVMSG Ann :line " + std::to_string(line) + "\r\n";
        burst += "PING :after" + std::to_string(line) + "\r\n";
    }
    files.shut();
    receive(s, burst);
    log->flush_queue();

    const std::vector<std::string> sent = wire(s).sent_lines();
    for (const std::string tag : {"after0", "after1", "after2"})
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                                [&](const std::string& line) { return line.starts_with("PONG") && line.ends_with(tag); }),
                  1)
            << tag;
    EXPECT_TRUE(folder_listing(users).empty()) << "no log is made while the gate is shut";
    EXPECT_GT(log->lines_waiting(), 0u);

    files.open();
    drain();
    EXPECT_EQ(log->lines_waiting(), 0u);
    for (const int i : {0, senders / 2, senders - 1}) {
        const std::wstring nick = L"s" + std::to_wstring(i);
        EXPECT_EQ(describe_log(users + nick + L" (Net).txt"), L"bytes|-- date --\r\n<" + nick + L"> line 0\r\n<" +
                                                                   nick + L"> line 1\r\n<" + nick + L"> line 2\r\n");
    }
}

// Whether the logger still holds the file: nobody may open it for themselves
// while it does.
bool held_open(const std::wstring& path)
{
    const HANDLE alone = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (alone == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(alone);
    return false;
}

// A log is whole on disk after each round of the writer while it stays open,
// so that a flood opens it once a second; the writer closes it a second after
// its first round, by itself, whether or not more lines come.
TEST_F(logging, ALogIsWholeAfterEachRoundAndClosedASecondAfterItOpened)
{
    const std::wstring channel_log = channels + L"#t (Net).txt";
    const std::wstring query_log = users + L"Bob (Net).txt";
    session& s = open_registered();
    joined(s, "#t");
    say(s, "Bob", "#t", "one");
    drain();
    now += open_logs::keep_open_ms / 2;
    say(s, "Bob", "Ann", "two");
    drain();
    EXPECT_EQ(log_test::describe_log(channel_log), L"bytes|-- date --\r\n<Bob> one\r\n");
    EXPECT_EQ(log_test::describe_log(query_log), L"bytes|-- date --\r\n<Bob> two\r\n");
    EXPECT_TRUE(held_open(channel_log));
    EXPECT_TRUE(held_open(query_log));

    say(s, "Bob", "#t", "three");
    now += open_logs::keep_open_ms / 2;
    drain();
    EXPECT_EQ(log_test::describe_log(channel_log), L"bytes|-- date --\r\n<Bob> one\r\n<Bob> three\r\n");
    EXPECT_FALSE(held_open(channel_log));
    EXPECT_TRUE(held_open(query_log));
    // Nothing more is handed over: the writer wakes for the closing itself.
    now += open_logs::keep_open_ms / 2;
    EXPECT_TRUE(wait_for([&] { return !held_open(query_log); }));

    say(s, "Bob", "#t", "four");
    EXPECT_EQ(describe_log(channel_log), L"bytes|-- date --\r\n<Bob> one\r\n<Bob> three\r\n<Bob> four\r\n");
}

// A conversation keeps where it found its open log: once that log has closed,
// its next line looks again, even when another log has opened meanwhile.
// Every spelling of a log's path finds the one open log, whatever the letters
// (the system's case folding decides), and thousands of open logs are told
// apart by the lookup without being compared one by one.
TEST(open_log_lookup, APathFindsItsOpenLogExactlyWhenTheSystemTakesItForTheSameName)
{
    const temp_folder folder;
    struct spelling {
        const wchar_t* first;
        const wchar_t* second;
    };
    const spelling cases[] = {
        {L"nick.log", L"nick.log"},      {L"nick.log", L"NICK.LOG"},        {L"nick.log", L"nick.txt"},
        {L"n\u0131ck.log", L"NICK.log"}, {L"n\u0131ck.log", L"nick.log"},  {L"\u017Fam.log", L"SAM.log"},
        {L"\u00e9t\u00e9.log", L"\u00c9T\u00c9.log"}, {L"\u00e9t\u00e9.log", L"\u00e4t\u00e4.log"},
        {L"\u202Eevil.log", L"evil.log"}, {L"a1.log", L"a2.log"},          {L"ab.log", L"abc.log"},
    };
    for (const spelling& c : cases) {
        open_logs logs;
        const std::wstring first = folder.path() + c.first;
        const std::wstring second = folder.path() + c.second;
        ASSERT_TRUE(logs.append(first, false, "1").written);
        ASSERT_TRUE(logs.append(second, false, "2").written);
        EXPECT_EQ(logs.open_count(), same_log_path(first, second) ? 1u : 2u)
            << utf16_to_utf8(c.first) << " / " << utf16_to_utf8(c.second);
        logs.close(second);
        EXPECT_EQ(logs.open_count(), same_log_path(first, second) ? 0u : 1u);
        logs.close_all();
    }

    // Many logs open at once, each found again, and each found again after the
    // others closed.
    open_logs logs;
    constexpr int many = 1000;
    auto path_of = [&](int i) { return folder.path() + L"sender" + std::to_wstring(i) + L".log"; };
    for (int i = 0; i < many; ++i) ASSERT_TRUE(logs.append(path_of(i), false, "a\n").written);
    for (int i = many - 1; i >= 0; --i) ASSERT_TRUE(logs.append(path_of(i), false, "b\n").written);
    EXPECT_EQ(logs.open_count(), static_cast<std::size_t>(many));
    logs.write_out(0);
    logs.write_out(open_logs::keep_open_ms);
    EXPECT_EQ(logs.open_count(), 0u);
    ASSERT_TRUE(logs.append(path_of(7), false, "c\n").written);
    EXPECT_EQ(logs.open_count(), 1u);
    logs.close_all();
    EXPECT_EQ(read_bytes(path_of(7)), "a\nb\nc\n");
    EXPECT_EQ(read_bytes(path_of(many - 1)), "a\nb\n");
}

// A process may hold only so many files: past the most, the log opened first
// closes, whole, however recently it opened.
TEST(open_log_lookup, PastTheMostOpenLogsTheOneOpenedFirstClosesWhole)
{
    const temp_folder folder;
    open_logs logs;
    auto path_of = [&](std::size_t i) { return folder.path() + L"sender" + std::to_wstring(i) + L".log"; };
    constexpr std::size_t over = 10;
    for (std::size_t i = 0; i < open_logs::most_open + over; ++i)
        ASSERT_TRUE(logs.append(path_of(i), false, "a\n").written);
    EXPECT_EQ(logs.open_count(), open_logs::most_open);
    EXPECT_FALSE(held_open(path_of(over - 1)));
    EXPECT_TRUE(held_open(path_of(over)));
    EXPECT_EQ(read_bytes(path_of(0)), "a\n");
    ASSERT_TRUE(logs.append(path_of(0), false, "b\n").written);
    logs.close_all();
    EXPECT_EQ(read_bytes(path_of(0)), "a\nb\n");
}

// A round that makes many logs (a crowd's, each new one taking a while) closes
// those it opened a second before as it goes, not only at its end.
TEST_F(logging, ARoundThatMakesManyLogsClosesThemAsItGoes)
{
    session& s = open_registered();
    constexpr int senders = 100;
    std::atomic<int> opens{0};
    std::atomic<bool> first_held_at_the_last{true};
    const std::wstring first_log = users + L"s0 (Net).txt";
    log->set_writer_seams({[this] { return now.load(); }, [&](const std::wstring&) {
        now += open_logs::keep_open_ms / 10;
        if (++opens == senders) first_held_at_the_last = held_open(first_log);
    }});
    for (int i = 0; i < senders; ++i) say(s, "s" + std::to_string(i), "Ann", "hi");
    drain();
    EXPECT_EQ(opens, senders);
    EXPECT_FALSE(first_held_at_the_last) << "the first log was still open ten seconds into the round";
    EXPECT_EQ(describe_log(first_log), L"bytes|-- date --\r\n<s0> hi\r\n");
}

TEST_F(logging, AConversationWhoseLogClosedGoesOnInItsOwnFile)
{
    session& s = open_registered();
    joined(s, "#t");
    say(s, "Bob", "#t", "one");
    drain();
    now += open_logs::keep_open_ms;
    drain();
    say(s, "Bob", "Ann", "two");
    say(s, "Bob", "#t", "three");
    EXPECT_EQ(describe_log(channels + L"#t (Net).txt"), L"bytes|-- date --\r\n<Bob> one\r\n<Bob> three\r\n");
    EXPECT_EQ(describe_log(users + L"Bob (Net).txt"), L"bytes|-- date --\r\n<Bob> two\r\n");
}

TEST_F(logging, EveryLogClosesWhenLoggingGoesOffTheFolderChangesOrTheLastConversationEnds)
{
    const std::wstring channel_log = channels + L"#t (Net).txt";
    const std::wstring query_log = users + L"Bob (Net).txt";
    session& s = open_registered();
    channel& c = joined(s, "#t");
    say(s, "Bob", "Ann", "one");
    log->set_enabled(false);
    drain();
    EXPECT_FALSE(held_open(channel_log));
    EXPECT_FALSE(held_open(query_log));
    EXPECT_EQ(log_test::describe_log(query_log), L"bytes|-- date --\r\n<Bob> one\r\n");

    log->set_enabled(true);
    drain();
    EXPECT_TRUE(held_open(channel_log));
    temp_folder other;
    log->set_folder(utf16_to_utf8(other.path()));
    drain();
    EXPECT_FALSE(held_open(channel_log));
    EXPECT_FALSE(held_open(query_log));

    log->set_folder(utf16_to_utf8(folder.path()));
    say(s, "Bob", "#t", "two");
    say(s, "Bob", "Ann", "three");
    s.release_target(c);
    drain();
    EXPECT_TRUE(held_open(query_log));
    s.release_target(*s.find_target("Bob"));
    drain();
    EXPECT_FALSE(held_open(channel_log));
    EXPECT_FALSE(held_open(query_log));
    EXPECT_EQ(log_test::describe_log(channel_log), L"bytes|-- date --\r\n-- date --\r\n<Bob> two\r\n");
    EXPECT_EQ(log_test::describe_log(query_log), L"bytes|-- date --\r\n<Bob> one\r\n-- date --\r\n<Bob> three\r\n");
}

TEST_F(logging, SwitchingLoggingOnDatesEveryOpenLogOnce)
{
    EXPECT_TRUE(log->set_enabled(false));
    core.utf8_windows = {"#u"};
    session& s = open_registered();
    joined(s, "#t");
    joined(s, "#u");
    say(s, "Bob", "#t", "unlogged");
    say(s, "Bob", "#u", "unlogged");
    say(s, "Bob", "Ann", "unlogged");
    drain();
    EXPECT_EQ(folder_listing(channels), L"");
    EXPECT_EQ(folder_listing(users), L"");
    EXPECT_EQ(log->lines_waiting(), 0u);

    EXPECT_TRUE(log->set_enabled(true));
    EXPECT_FALSE(log->set_enabled(true));
    drain();
    EXPECT_EQ(describe_log(channels + L"#t (Net).txt"), L"bytes|-- date --\r\n");
    EXPECT_EQ(describe_log(channels + L"#u (Net).txt"), L"utf16|-- date --\r\n");
    EXPECT_EQ(describe_log(users + L"Bob (Net).txt"), L"bytes|-- date --\r\n");
}

TEST_F(logging, AUtf8WindowBeginsItsLogAsUtf16)
{
    core.utf8_windows = {"#u"};
    session& s = open_registered();
    joined(s, "#u");
    say(s, "Bob", "#u", "caf\xC3\xA9");
    drain();
    EXPECT_EQ(describe_log(channels + L"#u (Net).txt"), L"utf16|-- date --\r\n<Bob> caf\xE9\r\n");
    say(s, "Bob", "#u", "more");
    EXPECT_EQ(describe_log(channels + L"#u (Net).txt"), L"utf16|-- date --\r\n<Bob> caf\xE9\r\n<Bob> more\r\n");
}

// A burst of conversations: each line finds its own log among thousands, and
// a window's encoding is asked once a pass, whatever the lines it brings.
TEST_F(logging, AmongManyConversationsEachLineGoesToItsOwnLogAndTheEncodingIsAskedOnceAPass)
{
    session& s = open_registered();
    constexpr int conversations = 500;
    const auto round = [&](const std::string& text) {
        for (int i = 0; i < conversations; ++i) say(s, "s" + std::to_string(i), "Ann", text);
    };
    round("line 0");
    const int asked = core.utf8_questions;  // the date lines ask too
    round("line 1");
    EXPECT_EQ(core.utf8_questions, asked);
    for (const int i : {0, conversations / 2, conversations - 1})
        EXPECT_EQ(describe_log(users + L"s" + std::to_wstring(i) + L" (Net).txt"),
                  L"bytes|-- date --\r\n<s" + std::to_wstring(i) + L"> line 0\r\n<s" + std::to_wstring(i) +
                      L"> line 1\r\n");

    // The user may have changed the window's encoding between passes.
    log->flush_queue();
    core.utf8_windows = {"s7"};
    say(s, "s7", "Ann", "now wide");
    say(s, "s8", "Ann", "still narrow");
    EXPECT_EQ(core.utf8_questions, asked + 2);
    drain();
    EXPECT_EQ(describe_log(users + L"s7 (Net).txt"),
              L"utf16|-- date --\r\n<s7> line 0\r\n<s7> line 1\r\n<s7> now wide\r\n");
    EXPECT_EQ(describe_log(users + L"s8 (Net).txt"),
              L"bytes|-- date --\r\n<s8> line 0\r\n<s8> line 1\r\n<s8> still narrow\r\n");
}

// Whether the file begins with the byte-order mark of a UTF-16 log.
bool begins_as_utf16(const std::wstring& path)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    unsigned char head[2] = {};
    DWORD read = 0;
    const bool utf16 = ReadFile(file, head, 2, &read, nullptr) && read == 2 && head[0] == 0xFF && head[1] == 0xFE;
    CloseHandle(file);
    return utf16;
}

// Each conversion waits for the one before it, and the lines of its log wait
// for it in order; lines for a log in the right encoding go in meanwhile.
TEST_F(logging, LinesWaitInOrderForTheirLogsConversionWhileOtherLogsGoOn)
{
    const std::wstring big = channels + L"#b (Net).txt";
    std::string old;
    while (old.size() < 32 * 1024 * 1024) old += "old caf\xC3\xA9 and the chat of a long day\r\n";
    write_bytes(big, old);
    write_bytes(channels + L"#w (Net).txt", "\xFF\xFE" + utf16le_bytes(L"old caf\xE9\r\n"));
    core.utf8_windows = {"#b"};
    session& s = open_registered();
    joined(s, "#b");
    joined(s, "#w");
    joined(s, "#other");
    say(s, "Bob", "#b", "one");
    say(s, "Bob", "#other", "two");
    say(s, "Bob", "#w", "three");
    say(s, "Bob", "#b", "four");
    log->flush_queue();

    ASSERT_TRUE(wait_for([&] {
        return log_test::describe_log(channels + L"#other (Net).txt") == L"bytes|-- date --\r\n<Bob> two\r\n";
    }));
    EXPECT_FALSE(begins_as_utf16(big)) << "the other log's line waited for the conversion";
    drain();
    const std::wstring converted = from_utf16le_bytes(read_bytes(big));
    EXPECT_TRUE(begins_as_utf16(big));
    EXPECT_TRUE(converted.starts_with(L"\xFEFFold caf\xE9 and the chat of a long day\r\n"));
    EXPECT_TRUE(converted.ends_with(L" --\r\n<Bob> one\r\n<Bob> four\r\n"));
    EXPECT_EQ(describe_log(channels + L"#w (Net).txt"), L"bytes|old caf\xE9\r\n-- date --\r\n<Bob> three\r\n");
    EXPECT_FALSE(log->conversions_off());
}

TEST_F(logging, ALogHeldOpenByAnotherProgramIsNeitherConvertedNorDamaged)
{
    const std::wstring path = channels + L"#h (Net).txt";
    write_bytes(path, "kept\r\n");
    const HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    core.utf8_windows = {"#h"};
    session& s = open_registered();
    joined(s, "#h");
    say(s, "Bob", "#h", "lost while held");
    drain();
    EXPECT_TRUE(log->conversion_failed(path));
    EXPECT_FALSE(log->conversions_off());
    CloseHandle(held);

    say(s, "Bob", "#h", "after");
    EXPECT_EQ(describe_log(path), L"bytes|kept\r\n<Bob> after\r\n");
    EXPECT_EQ(folder_listing(channels), L"#h (Net).txt;");
}

// A program that reads the log without sharing it for writing keeps the logger
// from appending for a moment; the log it then takes for a byte log is UTF-16
// already and comes out of the conversion as it was.
TEST_F(logging, AUtf16LogThatCouldNotBeOpenedForAMomentIsNotConvertedAgain)
{
    const std::wstring path = channels + L"#u (Net).txt";
    write_bytes(path, "\xFF\xFE" + utf16le_bytes(L"kept\r\n"));
    const HANDLE reader =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    std::atomic<int> opens{0};
    log->set_writer_seams({{}, [&](const std::wstring&) { ++opens; }});
    core.utf8_windows = {"#u"};
    session& s = open_registered();
    joined(s, "#u");
    log->flush_queue();
    // The line tried the log, a conversion found it UTF-16, and the line tried again.
    ASSERT_TRUE(wait_for([&] { return opens >= 3; }));
    CloseHandle(reader);
    say(s, "Bob", "#u", "caf\xC3\xA9");
    drain();
    EXPECT_EQ(describe_log(path), L"utf16|kept\r\n-- date --\r\n<Bob> caf\xE9\r\n");
    EXPECT_FALSE(log->conversions_off());
}

TEST_F(logging, AConversionThatCannotWriteItsCopyLeavesTheLogAsItWas)
{
    const std::wstring path = channels + L"#f (Net).txt";
    write_bytes(path, "kept\r\n");
    ASSERT_TRUE(CreateDirectoryW((path + L".tmp").c_str(), nullptr));
    core.utf8_windows = {"#f"};
    session& s = open_registered();
    joined(s, "#f");
    say(s, "Bob", "#f", "waited");
    drain();
    EXPECT_TRUE(log->conversion_failed(path));
    say(s, "Bob", "#f", "after");
    EXPECT_EQ(describe_log(path), L"bytes|kept\r\n-- date --\r\n<Bob> waited\r\n<Bob> after\r\n");

    // Only that log keeps its encoding: a new one of a UTF-8 window still begins as UTF-16.
    core.utf8_windows.insert("#new");
    joined(s, "#new");
    say(s, "Bob", "#new", "caf\xC3\xA9");
    drain();
    EXPECT_EQ(describe_log(channels + L"#new (Net).txt"), L"utf16|-- date --\r\n<Bob> caf\xE9\r\n");
    EXPECT_FALSE(log->conversion_failed(channels + L"#new (Net).txt"));
}

TEST_F(logging, AChannelWithANameTooLongForAFileNameLogsUnderAShortenedOne)
{
    const std::string name = "#" + std::string(299, 'l');
    session& s = open_registered();
    joined(s, name);
    say(s, "Bob", name, "long");
    core.utf8_windows.insert(name + "2");
    joined(s, name + "2");
    say(s, "Bob", name + "2", "wide");
    drain();

    const std::wstring bytes_log = channels + utf8_to_utf16(log_file_name(name, "Net"));
    const std::wstring wide_log = channels + utf8_to_utf16(log_file_name(name + "2", "Net"));
    EXPECT_NE(bytes_log, wide_log);
    EXPECT_EQ(describe_log(bytes_log), L"bytes|-- date --\r\n<Bob> long\r\n");
    EXPECT_EQ(describe_log(wide_log), L"utf16|-- date --\r\n<Bob> wide\r\n");
    EXPECT_EQ(log->log_path(*s.find_target(name)), bytes_log);
}

TEST_F(logging, DestroyedDuringAConversionItLeavesTheLogAsItWasWithItsLines)
{
    const std::wstring path = channels + L"#big (Net).txt";
    std::string original;
    while (original.size() < 50 * 1024 * 1024) original += "<Bob> caf\xC3\xA9 and some more chat of a long day\r\n";
    write_bytes(path, original);
    core.utf8_windows = {"#big"};
    session& s = open_registered();
    joined(s, "#big");
    say(s, "Bob", "#big", "one");
    say(s, "Bob", "#big", "two");
    log->flush_queue();
    ASSERT_TRUE(wait_for([&] { return exists(path + L".tmp"); })) << "the conversion is under way";

    log.reset();
    const std::string after = read_bytes(path);
    ASSERT_GE(after.size(), original.size());
    EXPECT_TRUE(after.compare(0, original.size(), original) == 0);
    EXPECT_EQ(describe_log_content(after.substr(original.size())), L"bytes|-- date --\r\n<Bob> one\r\n<Bob> two\r\n");
    EXPECT_EQ(folder_listing(channels), L"#big (Net).txt;");
}

TEST_F(logging, AfterANickChangeTheQueryGoesOnInTheFileOfTheNewNick)
{
    session& s = open_registered();
    say(s, "Bob", "Ann", "first");
    receive(s, ":Bob!user@host NICK Robert\r\n");
    say(s, "Robert", "Ann", "second");
    EXPECT_EQ(describe_log(users + L"Bob (Net).txt"), L"bytes|-- date --\r\n<Bob> first\r\n");
    EXPECT_EQ(describe_log(users + L"Robert (Net).txt"), L"bytes|<Robert> second\r\n");
}

TEST_F(logging, PasswordsSentToServicesAreHidden)
{
    session& s = open_registered();
    channel& c = joined(s, "#t");
    c.process_input("/msg NickServ IDENTIFY hunter2", false);
    c.process_input("identify hunter2", false);
    say(s, "NickServ", "Ann", "IDENTIFY is not a password here");
    EXPECT_EQ(describe_log(users + L"NickServ (Net).txt"),
              L"bytes|-- date --\r\n<Ann> IDENTIFY ********\r\n<NickServ> IDENTIFY is not a password here\r\n");
    EXPECT_EQ(describe_log(channels + L"#t (Net).txt"), L"bytes|-- date --\r\n<Ann> identify hunter2\r\n");
}

// Every line of the table typed in the server window, as a connection script
// runs it: the password goes out whole, and the window that shows the line (and
// its log, and the monitor, which show the window's history) shows it hidden.
TEST_F(logging, EachTypedLineShowsItsPasswordHiddenAndEveryOtherWordAsTyped)
{
    session& s = open_registered();
    server_target& server = *s.get_server_target(false);
    constexpr std::string_view hidden = " ********";
    for (const auto& line : test_support::password_lines()) {
        SCOPED_TRACE(line.typed);
        const std::size_t before = wire(s).sent_lines().size();
        server.process_input(line.typed, false);
        const std::vector<std::string> sent = wire(s).sent_lines();
        ASSERT_EQ(sent.size(), before + 1);
        if (line.shown != line.typed) {
            ASSERT_TRUE(line.shown.ends_with(hidden));
            std::string password = line.typed.substr(line.shown.size() - hidden.size());
            password.erase(0, password.find_first_not_of(" :"));
            EXPECT_TRUE(sent.back().ends_with(password)) << sent.back();
        }
        if (line.to.empty()) continue;
        chat_target* window = s.find_target(line.to);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(history_texts(*window).back(), line.window);
        const std::wstring log_line = utf8_to_utf16("<Ann> " + line.window + "\r\n");
        EXPECT_TRUE(describe_log(users + utf8_to_utf16(window->bare_name() + " (Net).txt")).ends_with(log_line));
    }
}

TEST_F(logging, WithoutAFolderNothingIsLogged)
{
    const std::string root = utf16_to_utf8(folder.path());
    EXPECT_EQ(log->kind_folder(target_type::channel), root + "channels\\");
    EXPECT_EQ(log->kind_folder(target_type::query), root + "users\\");
    EXPECT_FALSE(log->set_folder(root));
    EXPECT_TRUE(log->set_folder(""));
    EXPECT_EQ(log->kind_folder(target_type::channel), "");

    session& s = open_registered();
    joined(s, "#t");
    say(s, "Bob", "#t", "nowhere");
    drain();
    EXPECT_EQ(folder_listing(folder.path()), L"channels;users;");
    EXPECT_EQ(folder_listing(channels), L"");
}

}  // namespace
