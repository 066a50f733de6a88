#pragma once
// An incoming DCC SEND offer, as the client model recognises it in a PRIVMSG.

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/irc_string.h"
#include "irc/hostmask.h"

class session;

struct dcc_offer {
    ::session* session = nullptr;
    hostmask sender{casemapping_rfc1459};
    std::string file_name;  // as offered, for display only: see proposed_file_name
    std::uint32_t size = 0;
    std::uint32_t address = 0;  // IPv4, host byte order
    std::uint16_t port = 0;
};

// Whether the text opens a DCC request: byte 1 and "DCC" in capitals.
bool opens_dcc_request(const std::string& text);

// Reads "\1DCC SEND file address port size ...\1" into file_name, address, port and
// size; false when the text has fewer than six words or is no SEND.
bool read_dcc_send(const std::string& text, dcc_offer& offer);

bool is_loopback_address(std::uint32_t address);

// Whether the offer names a peer the client may connect to: not address 0, port
// 0, a multicast address or the broadcast address. A loopback address passes only
// when the server is on loopback too; otherwise anyone could aim the client at a
// service of the user's own machine.
bool is_reachable_offer(const dcc_offer& offer, bool server_on_loopback);

// The longest name proposed, in UTF-16 units.
constexpr std::size_t longest_proposed_name = 200;

// The name to save an offered file under: the offered text after its last "/" or
// "\", every character no file name may hold as "_", and every control and
// format character too (a right-to-left override would show "cv<RLO>fdp.exe"
// as "cvexe.pdf"), no dots or blanks at the end, "_" before a device name,
// "download" for nothing, at most 200 characters with the extension kept.
// Proposing a proposed name gives it back unchanged.
std::string proposed_file_name(const dcc_offer& offer);
std::wstring proposed_file_name(std::wstring_view offered);

// The offered name and the sender's nick as the prompt shows them: control and
// format characters visible as "<U+XXXX>".
std::string shown_file_name(const dcc_offer& offer);
std::string shown_sender(const dcc_offer& offer);
