// The narrow decoder over any bytes, and UTF-16 text of any code units through
// the narrow form and back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/text_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::wstring decoded = utf8_to_utf16(std::string(reinterpret_cast<const char*>(data), size));
    for (const wchar_t unit : decoded)
        if (static_cast<std::uint32_t>(unit) > 0xFFFF) std::abort();
    if (utf8_to_utf16(utf16_to_utf8(decoded)) != decoded) std::abort();

    std::wstring units;
    for (std::size_t i = 0; i + 1 < size; i += 2) units += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    if (utf8_to_utf16(utf16_to_utf8(units)) != units) std::abort();
    return 0;
}
