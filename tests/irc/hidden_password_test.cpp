// Passwords hidden from every line that is shown: typed, from a script, or sent.

#include "irc/hidden_password.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irc/irc_message.h"

namespace {

TEST(HiddenPassword, EveryFormThatGivesOneIsHiddenAndNoOtherLine)
{
    const struct {
        std::string line, shown;
    } cases[] = {
        // To a service, by message.
        {"/msg NickServ IDENTIFY secret", "/msg NickServ IDENTIFY ********"},
        {"/MSG  nickserv  identify  account secret", "/MSG  nickserv  identify ********"},
        {"/msg NickServ :IDENTIFY secret", "/msg NickServ :IDENTIFY ********"},
        {"/query NickServ IDENTIFY secret", "/query NickServ IDENTIFY ********"},
        {"/pm NickServ@services.example REGISTER pw me@example.org", "/pm NickServ@services.example REGISTER ********"},
        {"/privmsg NickServ :IDENTIFY secret", "/privmsg NickServ :IDENTIFY ********"},
        {"/privmsg NickServ IDENTIFY secret", "/privmsg NickServ IDENTIFY ********"},
        {"/notice ChanServ identify #chan pw", "/notice ChanServ identify ********"},
        {"/msg NS IDENTIFY secret", "/msg NS IDENTIFY ********"},
        {"/msg OperServ LOGIN secret", "/msg OperServ LOGIN ********"},
        {"msg NickServ IDENTIFY secret", "msg NickServ IDENTIFY ********"},
        // To a service, by its own command.
        {"/NickServ IDENTIFY secret", "/NickServ IDENTIFY ********"},
        {"/ns IDENTIFY secret", "/ns IDENTIFY ********"},
        {"/cs identify #chan pw", "/cs identify ********"},
        {"/os LOGIN secret", "/os LOGIN ********"},
        {"/hs REGISTER pw", "/hs REGISTER ********"},
        {"/ms RELEASE Ann pw", "/ms RELEASE ********"},
        {"/bs GHOST Ann pw", "/bs GHOST ********"},
        {"/ns SET PASSWORD new", "/ns SET PASSWORD ********"},
        {"/ns set   password new", "/ns set   password ********"},
        {"/ns RECOVER Ann pw", "/ns RECOVER ********"},
        {"/ns :IDENTIFY secret", "/ns :IDENTIFY ********"},
        // Raw protocol lines.
        {"/quote PRIVMSG NickServ :IDENTIFY secret", "/quote PRIVMSG NickServ :IDENTIFY ********"},
        {"/quote NS IDENTIFY secret", "/quote NS IDENTIFY ********"},
        {"/quote NICKSERV :IDENTIFY secret", "/quote NICKSERV :IDENTIFY ********"},
        {"/raw NickServ GHOST Ann pw", "/raw NickServ GHOST ********"},
        {"PRIVMSG NickServ :IDENTIFY secret", "PRIVMSG NickServ :IDENTIFY ********"},
        // To the server.
        {"/quote PASS secret", "/quote PASS ********"},
        {"/quote PASS :secret word", "/quote PASS ********"},
        {"/pass secret", "/pass ********"},
        {"PASS secret", "PASS ********"},
        {"/oper admin secret", "/oper admin ********"},
        {"/quote OPER admin :secret", "/quote OPER admin ********"},
        // Lines that give no password stay as they are.
        {"/msg NickServ SET EMAIL me@example.org", "/msg NickServ SET EMAIL me@example.org"},
        {"/ns SET PASS", "/ns SET PASS"},
        {"/msg NickServ IDENTIFY", "/msg NickServ IDENTIFY"},
        {"/msg NickServ IDENTIFY   ", "/msg NickServ IDENTIFY   "},
        {"/msg NickServ IDENTIFYING secret", "/msg NickServ IDENTIFYING secret"},
        {"/msg NickServ help identify", "/msg NickServ help identify"},
        {"/msg NickServ", "/msg NickServ"},
        {"/msg Bob IDENTIFY secret", "/msg Bob IDENTIFY secret"},
        {"/msg Servant IDENTIFY secret", "/msg Servant IDENTIFY secret"},
        {"/msg NSA IDENTIFY secret", "/msg NSA IDENTIFY secret"},
        {"/oper admin", "/oper admin"},
        {"/pass", "/pass"},
        {"/quote PASS :", "/quote PASS :"},
        {"/join #chan key", "/join #chan key"},
        {"/quote", "/quote"},
        {"IDENTIFY secret", "IDENTIFY secret"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(hide_password(c.line), c.shown) << c.line;
}

irc_message typed(const std::string& line)
{
    irc_message message(1, message_origin::local);
    message.parse(line);
    message.parse_parameters(line, false, false);
    return message;
}

irc_message text_to(const std::string& to, const std::string& text)
{
    irc_message message(1, message_origin::local);
    message.kind = message_kinds::privmsg;
    message.params = {to};
    message.text = text;
    return message;
}

TEST(HiddenPassword, AMessageLosesItsPasswordFromTheFieldThatHeldIt)
{
    const struct {
        irc_message message;
        std::vector<std::string> params;
        std::string text;
    } cases[] = {
        {text_to("NickServ", "IDENTIFY account secret"), {"NickServ"}, "IDENTIFY ********"},
        {text_to("NickServ", ":IDENTIFY secret"), {"NickServ"}, ":IDENTIFY ********"},
        {typed("NS IDENTIFY secret"), {"IDENTIFY", "********"}, ""},
        {typed("NICKSERV :IDENTIFY secret"), {}, "IDENTIFY ********"},
        {typed("PASS secret"), {"********"}, ""},
        {typed("PASS :secret"), {"********"}, ""},
        {typed("OPER admin secret"), {"admin", "********"}, ""},
        {typed("PRIVMSG NickServ IDENTIFY secret"), {"NickServ", "IDENTIFY", "********"}, ""},
    };
    for (const auto& c : cases) {
        irc_message message = c.message;
        EXPECT_TRUE(gives_password(message)) << c.message.serialize();
        EXPECT_TRUE(hide_password(message));
        EXPECT_EQ(message.params, c.params) << c.message.serialize();
        EXPECT_EQ(message.text, c.text) << c.message.serialize();
    }

    for (irc_message kept : {text_to("#chan", "IDENTIFY secret"), text_to("Bob", "IDENTIFY secret"),
                             text_to("NickServ", "INFO Ann"), typed("JOIN #chan key")}) {
        const std::string line = kept.serialize();
        EXPECT_FALSE(gives_password(kept)) << line;
        EXPECT_FALSE(hide_password(kept)) << line;
        EXPECT_EQ(kept.serialize(), line);
    }
}

}  // namespace
