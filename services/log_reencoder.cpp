/*
 * Both directions share one buffer: convert adds its piece to pending_, convert_settled converts
 * and erases the settled front, and finish, called last, empties it.
 */
#include "services/log_reencoder.h"

#include <cstdint>

#include "foundation/text_conversion.h"

std::string utf16le_bytes(const std::wstring& text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const wchar_t unit : text) {
        const auto value = static_cast<std::uint32_t>(unit);
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>((value >> 8) & 0xFF);
    }
    return bytes;
}

std::wstring from_utf16le_bytes(std::string_view bytes)
{
    std::wstring text;
    text.reserve(bytes.size() / 2);
    // Testing i + 1 avoids the wrap of size() - 1 on empty input; bytes 41 00 give 0x0041.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8));
    return text;
}

std::string log_reencoder::convert(std::string_view piece)
{
    pending_.append(piece);
    return convert_settled(false);
}

std::string log_reencoder::finish()
{
    return convert_settled(true);
}

std::string log_reencoder::convert_settled(bool last)
{
    std::string out;
    std::size_t used = 0;
    if (to_utf16_) {
        // At the end a cut sequence is converted as it stands, since nothing can complete it.
        used = last ? pending_.size() : utf8_settled_length(pending_);
        out = utf16le_bytes(utf8_to_utf16(pending_.substr(0, used)));
    } else {
        std::wstring units = from_utf16le_bytes(pending_);
        const std::size_t settled = last ? units.size() : utf16_settled_length(units);
        units.resize(settled);
        out = utf16_to_utf8(units);
        // With 5 bytes pending and both units settled, 4 are erased and the fifth waits for its
        // other half; the last call erases all 5.
        used = last ? pending_.size() : settled * 2;
    }
    pending_.erase(0, used);
    return out;
}
