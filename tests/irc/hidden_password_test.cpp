// Passwords hidden from every line that is shown: typed, from a script, or sent.

#include "irc/hidden_password.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irc/irc_message.h"
#include "support/password_lines.h"

namespace {

TEST(HiddenPassword, EveryFormThatGivesOneIsHiddenAndNoOtherLine)
{
    for (const auto& line : test_support::password_lines()) EXPECT_EQ(hide_password(line.typed), line.shown);
    // Each of these stops before a password, so the text must come back unchanged, down to the
    // three spaces after the last NickServ.
    for (const std::string line : {"/", "", "/quote", "/msg", "/msg NickServ", "/msg NickServ   "})
        EXPECT_EQ(hide_password(line), line);
}

// Leaves the words of a raw line as parameters, so a password can sit in params; a part begun with
// a colon may land in text instead, as with NICKSERV :IDENTIFY secret.
irc_message typed(const std::string& line)
{
    irc_message message(1, message_origin::local);
    message.parse(line);
    message.parse_parameters(line, false, false);
    return message;
}

// Skips parsing, so the whole command stays one string in text and params holds just the receiver.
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
    // The expected fields show how much is covered: IDENTIFY account secret loses the account too
    // and ends as one mask, while GHOST Ann secret keeps Ann.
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
        {typed("NS SASET Ann PASSWORD secret"), {"SASET", "Ann", "PASSWORD", "********"}, ""},
        {text_to("NickServ", "GHOST Ann secret"), {"NickServ"}, "GHOST Ann ********"},
        {text_to("NS", "IDENTIFY account secret"), {"NS"}, "IDENTIFY ********"},
        {text_to("ChanServ", "SET #chan PASSWORD secret"), {"ChanServ"}, "SET #chan PASSWORD ********"},
        {typed("PRIVMSG CS SET #chan PASSWORD secret"), {"CS", "SET", "#chan", "PASSWORD", "********"}, ""},
    };
    for (const auto& c : cases) {
        // hide_password changes the message in place, so it gets a copy.
        irc_message message = c.message;
        EXPECT_TRUE(gives_password(message)) << c.message.serialize();
        EXPECT_TRUE(hide_password(message));
        EXPECT_EQ(message.params, c.params) << c.message.serialize();
        EXPECT_EQ(message.text, c.text) << c.message.serialize();
    }

    // A password word is not enough by itself. The receiver counts, so IDENTIFY to #chan or Bob
    // stays, and so does the shape: NS gets a mask for IDENTIFY account secret but not for a plain
    // sentence.
    for (irc_message kept : {text_to("#chan", "IDENTIFY secret"), text_to("Bob", "IDENTIFY secret"),
                             text_to("NickServ", "INFO Ann"), text_to("MS", "release the build tonight"),
                             text_to("X", "login issues again"), text_to("NS", "identify yourself before you ask"),
                             typed("JOIN #chan key")}) {
        const std::string line = kept.serialize();
        EXPECT_FALSE(gives_password(kept)) << line;
        EXPECT_FALSE(hide_password(kept)) << line;
        EXPECT_EQ(kept.serialize(), line);
    }
}

}  // namespace
