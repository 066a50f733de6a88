// Every input of the session fuzzer starts from the same state, so a saved input
// does alone what it did among the others.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "session_input.h"

namespace {

struct named_input {
    std::string name;
    std::string bytes;
};

std::vector<named_input> corpus()
{
    std::vector<named_input> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(QM_SESSION_CORPUS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        inputs.push_back({entry.path().filename().string(),
                          std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>())});
    }
    // Inputs that leave the most behind: a time-stamp format of their own, a renamed
    // user, a query, a closed connection.
    inputs.push_back({"format and nick", std::string("\x05[%S] ") + ":Ann!a@h NICK Zed\r\n:Bob!b@h PRIVMSG Zed :hi\r\n"});
    inputs.push_back({"no format, error", std::string("\x00", 1) + ":Bob!b@h PRIVMSG #a :x\r\nERROR :bye\r\n"});
    inputs.push_back({"lost, welcomed again", std::string("\x00", 1) + ":Bob!b@h JOIN #b\r\n\xFF\x02" +
                                                      ":irc.test 001 Ann :Again\r\n:Ann!a@h JOIN #c\r\n"});
    return inputs;
}

std::string run(const named_input& input)
{
    return run_session_input(reinterpret_cast<const std::uint8_t*>(input.bytes.data()), input.bytes.size());
}

}  // namespace

TEST(SessionFuzzInput, EveryInputDoesTheSameAfterAnyOther)
{
    const std::vector<named_input> inputs = corpus();
    ASSERT_GE(inputs.size(), 4u);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        for (const std::size_t j : {(i + 1) % inputs.size(), (i + inputs.size() - 1) % inputs.size()}) {
            const named_input& first = inputs[i];
            const named_input& second = inputs[j];
            // What is shown carries the clock's time, so the comparison holds only
            // while the second input does the same run after run; a tick of the
            // clock between them asks for another try.
            for (int attempt = 0; attempt < 3; ++attempt) {
                const std::string before = run(second);
                run(first);
                const std::string after_first = run(second);
                const std::string again = run(second);
                if (before != again) continue;
                EXPECT_EQ(after_first, again) << second.name << " after " << first.name;
                break;
            }
        }
    }
}

TEST(SessionFuzzInput, TheInputCutsWhatTheServerSendsIntoReads)
{
    using namespace std::string_literals;
    const auto read = [](std::string bytes) { return server_step{server_step::kind::read, std::move(bytes)}; };
    const server_step lost{server_step::kind::lost, {}};
    struct cut_case {
        std::string input;
        std::vector<server_step> steps;
    };
    const std::string long_text(1200, 'x');
    const cut_case cases[] = {
        {"", {}},
        {"PING :a\r\n", {read("PING :a\r\n")}},
        {"a\r\xFF\x00\nb"s, {read("a\r"), read("\nb")}},
        {"\xFF\x00\xFF\x00x\xFF\x00"s, {read("x")}},
        {"ab\xFF\x01\x02", {read("ab"), read("ab"), read("ab")}},
        {"\xFF\x01\x05x", {read("x")}},
        {"ab\xFF\x01", {read("ab")}},
        {"a\xFF\x02" "b", {read("a"), lost, read("b")}},
        {"\xFF\xFF\xFF" "A\xFF", {read("\xFF\xFF\xFF" "A\xFF")}},
        {"\xFF\x07y", {read("y")}},
        {long_text, {read(long_text.substr(0, 520)), read(long_text.substr(520, 520)), read(long_text.substr(1040))}},
    };
    for (const cut_case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(server_steps(c.input), c.steps);
    }
}
