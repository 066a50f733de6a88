// Log file names, hidden passwords and the date line.

#include "services/log_text.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

TEST(LogFileName, NamesFromTheNetworkStayPlainFileNames)
{
    const struct {
        std::string conversation, group, file;
    } cases[] = {
        {"#a/b", "x:y", "#a b (x y).txt"},
        {"bob", "G", "bob (G).txt"},
        {"bob|away", "G", "bob away (G).txt"},
        {"#why?", "G", "#why (G).txt"},
        {"dots...", "G", "dots (G).txt"},
        {"end. . ", "G", "end (G).txt"},
        {"..", "G", " (G).txt"},
        {"..\\..\\up", "G", ".. .. up (G).txt"},
        {"a:stream", "G", "a stream (G).txt"},
        {"<*\"x\">", "G", "   x (G).txt"},
        {std::string("tab\there\x01", 9) + std::string(1, '\0') + "z", "G", "tab here  z (G).txt"},
        {"#caf\xC3\xA9.", "N\xE9t.", "#caf\xC3\xA9 (N\xE9t.).txt"},
        {"nul.x", "G", "_nul.x (G).txt"},
        {"COM1 .x", "G", "_COM1 .x (G).txt"},
        {"lpt\xC2\xB9.x", "G", "_lpt\xC2\xB9.x (G).txt"},
        {"con", "G", "con (G).txt"},
        {"COM10.x", "G", "COM10.x (G).txt"},
        {"aux", "x.y", "aux (x.y).txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(log_file_name(c.conversation, c.group), c.file) << c.conversation;
}

TEST(ServicePassword, IsHiddenOnlyWhenSentToAServiceAfterItsWord)
{
    const struct {
        std::string recipient, text, logged;
    } cases[] = {
        {"NickServ", "IDENTIFY secret", "IDENTIFY ********"},
        {"nickserv", "identify account secret", "identify ********"},
        {"NickServ", "REGISTER pw me@example.org", "REGISTER ********"},
        {"NickServ", "GHOST Ann pw", "GHOST ********"},
        {"NickServ", "RECOVER Ann pw", "RECOVER ********"},
        {"NickServ", "RELEASE Ann pw", "RELEASE ********"},
        {"NickServ", "set password new", "set password ********"},
        {"NickServ@services.example", "IDENTIFY secret", "IDENTIFY ********"},
        {"ChanSERV", "identify #chan pw", "identify ********"},
        {"NickServ", "SET EMAIL me@example.org", "SET EMAIL me@example.org"},
        {"NickServ", "IDENTIFY", "IDENTIFY"},
        {"NickServ", "IDENTIFY   ", "IDENTIFY   "},
        {"NickServ", "IDENTIFYING secret", "IDENTIFYING secret"},
        {"NickServ", "help identify", "help identify"},
        {"Bob", "IDENTIFY secret", "IDENTIFY secret"},
        {"Servant", "IDENTIFY secret", "IDENTIFY secret"},
    };
    for (const auto& c : cases) EXPECT_EQ(hide_service_password(c.recipient, c.text), c.logged) << c.text;
}

TEST(ServicePassword, IsHiddenInATypedLineThatGivesItToAService)
{
    const struct {
        std::string typed, shown;
    } cases[] = {
        {"/msg NickServ IDENTIFY secret", "/msg NickServ IDENTIFY ********"},
        {"/MSG  nickserv  identify  account secret", "/MSG  nickserv  identify ********"},
        {"/query NickServ IDENTIFY secret", "/query NickServ IDENTIFY ********"},
        {"/pm NickServ@services.example REGISTER pw me@example.org",
         "/pm NickServ@services.example REGISTER ********"},
        {"/privmsg NickServ :IDENTIFY secret", "/privmsg NickServ :IDENTIFY ********"},
        {"/notice ChanServ identify #chan pw", "/notice ChanServ identify ********"},
        {"/quote PRIVMSG NickServ :IDENTIFY secret", "/quote PRIVMSG NickServ :IDENTIFY ********"},
        {"/raw NickServ GHOST Ann pw", "/raw NickServ GHOST ********"},
        {"/NickServ IDENTIFY secret", "/NickServ IDENTIFY ********"},
        {"/ns IDENTIFY secret", "/ns IDENTIFY secret"},
        {"/msg Bob IDENTIFY secret", "/msg Bob IDENTIFY secret"},
        {"/msg NickServ SET EMAIL me@example.org", "/msg NickServ SET EMAIL me@example.org"},
        {"/msg NickServ IDENTIFY", "/msg NickServ IDENTIFY"},
        {"/msg NickServ", "/msg NickServ"},
        {"/join #chan key", "/join #chan key"},
        {"IDENTIFY secret", "IDENTIFY secret"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(hide_typed_service_password(c.typed), c.shown) << c.typed;
}

TEST(LogDateLine, NamesDayAndMonthWithoutLeadingZeroes)
{
    // 2024-03-05 12:00:00 UTC: the 5th or the 6th wherever the test runs.
    const std::string line = log_date_line(1709640000);
    EXPECT_TRUE(std::regex_match(line, std::regex("-- \\S+ \\S+ [56] \\d\\d:\\d\\d:\\d\\d 2024 --\r\n"))) << line;
    EXPECT_EQ(log_date_line(-1), "");
}

}  // namespace
