// A server, or anyone relaying through it, controls every byte the engine reads.
// Each case floods a registered session with what a hostile server could send and
// bounds the time it may take (generous, but far below what work growing with the
// square of the flood would need) and the state it may keep.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "session_fixture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define HAS_ALLOCATOR_INTERFACE 1
#endif
#endif

namespace {

// Every block this program hands back to the heap, counted.
std::atomic<std::uint64_t> heap_frees{0};

void release(void* block)
{
    if (block) ++heap_frees;
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    release(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    release(block);
}

namespace engine_test {
namespace {

// Hands bytes to the session in reads of up to 64 KiB, as the socket layer does.
void flood(test_core& core, session& s, const std::string& bytes)
{
    constexpr std::size_t read_size = 64 * 1024;
    for (std::size_t at = 0; at < bytes.size() && s.server_connection(); at += read_size)
        core.fake.receive(s.server_connection(), std::string_view(bytes).substr(at, read_size));
}

std::string repeated(int count, const std::function<std::string(int)>& line)
{
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += line(i);
    return bytes;
}

std::size_t history_size(session& s, const std::string& name)
{
    const chat_target* target = name.empty() ? s.get_server_target(false) : s.find_target(name);
    return target ? target->history().size() : 0;
}

// Bytes the allocator holds now, where the sanitizer can tell; 0 elsewhere.
std::size_t allocated_bytes()
{
#if HAS_ALLOCATOR_INTERFACE
    return __sanitizer_get_current_allocated_bytes();
#else
    return 0;
#endif
}

}  // namespace

class hostile_server : public session_fixture {
protected:
    // Joined channels #c0.. with Ann and the given other names.
    void join_channels(session& s, int count, const std::string& names)
    {
        flood(core, s, repeated(count, [&](int i) {
                  const std::string name = "#c" + std::to_string(i);
                  return ":Ann!ann@home JOIN " + name + "\r\n:irc.test 353 Ann = " + name + " :Ann " + names +
                         "\r\n:irc.test 366 Ann " + name + " :End\r\n";
              }));
        // The user is in a window of this connection: what is for nobody in particular goes there.
        s.get_server_target(true)->activate();
    }
};

struct hostile_case {
    const char* name;
    std::function<void(session&)> prepare;
    std::function<std::string()> bytes;
    double max_seconds;
    std::size_t max_growth;  // bytes the allocator may hold more after the flood
    std::function<void(session&)> check;
};

TEST_F(hostile_server, FloodsTakeBoundedTimeAndMemory)
{
    const std::string token(200, 'p');
    const std::string long_text(400, 'c');
    const hostile_case cases[] = {
        {"PINGs to a client whose lines are never read",
         [this](session&) { core.fake.peer_reads = false; },
         [&] { return repeated(20'000, [&](int) { return "PING :" + token + "\r\n"; }); }, 20, 3 << 20,
         [this](session& s) {
             EXPECT_LE(wire(s).unread, session::max_queued_output);
             EXPECT_TRUE(wire(s).closing);
             EXPECT_EQ(history_texts(*s.get_server_target(false)).back(), output_overflow_text);
             core.fake.poll();
             EXPECT_EQ(history_texts(*s.get_server_target(false)).back(), "Disconnected from Main");
         }},
        {"WHOIS replies without an end",
         [](session& s) { s.whois().request("Bob", *s.get_target("Bob", true, false)); },
         [&] { return repeated(20'000, [&](int) { return ":irc.test 319 Ann Bob :" + long_text + "\r\n"; }); }, 20,
         4 << 20,
         [this](session& s) {
             EXPECT_LE(s.whois().replies().size(), whois_tracker::max_held_replies);
             EXPECT_TRUE(s.whois().requests().empty());
             EXPECT_GE(history_size(s, ""), 1000u);  // released to the server window
             core.fake.receive(s.server_connection(), ":irc.test 318 Ann Bob :End\r\n");
             EXPECT_TRUE(s.find_target("Bob")->history().empty());
         }},
        {"quits, nicks and notices of strangers in many channels",
         [this](session& s) { join_channels(s, 1'000, "Bob"); },
         [] {
             return repeated(1'000, [](int i) {
                 const std::string who = "x" + std::to_string(i) + "!u@h";
                 return ":" + who + " QUIT :bye\r\n:" + who + " NICK y" + std::to_string(i) + "\r\n:" + who +
                        " NOTICE Ann :hi\r\n";
             });
         },
         20, 16 << 20,
         [this](session& s) {
             // Bob leaves every channel with one line.
             core.fake.receive(s.server_connection(), ":Bob!b@h QUIT :gone\r\n");
             EXPECT_FALSE(static_cast<channel&>(*s.find_target("#c999")).has_member("Bob"));
         }},
        {"quits in a channel of 20,000",
         [this](session& s) {
             core.fake.receive(s.server_connection(), ":Ann!ann@home JOIN #big\r\n");
             flood(core, s, repeated(40, [](int block) {
                       std::string names = ":irc.test 353 Ann = #big :";
                       for (int i = 0; i < 500; ++i) names += "n" + std::to_string(block * 500 + i) + " ";
                       return names + "\r\n";
                   }));
             core.fake.receive(s.server_connection(), ":irc.test 366 Ann #big :End\r\n");
             ASSERT_EQ(static_cast<channel&>(*s.find_target("#big")).members().size(), 20'000u);
         },
         [] { return repeated(20'000, [](int i) { return ":N" + std::to_string(i) + "!u@h QUIT :bye\r\n"; }); }, 20,
         4 << 20, [](session& s) {
             EXPECT_TRUE(static_cast<channel&>(*s.find_target("#big")).members().empty());
         }},
        {"server notices to a connection of 10,000 forced joins while the user is in another",
         [this](session& s) {
             join_channels(s, 10'000, "");
             open_registered().get_server_target(true)->activate();
             ASSERT_NE(&core.manager.last_activated()->session(), &s);
         },
         [] { return repeated(1'000, [](int i) { return ":irc.test NOTICE Ann :notice " + std::to_string(i) + "\r\n"; }); },
         20, 2 << 20,
         [this](session& s) {
             // One window each, the server's: not every window the server made the user hold.
             EXPECT_EQ(history_texts(*s.get_server_target(false)).back(), "notice 999");
             for (const char* name : {"#c0", "#c4242", "#c9999"})
                 EXPECT_EQ(s.find_target(name)->history().back().command, "JOIN") << name;
             core.manager.sessions().back()->quit(false);
         }},
        {"ten megabytes without a line end",
         [](session&) {}, [] { return std::string(10 << 20, 'x') + "x NOTICE Ann :tail\r\n"; }, 20,
         1 << 20,
         [](session& s) {
             const std::vector<std::string> shown = history_texts(*s.get_server_target(false));
             EXPECT_EQ(shown.back(), overlong_input_text);
             EXPECT_EQ(std::count(shown.begin(), shown.end(), overlong_input_text), 1);
         }},
    };
    for (const hostile_case& c : cases) {
        SCOPED_TRACE(c.name);
        session& s = open_registered();
        c.prepare(s);
        const std::string bytes = c.bytes();
        const std::size_t before = allocated_bytes();
        const auto start = std::chrono::steady_clock::now();
        flood(core, s, bytes);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(took, c.max_seconds);
        EXPECT_LE(allocated_bytes(), before + c.max_growth);
        c.check(s);
        s.quit(false);
        core.fake.peer_reads = true;
    }
}

TEST_F(hostile_server, LinesFromStrangersAskNoChannelHoweverManyAreHeld)
{
    // Counted, not timed: what a line costs is the channels it asks for a member.
    session& s = open_registered();
    join_channels(s, 10'000, "Bob");
    const std::string storm = repeated(1'000, [](int i) {
        const std::string who = "x" + std::to_string(i) + "!u@h";
        return ":" + who + " QUIT :bye\r\n:" + who + " NICK y" + std::to_string(i) + "\r\n:" + who +
               " NOTICE Ann :hi\r\n";
    });
    const std::uint64_t before = channel::member_lookups();
    flood(core, s, storm);
    EXPECT_LE(channel::member_lookups() - before, 3'000u * 2) << "a few lookups a line";

    // A user in every channel costs what the user is in, and leaves them all.
    const std::uint64_t quit_before = channel::member_lookups();
    receive(s, ":Bob!b@h QUIT :gone\r\n");
    EXPECT_LE(channel::member_lookups() - quit_before, 10'000u * 3);
    EXPECT_TRUE(s.channels_with("Bob").empty());
    EXPECT_EQ(history_texts(*s.find_target("#c4242")).back(), "gone");
}

TEST_F(hostile_server, LeavingAChannelOfManyHandsItsMembersBackInBulk)
{
    // One block at a time, the heap took seconds for a few hundred thousand.
    session& s = open_registered();
    receive(s, ":Ann!ann@home JOIN #big\r\n");
    const std::uint64_t joining = heap_frees;
    flood(core, s, repeated(40, [](int block) {
              std::string names = ":irc.test 353 Ann = #big :";
              for (int i = 0; i < 500; ++i) names += "n" + std::to_string(block * 500 + i) + " ";
              return names + "\r\n";
          }));
    receive(s, ":irc.test 366 Ann #big :End\r\n");
    const std::uint64_t before = heap_frees;
    ASSERT_GT(before, joining) << "the count sees the heap";
    receive(s, ":Ann!ann@home PART #big\r\n");
    EXPECT_EQ(s.find_target("#big"), nullptr);
    EXPECT_FALSE(s.is_on_any_channel(hostmask("n4242", s.casemapping())));
    EXPECT_LT(heap_frees - before, 1'000u);
}

TEST_F(hostile_server, TheRestOfAnOverlongLineIsDiscarded)
{
    session& s = open_registered();
    const std::size_t before = history_size(s, "");
    // The line end arrives split across reads, its CR last in the discarded part.
    flood(core, s, std::string(session::max_pending_input + 10, 'x'));
    receive(s, "PRIVMSG Ann :tail of the long line\r");
    receive(s, "\nPING :after\r\n");
    EXPECT_EQ(history_size(s, ""), before + 1);  // the notice, and no line from the tail
    EXPECT_EQ(history_texts(*s.get_server_target(false)).back(), overlong_input_text);
    EXPECT_EQ(s.find_target("Ann"), nullptr);
    EXPECT_EQ(wire(s).sent_lines().back(), "PONG :after");
}

TEST_F(hostile_server, AutomaticCtcpAnswersFitOneLineAndCloseTheirFraming)
{
    session& s = open_registered();
    struct ctcp_case {
        std::string request;
        std::string answer;  // empty: no answer
    };
    const ctcp_case cases[] = {
        {"\x01PING 12345\x01", "NOTICE Bob :\x01PING 12345\x01"},
        {std::string("\x01PING 1\0tail\x01", 13), "NOTICE Bob :\x01PING 1\x01"},
        {"\x01PING " + std::string(60'000, '9') + "\x01", ""},
        {"\x01PING " + std::string(480, '9') + "\x01", "NOTICE Bob :\x01PING " + std::string(480, '9') + "\x01"},
        {"\x01PING " + std::string(500, '9') + "\x01", ""},
    };
    for (const ctcp_case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::size_t sent = wire(s).sent_lines().size();
        receive(s, ":Bob!b@h PRIVMSG Ann :" + c.request + "\r\n");
        const std::vector<std::string> lines = wire(s).sent_lines();
        if (c.answer.empty()) {
            EXPECT_EQ(lines.size(), sent);
        } else {
            ASSERT_EQ(lines.size(), sent + 1);
            EXPECT_EQ(lines.back(), c.answer);
        }
        core.clock.advance(60'000);  // past the answer ration
    }
}

TEST_F(hostile_server, APongThatWouldNotFitOneLineIsNotSent)
{
    session& s = open_registered();
    // "PONG :", the token and CR LF: a token of 504 bytes fills the line.
    for (const std::size_t length : {std::size_t{504}, std::size_t{505}, std::size_t{60'000}}) {
        SCOPED_TRACE(length);
        const std::string token(length, 't');
        const std::size_t sent = wire(s).sent_lines().size();
        receive(s, "PING :" + token + "\r\n");
        const std::vector<std::string> lines = wire(s).sent_lines();
        if (length <= 504) {
            ASSERT_EQ(lines.size(), sent + 1);
            EXPECT_EQ(lines.back(), "PONG :" + token);
        } else {
            EXPECT_EQ(lines.size(), sent);
        }
    }
}

}  // namespace engine_test
