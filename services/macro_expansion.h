#pragma once
// One script line of a macro made into the line the user would have typed. A
// placeholder stands between two "%":
//   %%              one "%"
//   %N%             word N of the command (word 0 is the macro's name)
//   %A..B% %N..% %..N%   a range of words, copied with the spacing typed between them
//   %C%             the window's name: the channel, or the partner of a private chat
//   %sel:banmask%   the ban mask of each selected nick's address, as the window knows it
//   %sel:ip%        each selected nick's full address
// Any other selector means word 0. Inserted text is never scanned again.
// Names the network chose (%C% of a channel or private chat, addresses) are
// inserted only when each stays one parameter of a command line.

#include <cstddef>
#include <string>
#include <string_view>

class chat_target;

// The longest expansion of one line, in bytes: a nested call would otherwise
// copy its whole command again for each placeholder, level after level.
inline constexpr std::size_t max_expanded_line = 16 * 1024;

// Appends the expansion of line to result and returns macro_errors::none, or
// returns the macro_errors code of the first fault; result then holds a part.
// An expansion past max_expanded_line is macro_errors::too_large.
int expand_macro_line(const chat_target& target, std::string_view command, std::string_view line,
                      std::string& result);
