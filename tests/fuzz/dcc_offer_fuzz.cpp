// Any text through the DCC offer reader, the peer checks and the proposed name:
// the name is never empty, holds no reserved character, is no device name, fits
// its length and is proposed unchanged a second time.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/text_conversion.h"
#include "foundation/windows_file_name.h"
#include "model/dcc_offer.h"

namespace {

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
    if (opens_dcc_request(text) && read_dcc_send(text, offer)) {
        is_reachable_offer(offer, false);
        is_reachable_offer(offer, true);
        check_name(proposed_file_name(offer));
    }
    // The whole text as a name, too: the reader never hands on blanks or byte 1.
    offer.file_name = text;
    check_name(proposed_file_name(offer));
    return 0;
}
