/*
 * Reads a line with getline, whose eof flag tells whether an LF ended it.
 */
#include "foundation/line_reader.h"

#include <istream>

bool read_line(std::istream& in, std::string& line)
{
    if (!std::getline(in, line)) return false;
    if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
    return true;
}
