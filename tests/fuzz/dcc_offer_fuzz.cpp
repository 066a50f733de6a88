// Any text through the DCC offer reader, the peer checks and the proposed name:
// an offer the reader accepts names a file of one word and holds the numbers a
// 32-bit strtoul would read; the proposed name is never empty, holds no reserved
// character, is no device name, fits its length and is proposed unchanged a
// second time.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/text_conversion.h"
#include "foundation/windows_file_name.h"
#include "model/dcc_offer.h"

namespace {

void check_offer(const dcc_offer& offer)
{
    if (offer.file_name.empty() || offer.file_name.find_first_of("\x01 ") != std::string::npos) std::abort();
    // A number read back from its decimal text is itself.
    for (const std::uint32_t value : {offer.address, offer.size}) {
        if (read_decimal_uint32(std::to_string(value)) != value) std::abort();
    }
}

void check_name(const std::string& proposed)
{
    const std::wstring name = utf8_to_utf16(proposed);
    if (name.empty() || name.size() > longest_proposed_name || is_device_name(name)) std::abort();
    for (const wchar_t c : name)
        if (is_reserved_in_file_name(c)) std::abort();
    if (name.back() == L'.' || name.back() == L' ') std::abort();
    dcc_offer again;
    again.file_name = proposed;
    if (proposed_file_name(again) != proposed) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    dcc_offer offer;
    if (read_dcc_send(text, offer)) {
        check_offer(offer);
        if (opens_dcc_request(text)) {
            is_reachable_offer(offer, false);
            is_reachable_offer(offer, true);
            check_name(proposed_file_name(offer));
        }
    }
    // The whole text as a name, too: the reader never hands on blanks or byte 1.
    offer.file_name = text;
    check_name(proposed_file_name(offer));
    return 0;
}
