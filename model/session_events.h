#pragma once
// What the auto-mode performer and the notify monitor read from a received line
// alike.

#include <string>
#include <string_view>

class irc_message;
class session;

// The channel a JOIN or PART names: its first parameter that is a channel name
// under the session's channel types,
// else its text when that is one, else empty. False when that name holds a
// space, comma, BEL, CR, LF or NUL: no server sends such a name, and passed on
// it would add parameters or lines to what the client sends back.
bool event_channel(const irc_message& message, std::string_view channel_types, std::string& channel);

// Whether the nick is the client itself on that session: the nick of the
// identity it was opened with (exactly), or the nick in use, which may be an
// alternate (under the session's case mapping).
bool is_own_nick(const session& s, const std::string& nick);
