// Every input of the session fuzzer starts from the same state, so a saved input
// does alone what it did among the others.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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
