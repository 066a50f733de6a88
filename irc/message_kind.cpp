/*
 * Maps command words to message kinds and kinds back to text. One ordered word array serves both
 * directions, so a word's position fixes its number, while the text of numerics is generated from
 * the header's run table. The reverse table is built on the first request and handed out by
 * reference.
 */
#include "irc/message_kind.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "foundation/text_conversion.h"

namespace {

// Order is the contract: PRIVMSG is kind 1 and each later word one more, so LIST, the fifteenth,
// is 15. A word inserted in the middle would shift the later ones off their constants.
constexpr const char* command_words[] = {
    "PRIVMSG", "NOTICE", "NICK", "USER", "PASS",  "QUIT", "JOIN", "PART",
    "TOPIC",   "PING",   "PONG", "MODE", "WHOIS", "KICK", "LIST",
};

}  // namespace

message_kind command_kind(std::string_view word)
{
    // Every line asks: the few words are compared in place, letters folded by hand.
    constexpr std::size_t longest = [] {
        std::size_t length = 0;
        for (const char* candidate : command_words) length = std::max(length, std::string_view(candidate).size());
        return length;
    }();
    // The length test also keeps the copy below inside upper, which has room for the seven letters
    // of PRIVMSG and no terminator.
    if (word.empty() || word.size() > longest) return message_kinds::unknown_command;
    char upper[longest];
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
    }
    const std::string_view folded(upper, word.size());
    message_kind kind = message_kinds::privmsg;
    for (const char* candidate : command_words) {
        if (folded == candidate) return kind;
        ++kind;
    }
    return message_kinds::unknown_command;
}

const std::string& message_kind_word(message_kind kind)
{
    static const std::array<std::string, message_kinds::last_numeric + 1> words = [] {
        std::array<std::string, message_kinds::last_numeric + 1> table;
        message_kind command = message_kinds::privmsg;
        for (const char* word : command_words) table[static_cast<std::size_t>(command++)] = word;
        // The run {22, 302, 2} puts "302" at 22 and "303" at 23. Slots 0 and 16 are never written
        // and stay empty.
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
