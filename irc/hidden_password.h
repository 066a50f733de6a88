#pragma once
// Passwords that lines give away: to a network service ("/msg NickServ
// IDENTIFY pw", "/ns IDENTIFY pw", "NICKSERV :IDENTIFY pw"), to the server
// ("PASS pw") or for operator rights ("OPER name pw"). Wherever a line the user
// typed or sent is shown (a window, a log, a list, a label), it is shown through
// these, so that one rule decides what a password is.
//
// A service is one the networks run, by its name: NickServ, ChanServ,
// OperServ, HostServ, MemoServ, BotServ and their kin, with or without
// "@host"; QuakeNet's Q@CServe.quakenet.org and Undernet's X@channels.undernet.org;
// and the command words of servers that reach them (NS, CS, OS, HS, MS, BS and
// the service names themselves). Words compare without regard to ASCII case.
//
// A service takes a password after IDENTIFY, ID, LOGIN, AUTH, REGISTER,
// NEWPASS, SET PASSWORD and SET PASS (what follows is hidden whole: "IDENTIFY
// account pw" becomes "IDENTIFY ********"), after the name that GHOST,
// RECOVER, RELEASE, REGAIN, GROUP, DROP and SETPASS take ("GHOST Ann pw"
// becomes "GHOST Ann ********"; "GHOST Ann" stays), and after SASET name
// PASSWORD, SASET PASSWORD name and a channel's SET #chan PASSWORD.
//
// A person is never a service, whatever the nick looks like: "/msg MS release
// the build tonight" and "/msg X login issues again" keep every word. Only the
// short names of the services that take passwords, as a message's target, are
// both: a message to NS (NickServ), CS (ChanServ) or OS (OperServ) hides a
// password only in a form of that service and only when no more words follow
// than the form takes ("/msg NS IDENTIFY account pw" is hidden, "/msg NS
// identify yourself before you ask" is not).

#include <string>
#include <string_view>

class irc_message;

// The line with its password replaced by "********"; any other line unchanged.
// The line is as typed (with or without its "/"; "/quote" and "/raw" lead to a
// protocol line) or a protocol line without prefix.
std::string hide_password(std::string_view line);

// The text of a message to the conversation of that name (a query's text to
// its nick), with the password it gives replaced by "********".
std::string hide_password_to(std::string_view conversation, std::string_view text);

// Whether the message, about to be sent, gives a password.
bool gives_password(const irc_message& message);
// Replaces the password a message gives with "********", in the parameter or
// text that held it; false when it gives none.
bool hide_password(irc_message& message);
