#pragma once
// Passwords that lines give away: to a network service ("/msg NickServ
// IDENTIFY pw", "/ns IDENTIFY pw", "NICKSERV :IDENTIFY pw"), to the server
// ("PASS pw") or for operator rights ("OPER name pw"). Wherever a line the user
// typed or sent is shown (a window, a log, a list, a label), it is shown through
// these, so that one rule decides what a password is.
//
// A service is a nick ending in "Serv" (NickServ, ChanServ@services.example) or
// one of the short names NS, CS, OS, HS, MS and BS; it takes a password after
// IDENTIFY, LOGIN, REGISTER, GHOST, RECOVER, RELEASE and SET PASSWORD. Words
// compare without regard to ASCII case. What follows such a word is hidden
// whole ("IDENTIFY account pw" becomes "IDENTIFY ********").

#include <string>
#include <string_view>

class irc_message;

// The line with its password replaced by "********"; any other line unchanged.
// The line is as typed (with or without its "/"; "/quote" and "/raw" lead to a
// protocol line) or a protocol line without prefix.
std::string hide_password(std::string_view line);

// Whether the message, about to be sent, gives a password.
bool gives_password(const irc_message& message);
// Replaces the password a message gives with "********", in the parameter or
// text that held it; false when it gives none.
bool hide_password(irc_message& message);
