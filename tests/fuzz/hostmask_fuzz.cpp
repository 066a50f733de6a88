// hostmask::from_text over any bytes; the mask text it writes reads back as itself,
// and hostmask_nick finds the same nick.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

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

    std::string prefix;
    std::string rest;
    split_nick_prefix(text, prefix, rest);
    if (prefix + rest != text) std::abort();

    // A nick that begins as a nick can (or with the wildcard) round-trips exactly.
    const std::string written = mask.to_string();
    if (mask.nick.empty() || mask.nick[0] == '*' || is_nick_char(mask.nick[0], true)) {
        if (hostmask::from_text(written, 1).to_string() != written) std::abort();
    }
    return 0;
}
