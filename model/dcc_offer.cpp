#include "model/dcc_offer.h"

#include <vector>

#include "foundation/ci_string.h"
#include "foundation/lib/tokenizer.h"
#include "foundation/text_conversion.h"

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
