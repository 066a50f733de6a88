#include "services/log_text.h"

#include <cstdint>

#include "foundation/text_conversion.h"
#include "foundation/visible_text.h"
#include "foundation/windows_file_name.h"
#include "irc/message_format.h"

namespace {

// Each character a file name may not hold, or that would make it read otherwise
// in a folder than it is written (a format character), becomes one space. The
// characters are those the system will take from the bytes (a byte of no
// sequence stands for itself, so a lone 0xAD is a soft hyphen), and the part
// never grows: how long it may be is judged on these bytes.
std::string file_name_part(std::string_view text)
{
    std::string part;
    part.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (static_cast<unsigned char>(c) < 0x80) {
            part += is_reserved_in_file_name(c) ? ' ' : c;
            ++at;
            continue;
        }
        const utf8_sequence sequence = read_utf8_sequence(text, at);
        if (is_format_character(sequence.code_point))
            part += ' ';
        else
            part.append(text.substr(at, sequence.length));
        at += sequence.length;
    }
    return part;
}

// The part of a shortened name the server group keeps, in bytes.
constexpr std::size_t longest_group_part = 40;

// FNV-1a over both names, ASCII letters folded to lower case.
std::uint32_t name_hash(std::string_view conversation, std::string_view server_group)
{
    std::uint32_t hash = 2166136261u;
    const auto add = [&hash](unsigned char byte) {
        hash ^= byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte;
        hash *= 16777619u;
    };
    for (const char c : conversation) add(static_cast<unsigned char>(c));
    add(0);
    for (const char c : server_group) add(static_cast<unsigned char>(c));
    return hash;
}

}  // namespace

std::string log_file_name(std::string_view conversation, std::string_view server_group)
{
    std::string name = file_name_part(conversation);
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    std::string group = file_name_part(server_group);
    std::string file = name + " (" + group + ").txt";
    // The "_" before a device name counts too.
    const auto too_long = [](const std::string& f) {
        return f.size() + (is_device_name(f) ? 1 : 0) > longest_log_file_name;
    };
    if (too_long(file)) {
        const std::string tag = "~" + to_string(name_hash(conversation, server_group), 16, 8, '0');
        group = utf8_prefix(group, longest_group_part);
        std::size_t room = longest_log_file_name - group.size() - 7 - tag.size();
        file = std::string(utf8_prefix(name, room)) + tag + " (" + group + ").txt";
        if (too_long(file)) file = std::string(utf8_prefix(name, --room)) + tag + " (" + group + ").txt";
    }
    if (is_device_name(file)) file.insert(0, "_");
    // The bytes were judged above; the system takes their UTF-16 form, which is
    // what must stay one file of the log folder.
    if (!is_plain_file_name(file)) file = utf16_to_utf8(plain_file_name(utf8_to_utf16(file), L' ', L"_"));
    return file;
}

std::string log_date_line(std::time_t now)
{
    std::string date;
    if (!format_local_time(date_shape, static_cast<std::int64_t>(now), date)) return {};
    return "-- " + date + " --\r\n";
}
