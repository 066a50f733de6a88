#pragma once

#include <functional>
#include <list>
#include <string>

class irc_message;

// One {sign, letter, argument} of a MODE message or a channel-modes reply.
struct mode_change {
    static constexpr int set = 0;    // "+"
    static constexpr int unset = 1;  // "-"

    int sign = set;
    int letter = 0;
    std::string argument;  // empty when none was paired
};

// Splits the parameters after the target into single changes. Arguments pair
// with the letters of their mode word from the end, whatever the letters are.
void parse_mode_changes(const irc_message& message, std::list<mode_change>& changes);

// The same split for a caller that knows which letters take an argument: each
// such change takes the next argument in order, the way servers write them
// ("+ls 50" gives the 50 to l); every other change takes none.
void parse_mode_changes(const irc_message& message, std::list<mode_change>& changes,
                        const std::function<bool(const mode_change&)>& takes_argument);
