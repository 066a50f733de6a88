#pragma once
// What a chat log is called and what goes into it, apart from the files.

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

// The longest log file name, in bytes of UTF-8 (never fewer than its UTF-16
// units): with the log folder and the ".tmp" of a conversion it stays within
// what file systems take for a name and a path.
inline constexpr std::size_t longest_log_file_name = 150;

// "<name> (<group>).txt" for a conversation on a server group. Names come from
// the network and from servers.dat, so nothing in them may leave the log folder,
// name a stream or a device, or make a name Windows refuses: every character
// Windows forbids in a file name (and every control byte) becomes a space, dots
// and spaces at the end of the conversation's name are dropped, and a name that
// would open a device ("nul.x (G).txt") begins with "_". A format character (a
// bidirectional control, a zero-width space; visible_text.h), which would make
// the name read in a folder otherwise than it is, becomes a space too; all this
// before the length is judged, and never making a name longer. A name longer than
// longest_log_file_name is shortened to "<start of name>~<hash> (<group>).txt",
// the hash (eight hexadecimal digits) taken over the whole name and group
// without regard to ASCII letter case, as Windows compares file names; so each
// conversation keeps a file of its own. The result is checked in the UTF-16
// form the system takes (is_plain_file_name): should that form not be plain, it
// is made plain as it stands, each reserved character a space.
std::string log_file_name(std::string_view conversation, std::string_view server_group);

// "-- Tue Mar 5 14:03:09 2024 --" and CR LF, in local time with the user's
// names of days and months; empty for a time that cannot be shown.
std::string log_date_line(std::time_t now);
