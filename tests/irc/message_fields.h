#pragma once
// What a message carries from the wire, as one value: two messages compare in
// one expectation, and a mismatch prints every field side by side.

#include <ostream>
#include <string>
#include <vector>

#include "irc/irc_message.h"
#include "irc/message_kind.h"

namespace engine_test {

struct message_fields {
    std::string prefix;
    message_kind kind = message_kinds::unknown_command;
    std::string command;
    std::string reply_target;
    std::vector<std::string> params;
    std::string text;

    friend bool operator==(const message_fields&, const message_fields&) = default;
};

inline message_fields fields_of(const irc_message& m)
{
    return {m.prefix, m.kind, m.command, m.reply_target, m.params, m.text};
}

inline void PrintTo(const message_fields& f, std::ostream* out)
{
    *out << "{prefix \"" << f.prefix << "\", kind " << f.kind << ", command \"" << f.command << "\", reply target \""
         << f.reply_target << "\", params [";
    for (const std::string& param : f.params) *out << (&param == f.params.data() ? "\"" : ", \"") << param << '"';
    *out << "], text \"" << f.text << "\"}";
}

}  // namespace engine_test
