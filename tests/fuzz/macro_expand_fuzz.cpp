// Any bytes as a typed command and a script line (split at the first newline)
// run through run_line in a channel with members, some with addresses. A line
// without "%" must expand to itself, and one whose only placeholders are "%%"
// to itself with each pair made one "%".
//
// The command is then run as a macro in the channel and in the server window,
// where "/m" runs the rest of the input as its script and other macros call it
// and themselves: every run must end with no execution left in progress, within
// the line budget of one typed command, and send only whole lines.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine_harness.h"
#include "services/macro_expansion.h"
#include "services/macro_list.h"

namespace {

using namespace engine_test;

// What a line expands to when each "%" pairs with the next one directly;
// nothing when some placeholder has a body.
std::optional<std::string> with_pairs_joined(const std::string& line)
{
    std::string joined;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] == '%') {
            if (at + 1 >= line.size() || line[at + 1] != '%') return std::nullopt;
            ++at;
        }
        joined += line[at];
    }
    return joined;
}

// The macros the command may name: the input's script, one that nests without
// end, one that multiplies the lines, and a disabled one.
void add_macros(macro_list& macros, const std::string& script)
{
    macros.add("/m", "the input's script", script, true);
    macros.add("/deep", "nests past the limit", "/deep %0%\r\n/m %0%", true);
    macros.add("/wide", "multiplies the lines", "/m %0%\r\n/wide %0%\r\n/m %C%\r\n/wide x", true);
    macros.add("/off", "never runs", "/m %0%", false);
}

// Runs the command as a macro in the target's window; aborts when an execution
// stays in progress or more lines were handed on than one command may.
void execute(macro_list& macros, chat_target& target, const std::string& command)
{
    macros.execute(target, command);
    if (macros.nesting_depth() != 0) std::abort();
    if (macros.lines_handed_on() > macro_list::max_lines_per_command + 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = bytes.find('\n');
    const std::string command = bytes.substr(0, cut);
    const std::string line = cut == std::string::npos ? std::string() : bytes.substr(cut + 1);

    test_core core;
    macro_list macros;
    add_macros(macros, line);
    core.macro_engine = [&macros](chat_target& target, const std::string& typed) {
        return macros.execute(target, typed);
    };
    if (!core.manager.connect(make_server("Net", "Main", "irc.test", 6667), make_identity("Ann", "A", "a@b", false),
                              ""))
        return 0;
    session& s = *core.manager.sessions().back();
    connection* link = s.server_connection();
    core.fake.establish(link);
    core.fake.receive(link, ":irc.test 001 Ann :Welcome\r\n:Ann!a@h JOIN #a\r\n"
                            ":irc.test 353 Ann = #a :@Ann +dan\r\n:irc.test 366 Ann #a :End\r\n"
                            ":bob!b@bob.example JOIN #a\r\n:carol!c@carol.example JOIN #a\r\n");
    chat_target* channel = s.find_target("#a");
    if (!channel) std::abort();

    std::string expanded;
    const int code = expand_macro_line(*channel, command, line, expanded);
    if (const std::optional<std::string> joined = with_pairs_joined(line)) {
        if (code != macro_errors::none || expanded != *joined) std::abort();
    }
    macro_list::run_line(*channel, command, line);

    if (!core.manager.sessions().empty()) {
        if (chat_target* still = s.find_target("#a")) execute(macros, *still, command);
    }
    if (!core.manager.sessions().empty()) {
        if (server_target* main = s.get_server_target(false)) execute(macros, *main, command);
    }
    if (!are_whole_lines(core.fake.of(link).sent)) std::abort();
    return 0;
}
