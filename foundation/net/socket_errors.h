#pragma once
// The English texts of the socket error codes that connections and the socket
// manager record with every failure.

#include <span>
#include <string_view>

struct socket_error_entry {
    int code;
    std::string_view text;
};

// Every known code, in the order the texts are kept.
std::span<const socket_error_entry> socket_error_table();

// The text for `code`, or an empty view when the code is not known.
std::string_view socket_error_text(int code);
