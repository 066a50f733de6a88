#include "model/dcc_offer.h"

#include <vector>

#include "foundation/ci_string.h"
#include "foundation/lib/tokenizer.h"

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
    offer.address = read_unsigned32(words[3]);
    offer.port = static_cast<std::uint16_t>(read_unsigned32(words[4]) & 0xFFFF);
    offer.size = read_unsigned32(words[5]);
    return true;
}

std::uint32_t read_unsigned32(const std::string& word)
{
    std::size_t at = 0;
    while (at < word.size() && (word[at] == ' ' || (word[at] >= '\t' && word[at] <= '\r'))) ++at;
    bool negative = false;
    if (at < word.size() && (word[at] == '+' || word[at] == '-')) negative = word[at++] == '-';
    std::uint64_t value = 0;
    bool overflow = false;
    const std::size_t digits_start = at;
    for (; at < word.size() && word[at] >= '0' && word[at] <= '9'; ++at) {
        value = value * 10 + static_cast<std::uint64_t>(word[at] - '0');
        if (value > 0xFFFFFFFFu) {
            overflow = true;
            value = 0xFFFFFFFFu;
        }
    }
    if (at == digits_start) return 0;
    if (overflow) return 0xFFFFFFFFu;
    const auto result = static_cast<std::uint32_t>(value);
    return negative ? 0u - result : result;
}
