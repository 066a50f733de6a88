// read_dcc_send over any text a PRIVMSG may carry: an offer it accepts names a
// file of one word, and the numbers read as a 32-bit strtoul would.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/dcc_offer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    dcc_offer offer;
    if (!read_dcc_send(text, offer)) return 0;
    if (offer.file_name.empty() || offer.file_name.find_first_of("\x01 ") != std::string::npos) std::abort();
    // A number read back from its decimal text is itself.
    for (const std::uint32_t value : {offer.address, offer.size}) {
        if (read_unsigned32(std::to_string(value)) != value) std::abort();
    }
    return 0;
}
