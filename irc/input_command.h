#pragma once
// The client's own input commands: the words that typed lines may begin with
// beyond the protocol's command words.

#include <string>
#include <utility>

using input_command = int;

namespace input_commands {
inline constexpr input_command none = 0;
inline constexpr input_command msg = 1;  // MSG, QUERY, PM
inline constexpr input_command raw = 2;  // RAW, QUOTE
inline constexpr input_command me = 3;   // ME, ACTION, EMOTE
inline constexpr input_command ignore = 4;
inline constexpr input_command unignore = 5;
inline constexpr input_command version = 6;
inline constexpr input_command clientinfo = 7;
inline constexpr input_command time = 8;
inline constexpr input_command finger = 9;
inline constexpr input_command source = 10;
inline constexpr input_command userinfo = 11;
inline constexpr input_command server = 12;
inline constexpr input_command ctcp = 13;
inline constexpr input_command showpings = 14;
inline constexpr input_command hidepings = 15;
inline constexpr input_command echo = 16;
inline constexpr input_command xyzzy = 17;
}  // namespace input_commands

// The command a word names, in any letter case, with the word as the table spells
// it; {none, ""} when the word is no input command.
std::pair<input_command, std::string> input_command_lookup(const std::string& word);

// Shown in the window when a typed line cannot be sent because the nick and the
// window's name leave no room for text in a protocol line.
extern std::string no_room_for_text;
