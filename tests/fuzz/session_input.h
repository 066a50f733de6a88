#pragma once
// The session fuzzer's work on one input, apart from the fuzzer, so that a test can
// run inputs one after another and see each start from the same state.
//
// A registered session in a joined channel receives any bytes from its server, in
// reads the input cuts, with the client model's performers at work (connection
// scripts, auto-join, notify monitor, auto-mode, with entries for the nicks and
// hosts of the seeds) and the channel modes model open on the channel, whose
// changes are then applied as the dialog would. It shows what its windows hold
// under a time-stamp format, then has the bytes typed into the channel and the
// server window. Every target gets the observers a window has, so whatever is
// announced is also read.
//
// Every line sent must be one line: no CR, LF or NUL inside it, and what the
// client sends by itself while the server talks fits the protocol's 512 bytes.
// A line that breaks this aborts.
//
// The input's first byte gives the length of the time-stamp format (up to 32 bytes)
// that follows it; the rest is what the server does (server_steps). A format is
// short in practice and every shown line is stamped with it, so a short one leaves
// the time for the engine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One thing the server does: bytes arriving in one read, or the connection lost.
struct server_step {
    enum class kind { read, lost };
    kind what = kind::read;
    std::string bytes;

    bool operator==(const server_step&) const = default;
};

// The byte 0xFF followed by a byte below 0x10 is a control; any other byte, 0xFF
// before anything else included, is data:
//   FF 00    the read ends here (a CR and its LF may arrive apart);
//   FF 01 k  the read ends, and arrives k times more (a line too long to keep);
//   FF 02    the connection is lost: the session reconnects at once, the new
//            connection is established, and the rest arrives on it;
//   FF 03-0F nothing.
// A read is at most 520 bytes, as the socket layer hands them on; longer data
// arrives in several reads. Empty reads are left out.
std::vector<server_step> server_steps(std::string_view input);

// Everything the session sent and every line its windows showed, in order.
std::string run_session_input(const std::uint8_t* data, std::size_t size);
