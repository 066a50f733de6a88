// hostmask::from_text over any bytes; the mask text it writes reads back as itself,
// and hostmask_nick finds the same nick.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "irc/hostmask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const hostmask mask = hostmask::from_text(text, 1);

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
