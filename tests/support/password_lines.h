/*
 * Supplies one shared table of input lines with the text expected on screen, for tests of code
 * that hides passwords. A row gives the line as typed, its expected label, and the conversation
 * and text expected in a window, if there is one. Rows with something to hide end in a fixed mask
 * of eight asterisks, and the others come back unchanged. Harmless near misses sit beside the real
 * secrets, so a rule that hides too much fails just as one that hides too little.
 */
#pragma once
// Lines a user types (or a connection script runs in the server window), each
// as every place that shows it must show it: a password to a service, to the
// server or for operator rights hidden, and every other line, chat with a
// person whose nick looks like a service's included, kept word for word.

#include <string>
#include <vector>

namespace test_support {

// Rows are filled by position and every field is a string, so two swapped values still compile;
// keep to the order typed, shown, to, window. The last two go together: both are empty or both are
// set. Where window is set, it is the tail of shown, so a change to the mask has to be made in
// both.
struct password_line {
    // Letter case and spacing are part of the test and must not be tidied: "/MSG  nickserv
    // identify  account secret" covers doubled spaces and odd case in one row. Some commands come
    // without a slash, as in "msg NickServ IDENTIFY secret".
    std::string typed;
    // The mask replaces everything from the first hidden argument to the end of the line, and its
    // length tells nothing: "pw" and "account secret" both become eight asterisks. Text before it
    // stays as typed, so "/ns set   password new" keeps its three spaces, but the gap right before
    // the mask is one space even where two were typed. With nothing to hide, shown equals typed.
    std::string shown;   // the line as a label shows it
    std::string to;      // the conversation whose window shows it; empty: none does
    // A leading colon depends on the command: "/msg NickServ :IDENTIFY secret" keeps it in the
    // window, while "/privmsg" and raw PRIVMSG lines lose it, since there it only introduces the
    // last parameter of the protocol line.
    std::string window;  // the text that window shows of it
};

// Being an inline function with a static local, it gives all source files that include it the same
// vector, built on the first call. The reference may be kept for the rest of the test run; a test
// that wants to alter rows must copy them.
inline const std::vector<password_line>& password_lines()
{
    // Short names that people use too are hidden only when the words fit a command. "/msg ns
    // identify account secret" has two words after identify and is hidden; "/msg ns identify
    // yourself before you ask" has four and is kept. Likewise "/msg OS LOGIN secret" is hidden and
    // "/msg OS login later today" is not. An ending in "serv" is not enough: Reserv and conserv
    // count as people. The secret must also be there: "GHOST Ann secret" loses its last word,
    // "GHOST Ann" loses nothing. A new hidden form is best added with its harmless neighbour.
    static const std::vector<password_line> lines = {
        // To a service by message, in every form the networks take.
        {"/msg NickServ IDENTIFY secret", "/msg NickServ IDENTIFY ********", "NickServ", "IDENTIFY ********"},
        {"/MSG  nickserv  identify  account secret", "/MSG  nickserv  identify ********", "nickserv",
         "identify ********"},
        {"/msg NickServ :IDENTIFY secret", "/msg NickServ :IDENTIFY ********", "NickServ", ":IDENTIFY ********"},
        {"/query NickServ ID secret", "/query NickServ ID ********", "NickServ", "ID ********"},
        {"/pm NickServ@services.example REGISTER pw me@example.org",
         "/pm NickServ@services.example REGISTER ********", "NickServ@services.example", "REGISTER ********"},
        {"/privmsg NickServ :IDENTIFY secret", "/privmsg NickServ :IDENTIFY ********", "NickServ",
         "IDENTIFY ********"},
        {"msg NickServ IDENTIFY secret", "msg NickServ IDENTIFY ********", "NickServ", "IDENTIFY ********"},
        {"/notice ChanServ identify #chan pw", "/notice ChanServ identify ********", "", ""},
        {"/msg NickServ SET PASS pw23", "/msg NickServ SET PASS ********", "NickServ", "SET PASS ********"},
        {"/msg NickServ set password new", "/msg NickServ set password ********", "NickServ", "set password ********"},
        {"/msg NickServ GROUP Ann secret", "/msg NickServ GROUP Ann ********", "NickServ", "GROUP Ann ********"},
        {"/msg NickServ REGAIN Ann secret", "/msg NickServ REGAIN Ann ********", "NickServ", "REGAIN Ann ********"},
        {"/msg NickServ SETPASS Ann key secret", "/msg NickServ SETPASS Ann ********", "NickServ",
         "SETPASS Ann ********"},
        {"/msg NickServ DROP Ann secret", "/msg NickServ DROP Ann ********", "NickServ", "DROP Ann ********"},
        {"/msg NickServ SASET Ann PASSWORD secret", "/msg NickServ SASET Ann PASSWORD ********", "NickServ",
         "SASET Ann PASSWORD ********"},
        {"/msg NickServ SASET PASSWORD Ann secret", "/msg NickServ SASET PASSWORD Ann ********", "NickServ",
         "SASET PASSWORD Ann ********"},
        {"/msg ChanServ SET #chan PASSWORD secret", "/msg ChanServ SET #chan PASSWORD ********", "ChanServ",
         "SET #chan PASSWORD ********"},
        {"/msg OperServ LOGIN secret", "/msg OperServ LOGIN ********", "OperServ", "LOGIN ********"},
        {"/msg MemoServ RELEASE Ann secret", "/msg MemoServ RELEASE Ann ********", "MemoServ",
         "RELEASE Ann ********"},
        {"/msg Q@CServe.quakenet.org AUTH user secret", "/msg Q@CServe.quakenet.org AUTH ********",
         "Q@CServe.quakenet.org", "AUTH ********"},
        {"/msg q@cserve.QuakeNet.org auth user secret", "/msg q@cserve.QuakeNet.org auth ********",
         "q@cserve.QuakeNet.org", "auth ********"},
        {"/msg X@channels.undernet.org LOGIN user secret", "/msg X@channels.undernet.org LOGIN ********",
         "X@channels.undernet.org", "LOGIN ********"},
        // To a service by the short name that people take too, in a form of that service.
        {"/msg NS IDENTIFY secret", "/msg NS IDENTIFY ********", "NS", "IDENTIFY ********"},
        {"/msg ns identify account secret", "/msg ns identify ********", "ns", "identify ********"},
        {"/msg NS :GHOST Ann secret", "/msg NS :GHOST Ann ********", "NS", ":GHOST Ann ********"},
        {"/msg NS SASET PASSWORD Ann secret", "/msg NS SASET PASSWORD Ann ********", "NS",
         "SASET PASSWORD Ann ********"},
        {"/msg CS SET #chan PASSWORD secret", "/msg CS SET #chan PASSWORD ********", "CS",
         "SET #chan PASSWORD ********"},
        {"/msg CS IDENTIFY #chan secret", "/msg CS IDENTIFY ********", "CS", "IDENTIFY ********"},
        {"/msg OS LOGIN secret", "/msg OS LOGIN ********", "OS", "LOGIN ********"},
        // To a service by the command that reaches it.
        {"/ns IDENTIFY secret", "/ns IDENTIFY ********", "", ""},
        {"/cs identify #chan pw", "/cs identify ********", "", ""},
        {"/os LOGIN secret", "/os LOGIN ********", "", ""},
        {"/hs REGISTER pw", "/hs REGISTER ********", "", ""},
        {"/ms RELEASE Ann pw", "/ms RELEASE Ann ********", "", ""},
        {"/bs GHOST Ann pw", "/bs GHOST Ann ********", "", ""},
        {"/ns set   password new", "/ns set   password ********", "", ""},
        {"/ns :IDENTIFY secret", "/ns :IDENTIFY ********", "", ""},
        {"/NickServ IDENTIFY secret", "/NickServ IDENTIFY ********", "", ""},
        // Raw protocol lines.
        {"/quote PRIVMSG NickServ :IDENTIFY secret", "/quote PRIVMSG NickServ :IDENTIFY ********", "NickServ",
         "IDENTIFY ********"},
        {"/quote NS IDENTIFY secret", "/quote NS IDENTIFY ********", "", ""},
        {"/quote NICKSERV :IDENTIFY secret", "/quote NICKSERV :IDENTIFY ********", "", ""},
        {"/raw NickServ GHOST Ann pw", "/raw NickServ GHOST Ann ********", "", ""},
        {"/quote PRIVMSG NS :IDENTIFY secret", "/quote PRIVMSG NS :IDENTIFY ********", "NS", "IDENTIFY ********"},
        {"/raw CS SET #chan PASSWORD pw", "/raw CS SET #chan PASSWORD ********", "", ""},
        {"PRIVMSG NickServ :IDENTIFY secret", "PRIVMSG NickServ :IDENTIFY ********", "NickServ",
         "IDENTIFY ********"},
        // To the server.
        {"/quote PASS secret", "/quote PASS ********", "", ""},
        {"/quote PASS :secret word", "/quote PASS ********", "", ""},
        {"/pass secret", "/pass ********", "", ""},
        {"/oper admin secret", "/oper admin ********", "", ""},
        {"/quote OPER admin :secret", "/quote OPER admin ********", "", ""},

        // A person is no service, whatever the nick.
        {"/msg MS release the new build tonight", "/msg MS release the new build tonight", "MS",
         "release the new build tonight"},
        {"/msg ns identify yourself before you ask", "/msg ns identify yourself before you ask", "ns",
         "identify yourself before you ask"},
        {"/msg Cs register for the course", "/msg Cs register for the course", "Cs", "register for the course"},
        {"/msg CS set the table", "/msg CS set the table", "CS", "set the table"},
        {"/msg OS login later today", "/msg OS login later today", "OS", "login later today"},
        {"/msg MS IDENTIFY yourself", "/msg MS IDENTIFY yourself", "MS", "IDENTIFY yourself"},
        {"/msg X login issues again", "/msg X login issues again", "X", "login issues again"},
        {"/msg BS login is broken again", "/msg BS login is broken again", "BS", "login is broken again"},
        {"/msg Reserv GHOST stories tonight", "/msg Reserv GHOST stories tonight", "Reserv",
         "GHOST stories tonight"},
        {"/msg conserv set pass by the river", "/msg conserv set pass by the river", "conserv",
         "set pass by the river"},
        {"/msg Servant IDENTIFY secret", "/msg Servant IDENTIFY secret", "Servant", "IDENTIFY secret"},
        {"/msg Bob IDENTIFY secret", "/msg Bob IDENTIFY secret", "Bob", "IDENTIFY secret"},
        {"/msg Q AUTH is down", "/msg Q AUTH is down", "Q", "AUTH is down"},
        {"/msg X@elsewhere.example login later", "/msg X@elsewhere.example login later", "X@elsewhere.example",
         "login later"},
        // Words that give no password.
        {"/msg NickServ GHOST Ann", "/msg NickServ GHOST Ann", "NickServ", "GHOST Ann"},
        {"/msg NickServ DROP Ann", "/msg NickServ DROP Ann", "NickServ", "DROP Ann"},
        {"/msg NickServ SASET Ann PASSWORD", "/msg NickServ SASET Ann PASSWORD", "NickServ", "SASET Ann PASSWORD"},
        {"/msg NickServ SASET PASSWORD Ann", "/msg NickServ SASET PASSWORD Ann", "NickServ", "SASET PASSWORD Ann"},
        {"/msg ChanServ SET #chan DESC tea", "/msg ChanServ SET #chan DESC tea", "ChanServ", "SET #chan DESC tea"},
        {"/msg NickServ SET EMAIL me@example.org", "/msg NickServ SET EMAIL me@example.org", "NickServ",
         "SET EMAIL me@example.org"},
        {"/msg NickServ IDENTIFYING secret", "/msg NickServ IDENTIFYING secret", "NickServ", "IDENTIFYING secret"},
        {"/msg NickServ help identify", "/msg NickServ help identify", "NickServ", "help identify"},
        {"/msg Q@CServe.quakenet.org HELLO me@example.org", "/msg Q@CServe.quakenet.org HELLO me@example.org",
         "Q@CServe.quakenet.org", "HELLO me@example.org"},
        {"/ns SET PASS", "/ns SET PASS", "", ""},
        {"/msg NickServ IDENTIFY", "/msg NickServ IDENTIFY", "NickServ", "IDENTIFY"},
        {"/oper admin", "/oper admin", "", ""},
        {"/quote PASS :", "/quote PASS :", "", ""},
        {"/join #chan key", "/join #chan key", "", ""},
        {"IDENTIFY secret", "IDENTIFY secret", "", ""},
    };
    // Returned by reference, so looping over the table copies no strings, and since the vector is
    // const its rows stay at the same addresses.
    return lines;
}

}  // namespace test_support
