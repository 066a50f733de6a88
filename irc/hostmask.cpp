#include "irc/hostmask.h"

#include <array>
#include <string_view>

namespace {

constexpr std::string_view nick_first_chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz[]\\`_^{|}";
constexpr std::string_view nick_chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-[]\\`_^{|}";

// Every sender of every line is read, so a character is looked up, not searched for.
using char_set = std::array<bool, 256>;

constexpr char_set set_of(std::string_view chars)
{
    char_set set{};
    for (const char c : chars) set[static_cast<unsigned char>(c)] = true;
    return set;
}

constexpr char_set nick_first_set = set_of(nick_first_chars);
constexpr char_set nick_set = set_of(nick_chars);

// Where `c` first occurs; npos when nowhere. By hand: the parts of an address
// are short, and the C library's search costs a call and more for each.
std::size_t find_char(std::string_view text, char c)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == c) return i;
    return std::string_view::npos;
}

bool is_wildcard_or_empty(const std::string& field)
{
    return field.empty() || field == "*";
}

const std::string& or_wildcard(const std::string& field)
{
    static const std::string wildcard = "*";
    return field.empty() ? wildcard : field;
}

// An ASCII character no nick holds anywhere: in front of a names entry it is a
// status symbol, even one the server's PREFIX does not name (a PREFIX it
// garbled or changed). Digits and bytes above ASCII are not: a collision gives
// a numeric nick, and a UTF-8 nick that only looks like another is another.
bool never_in_a_nick(char c)
{
    return static_cast<unsigned char>(c) < 0x80 && !nick_set[static_cast<unsigned char>(c)];
}

}  // namespace

bool is_nick_char(char c, bool first)
{
    return (first ? nick_first_set : nick_set)[static_cast<unsigned char>(c)];
}

void split_nick_prefix(std::string_view text, std::string_view status_symbols, std::string& prefix,
                       std::string& rest)
{
    std::size_t nick_start = 0;
    for (; nick_start < text.size(); ++nick_start) {
        const char c = text[nick_start];
        const bool announced = find_char(status_symbols, c) != std::string_view::npos &&
                               find_char(text.substr(0, nick_start), c) == std::string_view::npos;
        if (!announced && !never_in_a_nick(c)) break;
    }
    prefix.assign(text.substr(0, nick_start));
    rest.assign(text.substr(nick_start));
}

std::string_view hostmask_nick(std::string_view text)
{
    return text.substr(0, find_char(text, '!'));
}

hostmask::hostmask(int mapping) : casemapping(mapping) {}

hostmask::hostmask(const std::string& address, int mapping) : casemapping(mapping)
{
    read(address);
}

void hostmask::read(std::string_view address)
{
    nick.clear();
    user.clear();
    host.clear();
    // Every received line's sender is read here: the parts are cut in place.
    // nick!ident, where ident ends at a further "!" and an empty one counts as none.
    const std::size_t bang = find_char(address, '!');
    nick.assign(address.substr(0, bang));
    if (bang == std::string_view::npos || bang + 1 == address.size()) return;
    std::string_view ident = address.substr(bang + 1);
    ident = ident.substr(0, find_char(ident, '!'));

    // user@host: the first two pieces of ident between "@"s that are not empty.
    std::string* const parts[] = {&user, &host};
    std::size_t taken = 0;
    while (taken < 2 && !ident.empty()) {
        const std::size_t at = find_char(ident, '@');
        const std::string_view piece = ident.substr(0, at);
        if (!piece.empty()) parts[taken++]->assign(piece);
        if (at == std::string_view::npos) break;
        ident.remove_prefix(at + 1);
    }
}

std::string hostmask::display_nick() const
{
    return nick;
}

std::string hostmask::to_string() const
{
    return or_wildcard(nick) + "!" + or_wildcard(user) + "@" + or_wildcard(host);
}

std::string hostmask::mask_text() const
{
    if (!is_wildcard_or_empty(host) || !is_wildcard_or_empty(user)) return "*!" + user + "@" + host;
    return nick + "!*@*";
}

std::string hostmask::ban_mask() const
{
    if (is_wildcard_or_empty(host)) return nick + "!*@*";
    return "*!*@" + host;
}
