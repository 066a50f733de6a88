#pragma once

#include <string>
#include <string_view>

// nick!user@host with the case mapping its users compare it under. In stored
// masks an empty field and "*" both mean any value.
class hostmask {
public:
    std::string nick;  // or a server name, when the text had no "!"
    std::string user;
    std::string host;
    std::string text;  // carried along; nothing here fills it
    int casemapping = 0;

    explicit hostmask(int casemapping);
    // Reads nick!user@host. The nick is taken whole, whatever it begins with:
    // dropping a character a nick may not begin with would name another user,
    // and a leading "*" stays the wildcard of a stored mask.
    hostmask(const std::string& text, int casemapping);
    // Reads text as the constructor does into the strings the mask has, leaving
    // `text` and the case mapping: reading sender after sender allocates nothing.
    void read(std::string_view text);
    static hostmask from_text(const std::string& text, int casemapping) { return hostmask(text, casemapping); }

    hostmask(const hostmask&) = default;
    hostmask& operator=(const hostmask&) = default;
    virtual ~hostmask() = default;
    // Every part exactly, the case mapping too.
    bool operator==(const hostmask&) const = default;

    // The nick as message templates show it; channel members add their status symbol.
    virtual std::string display_nick() const;

    // nick!user@host with "*" for each empty part.
    std::string to_string() const;
    // *!user@host when user or host is given, otherwise nick!*@*.
    std::string mask_text() const;
    std::string display_mask() const { return mask_text(); }
    // *!*@host, or nick!*@* when there is no host.
    std::string ban_mask() const;
};

// The nick that hostmask(text, ...) reads from text, without building the mask:
// everything before the first "!".
std::string_view hostmask_nick(std::string_view text);

// Whether c may begin a nick (first) or follow in one.
bool is_nick_char(char c, bool first);

// Cuts a NAMES entry where the nick begins: in front of it the status symbols
// the server announced (its PREFIX), each at most once, as a server that lists
// every status of a member puts them, and any other ASCII character no nick
// holds. Under "@+", "@+Bob" gives "@+" and "Bob", "~Bob" gives "~" and "Bob",
// while "5x" and a nick beginning with a byte above ASCII are taken whole.
void split_nick_prefix(std::string_view text, std::string_view status_symbols, std::string& prefix,
                       std::string& rest);
