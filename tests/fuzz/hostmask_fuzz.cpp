// hostmask::from_text over any bytes; the mask text it writes reads back as itself,
// and hostmask_nick finds the same nick; split_nick_prefix takes only announced
// status symbols, each once, and ASCII symbols no nick holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/lib/tokenizer.h"
#include "foundation/lib/vecarray.h"
#include "irc/hostmask.h"

namespace {

// The fields as a plain reading with the general tokenizer gives them; the mask
// cuts them in place and must agree.
hostmask tokenizer_reading(const std::string& address)
{
    hostmask mask(1);
    if (address.empty()) return mask;
    const std::string& rest = address;
    lib::vecarray<std::string, 2> nick_and_ident;
    const char bang = '!';
    tokenize(rest.data(), rest.data() + rest.size(), &bang, &bang + 1, nick_and_ident, 2, false, false);
    if (nick_and_ident.empty()) return mask;
    mask.nick = nick_and_ident[0];
    if (nick_and_ident.size() < 2) return mask;
    const std::string& ident = nick_and_ident[1];
    lib::vecarray<std::string, 2> user_and_host;
    const char at = '@';
    tokenize(ident.data(), ident.data() + ident.size(), &at, &at + 1, user_and_host, 2, true, false);
    if (!user_and_host.empty()) mask.user = user_and_host[0];
    if (user_and_host.size() > 1) mask.host = user_and_host[1];
    return mask;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const hostmask mask = hostmask::from_text(text, 1);

    const hostmask reference = tokenizer_reading(text);
    if (mask.nick != reference.nick || mask.user != reference.user || mask.host != reference.host) std::abort();
    // The quick nick reader that member lookups use reads what the mask reads.
    if (hostmask_nick(text) != mask.nick) std::abort();
    if (mask.user.find_first_of("!@") != std::string::npos) std::abort();
    if (mask.host.find_first_of("!@") != std::string::npos) std::abort();
    mask.mask_text();
    mask.ban_mask();

    // The first byte chooses the symbols the server announced: the default ones or a long PREFIX.
    const std::string_view symbols = text.empty() || text[0] & 1 ? "@+" : "~&@%+";
    std::string prefix;
    std::string rest;
    split_nick_prefix(text, symbols, prefix, rest);
    if (prefix + rest != text) std::abort();
    const auto never_in_nick = [](char c) { return static_cast<unsigned char>(c) < 0x80 && !is_nick_char(c, false); };
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (!never_in_nick(prefix[i]) && (symbols.find(prefix[i]) == std::string_view::npos || prefix.find(prefix[i]) != i))
            std::abort();
    if (!rest.empty() && (never_in_nick(rest[0]) ||
                          (symbols.find(rest[0]) != std::string_view::npos && prefix.find(rest[0]) == std::string::npos)))
        std::abort();

    // Every nick round-trips exactly: nothing in front of it is dropped.
    const std::string written = mask.to_string();
    if (hostmask::from_text(written, 1).to_string() != written) std::abort();
    return 0;
}
