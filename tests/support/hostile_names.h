#pragma once
// Names a server or another user may choose, which no command may carry: a line
// break would start a command of its own, a blank would add parameters, a comma
// would make a list, "0" as a channel parts every channel, a NUL cuts the line.
// Every command built from a nick or a channel name the network gave runs
// through this one table.

#include <string>
#include <vector>

namespace test_support {

struct hostile_name {
    const char* what;
    std::string nick;     // as a user's nick
    std::string channel;  // as a channel's name
    bool nick_usable;     // a command to that nick goes out as one line
};

inline const std::vector<hostile_name>& hostile_names()
{
    static const std::vector<hostile_name> names = {
        {"line feed", "x\nJOIN #evil", "#x\nJOIN #evil", false},
        {"blank", "a b", "#a b", false},
        {"carriage return", "v\rx", "#v\rx", false},
        {"list", "#a,0", "#help,0", false},
        {"zero", "0", "0", true},
        {"NUL", std::string("n\0ul", 4), std::string("#n\0ul", 5), false},
        {"leading colon", ":x", ":#x", false},
    };
    return names;
}

}  // namespace test_support
