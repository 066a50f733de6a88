#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The small integer that every protocol handler switches on: 0 an unknown
// command word, 1-15 the command words, 16 an unknown numeric, 17-184 the
// known numerics.
using message_kind = int;

namespace message_kinds {
inline constexpr message_kind unknown_command = 0;
inline constexpr message_kind privmsg = 1;
inline constexpr message_kind notice = 2;
inline constexpr message_kind nick = 3;
inline constexpr message_kind user = 4;
inline constexpr message_kind pass = 5;
inline constexpr message_kind quit = 6;
inline constexpr message_kind join = 7;
inline constexpr message_kind part = 8;
inline constexpr message_kind topic = 9;
inline constexpr message_kind ping = 10;
inline constexpr message_kind pong = 11;
inline constexpr message_kind mode = 12;
inline constexpr message_kind whois = 13;
inline constexpr message_kind kick = 14;
inline constexpr message_kind list = 15;
inline constexpr message_kind unknown_numeric = 16;
inline constexpr message_kind first_numeric = 17;
inline constexpr message_kind last_numeric = 184;
}  // namespace message_kinds

namespace detail {

struct numeric_run {
    message_kind first_kind;
    int first_number;
    int count;
};

// Command responses, error replies and reserved numerics, in kind order.
inline constexpr numeric_run numeric_runs[] = {
    {17, 1, 5},    {22, 302, 2},  {24, 301, 1},  {25, 305, 2},  {27, 311, 3},  {30, 317, 1},  {31, 307, 4},
    {35, 318, 2},  {37, 314, 1},  {38, 369, 1},  {39, 321, 3},  {42, 325, 1},  {43, 324, 1},  {44, 329, 1},
    {45, 331, 2},  {47, 341, 2},  {49, 346, 4},  {53, 351, 2},  {55, 315, 1},  {56, 353, 1},  {57, 366, 1},
    {58, 364, 2},  {60, 367, 2},  {62, 371, 1},  {63, 374, 2},  {65, 372, 1},  {66, 376, 1},  {67, 381, 3},
    {70, 391, 5},  {75, 200, 11}, {86, 261, 2},  {88, 211, 2},  {90, 219, 1},  {91, 242, 2},  {93, 221, 1},
    {94, 234, 2},  {96, 251, 9},  {105, 263, 1}, {106, 401, 9}, {115, 411, 5}, {120, 421, 4}, {124, 431, 3},
    {127, 436, 2}, {129, 441, 6}, {135, 451, 1}, {136, 461, 7}, {143, 471, 8}, {151, 481, 5}, {156, 491, 1},
    {157, 501, 2}, {159, 231, 3}, {162, 300, 1}, {163, 316, 1}, {164, 361, 3}, {167, 373, 1}, {168, 384, 1},
    {169, 213, 6}, {175, 240, 2}, {177, 244, 1}, {178, 244, 1}, {179, 246, 2}, {181, 250, 1}, {182, 492, 1},
    {183, 333, 1}, {184, 320, 1},
};

constexpr bool numeric_runs_are_contiguous()
{
    message_kind next = message_kinds::first_numeric;
    int rows = 0;
    for (const numeric_run& run : numeric_runs) {
        if (run.first_kind != next) return false;
        next += run.count;
        rows += run.count;
    }
    return next == message_kinds::last_numeric + 1 && rows == 168;
}
static_assert(numeric_runs_are_contiguous());

// Kind by three-digit number; a number named twice resolves to its later row.
constexpr std::array<std::uint8_t, 1000> make_numeric_kinds()
{
    std::array<std::uint8_t, 1000> kinds{};
    for (const numeric_run& run : numeric_runs)
        for (int i = 0; i < run.count; ++i)
            kinds[static_cast<std::size_t>(run.first_number + i)] = static_cast<std::uint8_t>(run.first_kind + i);
    return kinds;
}
inline constexpr std::array<std::uint8_t, 1000> numeric_kinds = make_numeric_kinds();

}  // namespace detail

// The kind of a numeric reply, or unknown_numeric; usable at compile time, so
// handlers can name kinds by their numbers (numeric_kind(332)).
constexpr message_kind numeric_kind(long number)
{
    if (number < 0 || number > 999) return message_kinds::unknown_numeric;
    const message_kind kind = detail::numeric_kinds[static_cast<std::size_t>(number)];
    return kind != 0 ? kind : message_kinds::unknown_numeric;
}

// The kind of a command word in any letter case, or unknown_command.
message_kind command_kind(std::string_view word);

// The canonical command word of a kind ("PRIVMSG", "001"); empty for kinds
// 0 and 16 and anything outside the tables.
const std::string& message_kind_word(message_kind kind);
