#include "irc/message_kind.h"

#include <map>
#include <utility>

#include "foundation/ci_string.h"
#include "foundation/text_conversion.h"

namespace {

constexpr const char* command_words[] = {
    "PRIVMSG", "NOTICE", "NICK", "USER", "PASS",  "QUIT", "JOIN", "PART",
    "TOPIC",   "PING",   "PONG", "MODE", "WHOIS", "KICK", "LIST",
};

const std::map<ci_string, message_kind>& command_kinds()
{
    static const std::map<ci_string, message_kind> kinds = [] {
        std::map<ci_string, message_kind> map;
        message_kind kind = message_kinds::privmsg;
        for (const char* word : command_words) map.emplace(ci_string(word), kind++);
        return map;
    }();
    return kinds;
}

}  // namespace

message_kind command_kind(const std::string& word)
{
    const auto& kinds = command_kinds();
    const auto found = kinds.find(ci_string(word.data(), word.size()));
    return found != kinds.end() ? found->second : message_kinds::unknown_command;
}

const std::string& message_kind_word(message_kind kind)
{
    static const std::array<std::string, message_kinds::last_numeric + 1> words = [] {
        std::array<std::string, message_kinds::last_numeric + 1> table;
        message_kind command = message_kinds::privmsg;
        for (const char* word : command_words) table[static_cast<std::size_t>(command++)] = word;
        for (const detail::numeric_run& run : detail::numeric_runs)
            for (int i = 0; i < run.count; ++i)
                table[static_cast<std::size_t>(run.first_kind + i)] =
                    to_string(static_cast<long>(run.first_number + i), 10, 3, '0');
        return table;
    }();
    static const std::string none;
    if (kind < 0 || kind > message_kinds::last_numeric) return none;
    return words[static_cast<std::size_t>(kind)];
}
