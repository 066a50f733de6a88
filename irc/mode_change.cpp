/*
 * Breaks a MODE message into single changes, each a sign, a letter and perhaps an argument. One
 * overload pairs by position alone, matching a group's arguments to its letters from the end. The
 * other asks a callback about each letter and serves the waiting changes first come, first served.
 * Both empty the caller's list before they start.
 */
#include "irc/mode_change.h"

#include <deque>
#include <iterator>
#include <vector>

#include "irc/irc_message.h"

namespace {

bool is_mode_word(const std::string& param)
{
    return !param.empty() && (param.front() == '+' || param.front() == '-');
}

// Pairs the group's arguments with the changes appended since group_start,
// last argument with last change.
void pair_arguments(std::list<mode_change>& changes, std::list<mode_change>::iterator group_start,
                    const std::vector<const std::string*>& arguments)
{
    // Both walks go backwards: in "+ov bob" v gets bob and o stays without one. With more
    // arguments than letters, the earliest arguments are dropped.
    auto change = changes.end();
    auto argument = arguments.rbegin();
    while (change != group_start && argument != arguments.rend()) {
        --change;
        change->argument = **argument;
        ++argument;
    }
}

}  // namespace

void parse_mode_changes(const irc_message& message, std::list<mode_change>& changes)
{
    changes.clear();
    const std::vector<std::string>& params = message.params;

    std::size_t i = 1;
    while (i < params.size()) {
        // A count marks the group's start because end() of a list stays the end after a push and
        // could not point to the first new change.
        const std::size_t changes_before = changes.size();
        int sign = mode_change::set;
        for (const char c : params[i]) {
            if (c == '+')
                sign = mode_change::set;
            else if (c == '-')
                sign = mode_change::unset;
            else
                changes.push_back(mode_change{sign, static_cast<unsigned char>(c), {}});
        }

        std::vector<const std::string*> arguments;
        // The increment runs before the test, so the outer loop advances even when a mode word has
        // no arguments.
        for (++i; i < params.size() && !is_mode_word(params[i]); ++i) arguments.push_back(&params[i]);

        pair_arguments(changes, std::next(changes.begin(), static_cast<std::ptrdiff_t>(changes_before)), arguments);
    }
}

void parse_mode_changes(const irc_message& message, std::list<mode_change>& changes,
                        const std::function<bool(const mode_change&)>& takes_argument)
{
    changes.clear();
    const std::vector<std::string>& params = message.params;

    // Plain pointers work because a list never moves its elements when it grows. The queue
    // outlives a mode word: in "+k +l key 50" k takes key and l takes 50.
    std::deque<mode_change*> waiting;
    for (std::size_t i = 1; i < params.size(); ++i) {
        // The first parameter after the target is read as letters even without a sign, which then
        // counts as "+".
        if (i > 1 && !is_mode_word(params[i])) {
            if (waiting.empty()) continue;
            waiting.front()->argument = params[i];
            waiting.pop_front();
            continue;
        }
        int sign = mode_change::set;
        for (const char c : params[i]) {
            if (c == '+') {
                sign = mode_change::set;
            } else if (c == '-') {
                sign = mode_change::unset;
            } else {
                changes.push_back(mode_change{sign, static_cast<unsigned char>(c), {}});
                // The callback sees sign and letter already filled in, so it can answer
                // differently for "+l" and "-l".
                if (takes_argument(changes.back())) waiting.push_back(&changes.back());
            }
        }
    }
}
