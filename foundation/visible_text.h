#pragma once
// Text that came from outside, shown as what it is: a character that shows
// nothing, or that changes how the text around it is shown (a right-to-left
// override turns "cv<RLO>fdp.exe" into "cvexe.pdf"), appears as "<U+XXXX>".

#include <string>
#include <string_view>

// The control characters: C0, DEL and C1.
bool is_control_character(char32_t c);

// The characters that format text instead of showing: the bidirectional
// controls and marks (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069),
// the invisible ones (soft hyphen, zero-width spaces and joiners, word joiner,
// invisible operators, byte-order mark, tags) and the rest of Unicode's format
// category, and the line and paragraph separators.
bool is_format_character(char32_t c);

// Every control and format character as "<U+XXXX>" (upper-case hexadecimal,
// four digits or more); everything else as it is. Narrow text is the
// program's UTF-8.
std::wstring visible_text(std::wstring_view text);
std::string visible_text(const std::string& text);
// One character as visible_text shows it when it is hidden.
std::wstring visible_code(char32_t c);

// A name from the network (a nick, a channel, a caption made of them) as the
// windows show it among their own text: in visible_text's form, so that nothing
// in it reorders, hides or formats the text around it. The narrow form is the
// name itself, byte for byte, when nothing in it needs showing (as with most
// names, on every line of a flood), else `shown`, filled.
std::wstring visible_name(std::string_view name);
std::string_view visible_name(std::string_view name, std::string& shown);

// Text for a place that shows a single line (a row of a list): each run of
// line breaks (CR, LF) becomes one blank, and those at either end go.
std::string one_line(std::string_view text);
