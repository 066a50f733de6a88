#include "irc/hostmask.h"

#include <string_view>
#include <vector>

#include "foundation/lib/vecarray.h"
#include "foundation/lib/tokenizer.h"

namespace {

constexpr std::string_view nick_first_chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz[]\\`_^{|}";
constexpr std::string_view nick_chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-[]\\`_^{|}";

bool is_wildcard_or_empty(const std::string& field)
{
    return field.empty() || field == "*";
}

const std::string& or_wildcard(const std::string& field)
{
    static const std::string wildcard = "*";
    return field.empty() ? wildcard : field;
}

}  // namespace

bool is_nick_char(char c, bool first)
{
    return c != '\0' && (first ? nick_first_chars : nick_chars).find(c) != std::string_view::npos;
}

void split_nick_prefix(const std::string& text, std::string& prefix, std::string& rest)
{
    std::size_t nick_start = 0;
    while (nick_start < text.size() && !is_nick_char(text[nick_start], nick_start == 0)) ++nick_start;
    prefix = text.substr(0, nick_start);
    rest = text.substr(nick_start);
}

std::string_view hostmask_nick(std::string_view text)
{
    if (text.empty()) return {};
    std::size_t nick_start = 0;
    if (text.front() != '*' || text.find_first_of("!@") == std::string_view::npos) {
        while (nick_start < text.size() && !is_nick_char(text[nick_start], nick_start == 0)) ++nick_start;
    }
    const std::string_view rest = text.substr(nick_start);
    return rest.substr(0, rest.find('!'));
}

hostmask::hostmask(int mapping) : casemapping(mapping) {}

hostmask::hostmask(const std::string& address, int mapping) : casemapping(mapping)
{
    if (address.empty()) return;

    std::string rest;
    if (address.front() == '*' && address.find_first_of("!@") != std::string::npos) {
        rest = address;
    } else {
        std::string status;
        split_nick_prefix(address, status, rest);
    }

    lib::vecarray<std::string, 2> nick_and_ident;
    const char bang = '!';
    tokenize(rest.data(), rest.data() + rest.size(), &bang, &bang + 1, nick_and_ident, 2, false, false);
    if (nick_and_ident.empty()) return;
    nick = nick_and_ident[0];
    if (nick_and_ident.size() < 2) return;

    const std::string& ident = nick_and_ident[1];
    lib::vecarray<std::string, 2> user_and_host;
    const char at = '@';
    tokenize(ident.data(), ident.data() + ident.size(), &at, &at + 1, user_and_host, 2, true, false);
    if (!user_and_host.empty()) user = user_and_host[0];
    if (user_and_host.size() > 1) host = user_and_host[1];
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
