// Names from the network as log file names, and log content converted piece
// by piece: a name, in the UTF-16 form the system takes, never holds what Windows
// forbids in a file name nor opens a device, and the pieces always come out as
// the whole would.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/text_conversion.h"
#include "foundation/windows_file_name.h"
#include "services/log_reencoder.h"
#include "services/log_text.h"

namespace {

void check_file_name(std::string_view conversation, std::string_view group)
{
    const std::string name = log_file_name(conversation, group);
    // Judged in the UTF-16 form that reaches the system: no separator, stream or
    // control character, not "..", no device; put after a folder, a file of that
    // very folder.
    const std::wstring wide = utf8_to_utf16(name);
    for (const wchar_t c : wide)
        if (c < 0x20 || std::wstring_view(L"/\\:<>*?\"|").find(c) != std::wstring_view::npos) std::abort();
    if (wide == L".." || is_device_name(wide) || !is_plain_file_path(L"C:\\logs\\" + wide)) std::abort();
    if (!name.ends_with(").txt")) std::abort();
    std::string shown_group(group);
    for (char& c : shown_group)
        if (is_reserved_in_file_name(c)) c = ' ';
    if (!name.ends_with(" (" + shown_group + ").txt")) {
        // Only a shortened name cuts its group, and its own part then ends in the hash.
        if (name.size() > longest_log_file_name) std::abort();
        return;
    }
    const std::size_t opening = name.size() - group.size() - 7;  // " (" + group + ").txt"
    if (opening > 0 && (name[opening - 1] == '.' || name[opening - 1] == ' ')) std::abort();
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
