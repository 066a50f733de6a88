#include "model/dcc_offer.h"

#include <vector>

#include "foundation/ci_string.h"
#include "foundation/lib/tokenizer.h"
#include "foundation/text_conversion.h"
#include "foundation/visible_text.h"
#include "foundation/windows_file_name.h"

namespace {

// An extension longer than this is no extension: a long name is cut at its end.
constexpr std::size_t longest_kept_extension = 32;

bool is_high_surrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool is_low_surrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Control and format characters and unpaired surrogates become "_".
void replace_unsafe_characters(std::wstring& name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        if (is_high_surrogate(c) && i + 1 < name.size() && is_low_surrogate(name[i + 1])) {
            const char32_t pair = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                                  (static_cast<char32_t>(name[i + 1]) - 0xDC00);
            if (is_format_character(pair)) name.replace(i, 2, 1, L'_');
            else ++i;
            continue;
        }
        if (is_control_character(c) || is_format_character(c) || is_high_surrogate(c) || is_low_surrogate(c))
            name[i] = L'_';
    }
}

// Shortens the part before the extension, never between the halves of a surrogate pair.
void cut_to_length(std::wstring& name, std::size_t limit)
{
    if (name.size() <= limit) return;
    const std::size_t dot = name.rfind(L'.');
    const std::size_t extension =
        dot != std::wstring::npos && dot > 0 && name.size() - dot <= longest_kept_extension ? name.size() - dot : 0;
    std::size_t head = limit - extension;
    if (is_high_surrogate(name[head - 1])) --head;
    name.erase(head, name.size() - extension - head);
}

}  // namespace

bool opens_dcc_request(const std::string& text)
{
    return text.compare(0, 4, "\x01" "DCC") == 0;
}

bool read_dcc_send(const std::string& text, dcc_offer& offer)
{
    std::vector<std::string> words;
    tokenize(text, std::string("\x01 "), words, 0, true, false);
    if (words.size() < 6) return false;
    const auto upper = [](const std::string& word) {
        return ci_string(word.data(), word.size());
    };
    if (upper(words[0]) != "DCC" || upper(words[1]) != "SEND") return false;
    offer.file_name = words[2];
    offer.address = read_decimal_uint32(words[3]);
    offer.port = static_cast<std::uint16_t>(read_decimal_uint32(words[4]) & 0xFFFF);
    offer.size = read_decimal_uint32(words[5]);
    return true;
}

bool is_loopback_address(std::uint32_t address)
{
    return address >> 24 == 127;
}

bool is_reachable_offer(const dcc_offer& offer, bool server_on_loopback)
{
    if (offer.address == 0 || offer.port == 0) return false;
    if (offer.address >> 28 == 0xE || offer.address == 0xFFFFFFFF) return false;  // multicast, broadcast
    return !is_loopback_address(offer.address) || server_on_loopback;
}

std::wstring proposed_file_name(std::wstring_view offered)
{
    const std::size_t separator = offered.find_last_of(L"/\\");
    std::wstring name(separator == std::wstring_view::npos ? offered : offered.substr(separator + 1));
    replace_unsafe_characters(name);
    // A name cut short can end in a dot or a blank, and the "_" before a device name
    // can make it too long again; the next round settles both, since a name that
    // begins with "_" is no device.
    for (;;) {
        name = plain_file_name(std::move(name), L'_', L"download");
        if (name.size() <= longest_proposed_name) return name;
        cut_to_length(name, longest_proposed_name);
    }
}

std::string proposed_file_name(const dcc_offer& offer)
{
    return utf16_to_utf8(proposed_file_name(utf8_to_utf16(offer.file_name)));
}

std::string shown_file_name(const dcc_offer& offer)
{
    return visible_text(offer.file_name);
}

std::string shown_sender(const dcc_offer& offer)
{
    return visible_text(offer.sender.nick);
}
