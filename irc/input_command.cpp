/*
 * Maps a typed word to the number of one of the client's own commands. Several words may share a
 * number, as MSG, QUERY and PM do, so the lookup also returns the word for callers that must tell
 * them apart or send it on.
 */
#include "irc/input_command.h"

#include <map>

#include "foundation/ci_string.h"

std::string no_room_for_text = "Nothing was sent: the nickname and the window's name leave no room for text in a line.";

std::pair<input_command, std::string> input_command_lookup(const std::string& word)
{
    static const std::map<ci_string, input_command> table = {
        {"MSG", input_commands::msg},
        {"QUERY", input_commands::msg},
        {"PM", input_commands::msg},
        {"RAW", input_commands::raw},
        {"QUOTE", input_commands::raw},
        {"ME", input_commands::me},
        {"ACTION", input_commands::me},
        {"EMOTE", input_commands::me},
        {"IGNORE", input_commands::ignore},
        {"UNIGNORE", input_commands::unignore},
        {"VERSION", input_commands::version},
        {"CLIENTINFO", input_commands::clientinfo},
        {"TIME", input_commands::time},
        {"FINGER", input_commands::finger},
        {"SOURCE", input_commands::source},
        {"USERINFO", input_commands::userinfo},
        {"SERVER", input_commands::server},
        {"CTCP", input_commands::ctcp},
        {"SHOWPINGS", input_commands::showpings},
        {"HIDEPINGS", input_commands::hidepings},
        {"ECHO", input_commands::echo},
        {"XYZZY", input_commands::xyzzy},
    };
    // The key type ci_string makes the search ignore letter case.
    const auto found = table.find(ci_string(word.data(), word.size()));
    if (found == table.end()) return {input_commands::none, {}};
    // The table's spelling is returned, not the typed one: "version" gives VERSION, which the
    // interpreter puts into a CTCP request.
    return {found->second, std::string(found->first.data(), found->first.size())};
}
