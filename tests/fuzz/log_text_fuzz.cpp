// Names from the network as log file names, and log content converted piece
// by piece: a name, in the UTF-16 form the system takes, never holds what Windows
// forbids in a file name nor a format character, nor opens a device, and is
// never longer than longest_log_file_name; and the pieces always come out as
// the whole would.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/text_conversion.h"
#include "foundation/visible_text.h"
#include "foundation/windows_file_name.h"
#include "services/log_reencoder.h"
#include "services/log_text.h"

namespace {

// The characters of the UTF-16 form, a surrogate pair as one.
template <typename Each>
void for_each_character(std::wstring_view text, Each each)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        each(c);
    }
}

// The group as the name must show it, worked out on the UTF-16 form: what a
// file name may not hold, or a format character, is a space.
std::wstring shown_in_file_name(std::string_view text)
{
    std::wstring shown;
    for_each_character(utf8_to_utf16(std::string(text)), [&shown](char32_t c) {
        if (is_format_character(c) || (c < 0x80 && is_reserved_in_file_name(static_cast<char>(c))))
            shown += L' ';
        else if (c <= 0xFFFF)
            shown += static_cast<wchar_t>(c);
        else
            shown += {static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)),
                      static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
    });
    return shown;
}

void check_file_name(std::string_view conversation, std::string_view group)
{
    const std::string name = log_file_name(conversation, group);
    if (name.size() > longest_log_file_name) std::abort();
    // Judged in the UTF-16 form that reaches the system: no separator, stream,
    // control or format character, not "..", no device; put after a folder, a
    // file of that very folder.
    const std::wstring wide = utf8_to_utf16(name);
    for (const wchar_t c : wide)
        if (c < 0x20 || std::wstring_view(L"/\\:<>*?\"|").find(c) != std::wstring_view::npos) std::abort();
    for_each_character(wide, [](char32_t c) {
        if (is_format_character(c)) std::abort();
    });
    if (wide == L".." || is_device_name(wide) || !is_plain_file_path(L"C:\\logs\\" + wide)) std::abort();
    if (!name.ends_with(").txt")) std::abort();
    // Only a shortened name cuts its group; else the group is whole, and the
    // conversation's part before it ends in no dot or blank.
    const std::wstring ending = L" (" + shown_in_file_name(group) + L").txt";
    if (!wide.ends_with(ending)) return;
    const std::size_t opening = wide.size() - ending.size();
    if (opening > 0 && (wide[opening - 1] == L'.' || wide[opening - 1] == L' ')) std::abort();
}

void check_pieces(bool to_utf16, std::string_view input, std::size_t step)
{
    log_reencoder reencoder(to_utf16);
    std::string pieces;
    for (std::size_t at = 0; at < input.size(); at += step) pieces += reencoder.convert(input.substr(at, step));
    pieces += reencoder.finish();
    const std::string whole = to_utf16 ? utf16le_bytes(utf8_to_utf16(std::string(input)))
                                       : utf16_to_utf8(from_utf16le_bytes(input));
    if (pieces != whole) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t step = 1 + data[0] % 16;
    check_file_name(input.substr(0, input.size() / 2), input.substr(input.size() / 2));
    check_pieces(true, input, step);
    check_pieces(false, input, step);
    return 0;
}
