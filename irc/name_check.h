#pragma once
// Names the network chose (nicks, channel names, addresses) go into a command
// as one parameter of one protocol line. A name that would not stay one
// parameter is not used at all: a line break would start a second command, a
// blank would add parameters, a comma would make a list of targets, and a
// leading ":" would swallow the rest of the line. The command is not sent and
// the window says why.

#include <string>
#include <string_view>

class chat_target;

// Whether the name would not stay one parameter: empty, beginning with ":", or
// holding CR, LF, NUL, a blank or a comma.
bool breaks_parameter(std::string_view name);
// A user a command can address: one parameter, and no channel name under the
// server's channel types (a line to "#x" reaches the channel; "&x" is a user
// where "&" is none of them).
bool is_usable_nick(std::string_view nick, std::string_view channel_types);
// The one rule for a nick the client takes as the user's own (from the server's
// welcome or NICK, from the identity, the nickname prompt or an alternate nick)
// and for a sender it answers by itself: usable, without a C0 control or DEL
// (no nick holds one, and it would travel into every line that names the
// user), and without a character that makes a server read the target as a
// group or as someone else: a channel type (a channel, also behind status
// symbols as in "~#chan"), "$" (a server mask), "*" and "?" (wildcards), and
// "!", "@" and "%" (another user's address or server).
bool is_addressable_nick(std::string_view nick, std::string_view channel_types);
// The sender of a received line exactly as its prefix names it (everything
// before the first "!") when it is addressable; empty otherwise. Automatic
// replies go to this nick or to nobody.
std::string addressable_sender(std::string_view prefix, std::string_view channel_types);
// A channel a command can name: one parameter, and a channel name ("0" as a
// JOIN parameter parts every channel).
bool is_usable_channel(std::string_view channel, std::string_view channel_types);
// Whether a command can carry the conversation's own name: a channel's as a
// channel, a private chat's as a nick, under its session's channel types; the
// server window has none to carry.
bool has_usable_name(const chat_target& conversation);

// The window's line when a command is not sent for a name; "%N%" is the name
// with its control and format characters made visible. Set by the application.
extern std::string unusable_name_text;
// unusable_name_text with the name filled in.
std::string unusable_name_line(std::string_view name);
// Shows unusable_name_line in the window, like a line from the server.
void show_unusable_name(chat_target& window, std::string_view name);

// True when usable under the window's session's channel types; otherwise the
// window says why.
bool check_nick(chat_target& window, std::string_view nick);
bool check_channel(chat_target& window, std::string_view channel);
bool check_parameter(chat_target& window, std::string_view name);
