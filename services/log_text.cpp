#include "services/log_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

#include "foundation/ci_string.h"
#include "foundation/text_conversion.h"
#include "foundation/windows_file_name.h"
#include "irc/message_format.h"

namespace {

using ci_string_view = std::basic_string_view<char, ci_char_traits>;

std::string file_name_part(std::string_view text)
{
    std::string part(text);
    for (char& c : part)
        if (is_reserved_in_file_name(c)) c = ' ';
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

ci_string_view folded(std::string_view text)
{
    return {text.data(), text.size()};
}

// The words a network service takes a password after, as a user types them.
constexpr std::array<std::string_view, 6> password_commands = {"IDENTIFY", "REGISTER", "GHOST",
                                                              "RECOVER",  "RELEASE",  "SET PASSWORD"};

// A word of a typed line and where the text after it and its spaces begins.
struct typed_word {
    std::string_view text;
    std::size_t rest;
};

typed_word word_at(std::string_view line, std::size_t from)
{
    const std::size_t begin = std::min(line.find_first_not_of(' ', from), line.size());
    const std::size_t end = std::min(line.find(' ', begin), line.size());
    return {line.substr(begin, end - begin), std::min(line.find_first_not_of(' ', end), line.size())};
}

bool is_any_of(std::string_view word, std::initializer_list<std::string_view> names)
{
    return std::any_of(names.begin(), names.end(), [word](std::string_view name) { return folded(word) == folded(name); });
}

}  // namespace

std::string log_file_name(std::string_view conversation, std::string_view server_group)
{
    std::string name = file_name_part(conversation);
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    std::string group = file_name_part(server_group);
    if (name.size() + group.size() + 7 > longest_log_file_name) {
        const std::string tag = "~" + to_string(name_hash(conversation, server_group), 16, 8, '0');
        group = utf8_prefix(group, longest_group_part);
        name = std::string(utf8_prefix(name, longest_log_file_name - group.size() - 7 - tag.size())) + tag;
    }
    std::string file = name + " (" + group + ").txt";
    if (is_device_name(file)) file.insert(0, "_");
    // The bytes were judged above; the system takes their UTF-16 form, which is
    // what must stay one file of the log folder.
    if (!is_plain_file_name(file)) file = utf16_to_utf8(plain_file_name(utf8_to_utf16(file), L' ', L"_"));
    return file;
}

std::string hide_service_password(std::string_view recipient, std::string_view text)
{
    // "NickServ@services.example" names the same service.
    const std::string_view nick = recipient.substr(0, recipient.find('@'));
    if (!folded(nick).ends_with(folded("Serv"))) return std::string(text);
    for (const std::string_view command : password_commands) {
        if (text.size() <= command.size() || !folded(text).starts_with(folded(command)) || text[command.size()] != ' ')
            continue;
        if (text.find_first_not_of(' ', command.size()) == std::string_view::npos) break;
        return std::string(text.substr(0, command.size())) + " ********";
    }
    return std::string(text);
}

std::string hide_typed_service_password(std::string_view line)
{
    if (!line.starts_with('/')) return std::string(line);
    typed_word command = word_at(line, 1);
    if (is_any_of(command.text, {"RAW", "QUOTE"})) command = word_at(line, command.rest);
    // A command word of its own names the service ("/NickServ IDENTIFY pw").
    typed_word recipient = command;
    std::size_t text = command.rest;
    if (is_any_of(command.text, {"MSG", "QUERY", "PM", "PRIVMSG", "NOTICE"})) {
        recipient = word_at(line, command.rest);
        text = recipient.rest;
        if (!is_any_of(command.text, {"MSG", "QUERY", "PM"}) && text < line.size() && line[text] == ':') ++text;
    }
    return std::string(line.substr(0, text)) + hide_service_password(recipient.text, line.substr(text));
}

std::string log_date_line(std::time_t now)
{
    std::string date;
    if (!format_local_time(date_shape, static_cast<std::int64_t>(now), date)) return {};
    return "-- " + date + " --\r\n";
}
