#pragma once
// An incoming DCC SEND offer, as the client model recognises it in a PRIVMSG.

#include <cstdint>
#include <string>

#include "foundation/irc_string.h"
#include "irc/hostmask.h"

class session;

struct dcc_offer {
    ::session* session = nullptr;
    hostmask sender{casemapping_rfc1459};
    std::string file_name;
    std::uint32_t size = 0;
    std::uint32_t address = 0;  // IPv4, host byte order
    std::uint16_t port = 0;
};

// Whether the text opens a DCC request: byte 1 and "DCC" in capitals.
bool opens_dcc_request(const std::string& text);

// Reads "\1DCC SEND file address port size ...\1" into file_name, address, port and
// size; false when the text has fewer than six words or is no SEND.
bool read_dcc_send(const std::string& text, dcc_offer& offer);

