// Access keys: within one dialog, and within one level of one menu, no two
// items underline the same letter, or the key would reach only the first of
// them. Read from the resource scripts the program and its language library
// are built from, and from every script they include.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The items that share access keys: a dialog, or one level of a menu.
struct key_group {
    std::string where;
    std::vector<std::string> texts;
};

// The letter after the first lone "&" ("&&" shows an ampersand), lower case;
// 0 for a text without one.
char access_key(std::string_view text)
{
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != '&') continue;
        if (text[at + 1] == '&') {
            ++at;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[at + 1])));
    }
    return 0;
}

// The first quoted string of a statement ("" inside it is one quote); empty
// when it has none.
std::string first_string(std::string_view statement)
{
    const std::size_t open = statement.find('"');
    if (open == std::string_view::npos) return {};
    std::string text;
    for (std::size_t at = open + 1; at < statement.size(); ++at) {
        if (statement[at] != '"') {
            text += statement[at];
            continue;
        }
        if (at + 1 < statement.size() && statement[at + 1] == '"') {
            text += '"';
            ++at;
            continue;
        }
        break;
    }
    return text;
}

std::vector<std::string> words_of(std::string_view line)
{
    std::istringstream in{std::string(line)};
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

template <class Names>
bool is_any_of(const std::string& word, const Names& names)
{
    for (const std::string_view name : names)
        if (word == name) return true;
    return false;
}

bool is_any_of(const std::string& word, std::initializer_list<std::string_view> names)
{
    return is_any_of<std::initializer_list<std::string_view>>(word, names);
}

// The statements of a script, a statement being a line and the lines that
// continue it (after a line ending in "," or "|"), without comments.
std::vector<std::string> statements_of(std::istream& script)
{
    std::vector<std::string> statements;
    bool continued = false;
    for (std::string line; std::getline(script, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
        line = line.substr(first);
        if (continued)
            statements.back() += " " + line;
        else
            statements.push_back(line);
        const std::size_t last = line.find_last_not_of(" \t");
        continued = line[last] == ',' || line[last] == '|';
    }
    return statements;
}

constexpr std::string_view text_controls[] = {
    "LTEXT",    "RTEXT",       "CTEXT",        "PUSHBUTTON", "DEFPUSHBUTTON", "PUSHBOX", "CHECKBOX",
    "AUTOCHECKBOX", "RADIOBUTTON", "AUTORADIOBUTTON", "STATE3",     "AUTO3STATE",    "GROUPBOX", "CONTROL"};

constexpr std::string_view header_statements[] = {
    "STYLE", "EXSTYLE", "CAPTION", "FONT", "CLASS", "MENU", "LANGUAGE", "CHARACTERISTICS", "VERSION",
    "FILEVERSION", "PRODUCTVERSION", "FILEFLAGSMASK", "FILEFLAGS", "FILEOS", "FILETYPE", "FILESUBTYPE"};

// The dialogs and menu levels of a script; the scripts it includes go to `includes`.
std::vector<key_group> key_groups(std::istream& script, const std::string& name, std::vector<std::string>& includes)
{
    std::vector<key_group> groups;
    enum class kind { other, dialog, menu } current = kind::other;
    std::string resource;
    int depth = 0;
    std::vector<std::size_t> menu_levels;  // indexes into groups
    for (const std::string& statement : statements_of(script)) {
        const std::vector<std::string> words = words_of(statement);
        if (words[0] == "#include") {
            const std::string included = first_string(statement);
            if (included.ends_with(".rc")) includes.push_back(included);
            continue;
        }
        if (words[0].starts_with('#')) continue;
        if (words[0] == "BEGIN" || words[0] == "{") {
            ++depth;
            if (current == kind::menu) {
                menu_levels.push_back(groups.size());
                groups.push_back({name + " " + resource, {}});
            } else if (current == kind::dialog && depth == 1) {
                groups.push_back({name + " " + resource, {}});
            }
            continue;
        }
        if (words[0] == "END" || words[0] == "}") {
            --depth;
            if (current == kind::menu && !menu_levels.empty()) menu_levels.pop_back();
            if (depth == 0) current = kind::other;
            continue;
        }
        if (depth == 0) {
            // A resource's statements before its BEGIN belong to it; any other line begins a resource.
            if (is_any_of(words[0], header_statements)) continue;
            resource = words[0];
            current = words.size() < 2                                 ? kind::other
                      : is_any_of(words[1], {"DIALOG", "DIALOGEX"}) ? kind::dialog
                      : is_any_of(words[1], {"MENU", "MENUEX"})     ? kind::menu
                                                                     : kind::other;
            continue;
        }
        if (current == kind::dialog && depth == 1 && is_any_of(words[0], text_controls)) {
            // A static that shows "&" as it stands gives no key.
            if (statement.find("SS_NOPREFIX") == std::string::npos) groups.back().texts.push_back(first_string(statement));
        } else if (current == kind::menu && !menu_levels.empty() && is_any_of(words[0], {"MENUITEM", "POPUP"})) {
            groups[menu_levels.back()].texts.push_back(first_string(statement));
        }
    }
    return groups;
}

// "where: 'k' in A, B" for every key two texts of a group share.
std::vector<std::string> duplicate_keys(const std::vector<key_group>& groups)
{
    std::vector<std::string> found;
    for (const key_group& group : groups) {
        std::map<char, std::vector<std::string>> by_key;
        for (const std::string& text : group.texts)
            if (const char key = access_key(text)) by_key[key].push_back(text);
        for (const auto& [key, texts] : by_key) {
            if (texts.size() < 2) continue;
            std::string line = group.where + ": '" + std::string(1, key) + "' in";
            for (const std::string& text : texts) line += " \"" + text + "\"";
            found.push_back(line);
        }
    }
    return found;
}

std::vector<std::string> duplicate_keys(const std::string& script)
{
    std::istringstream in(script);
    std::vector<std::string> includes;
    return duplicate_keys(key_groups(in, "script", includes));
}

TEST(AccessKeys, TheCheckFindsAKeyTwiceInADialogOrAMenuLevelAndNowhereElse)
{
    const std::string script = R"(#include "res/app_ids.h"
// A comment "&A" and "&A".
IDD_ONE DIALOGEX 0, 0, 100, 100
STYLE DS_SETFONT | WS_POPUP
CAPTION "&Caption"
BEGIN
    LTEXT "&Name:", -1, 7, 7, 50, 8
    EDITTEXT 1, 7, 20, 50, 14
    CONTROL "&Nick", 2, "Button", BS_AUTOCHECKBOX |
            WS_TABSTOP, 7, 40, 50, 10
    LTEXT "Tom && &Jerry", -1, 7, 60, 50, 8
    LTEXT "&Just shown", -1, 7, 70, 50, 8, SS_NOPREFIX
    PUSHBUTTON "&Jump", 3, 7, 80, 50, 14
END

IDD_TWO DIALOGEX 0, 0, 100, 100
BEGIN
    PUSHBUTTON "&Name", 4, 7, 80, 50, 14
END

STRINGTABLE
BEGIN
    1 "&Same"
    2 "&Same"
END

IDR_MENU MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open", 10
        POPUP "&Recent"
        BEGIN
            MENUITEM "&Open", 11
        END
        MENUITEM SEPARATOR
        MENUITEM "&Quit\tAlt+F4", 12
        MENUITEM "Re&quest", 13
    END
    POPUP "&Edit"
    BEGIN
        MENUITEM "&Open", 14
    END
END
)";
    EXPECT_EQ(duplicate_keys(script), (std::vector<std::string>{
                                          R"(script IDD_ONE: 'j' in "Tom && &Jerry" "&Jump")",
                                          R"(script IDD_ONE: 'n' in "&Name:" "&Nick")",
                                          R"(script IDR_MENU: 'q' in "&Quit\tAlt+F4" "Re&quest")",
                                      }));
}

TEST(AccessKeys, EveryDialogAndMenuLevelTheProgramShipsHasItsOwnKeys)
{
    const std::string root = QM_SOURCE_ROOT "/";
    std::vector<std::string> pending = {"res/quillmere.rc", "res/lang_en_us.rc"};
    std::set<std::string> read;
    std::vector<key_group> groups;
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        if (!read.insert(name).second) continue;
        std::ifstream script(root + name, std::ios::binary);
        ASSERT_TRUE(script) << name;
        std::vector<std::string> includes;
        for (key_group& group : key_groups(script, name, includes)) groups.push_back(std::move(group));
        pending.insert(pending.end(), includes.begin(), includes.end());
    }
    // The scripts were read: the About box and the chat windows' menus are in them.
    const auto has = [&](const std::string& where) {
        for (const key_group& group : groups)
            if (group.where == where && !group.texts.empty()) return true;
        return false;
    };
    EXPECT_TRUE(has("res/app.rc IDD_ABOUT"));
    EXPECT_TRUE(has("res/app.rc IDR_CONTEXT_MENUS"));
    EXPECT_TRUE(has("res/dialogs.rc IDD_NICK_IN_USE"));

    for (const std::string& duplicate : duplicate_keys(groups)) ADD_FAILURE() << duplicate;
}

}  // namespace
