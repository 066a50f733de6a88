#pragma once

#include <iosfwd>
#include <string>

// Reads one line of a stored text file from a binary stream: the line ends at
// LF, and a CR right before that LF is dropped (the bytes a text-mode writer
// makes of a line end). A lone CR, a last line without a line end and bytes
// such as 0x1A stay as they are. False when no more line could be read.
bool read_line(std::istream& in, std::string& line);
