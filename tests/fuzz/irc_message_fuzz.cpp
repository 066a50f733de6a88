// irc_message: parsing any bytes, and serialising what was parsed, in every
// mode the program uses. The wire line carries no CR, LF or NUL but its one
// CR LF at the end.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "irc/irc_message.h"

namespace {

void check_wire_line(const std::string& line)
{
    if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) std::abort();
    if (line.find_first_of(std::string("\r\n\0", 3)) != line.size() - 2) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    own_quit_message = "leaving\r\nJOIN #elsewhere";

    const struct {
        bool raw_text;
        bool target_as_parameter;
    } modes[] = {{false, false}, {true, true}, {true, false}};

    for (const auto& mode : modes) {
        irc_message message(0, message_origin::received);
        message.parse(line);
        message.parse_parameters(line, mode.raw_text, mode.target_as_parameter);
        check_wire_line(message.serialize());

        message.origin = message_origin::local;
        message.is_ctcp();
        check_wire_line(message.serialize());

        irc_message quit(1, message_origin::local);
        quit.kind = message_kinds::quit;
        check_wire_line(quit.serialize());
        quit.text = message.text;
        quit.params = message.params;
        quit.prefix = message.prefix;
        check_wire_line(quit.serialize());
    }
    return 0;
}
