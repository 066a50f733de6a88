#pragma once
// The session fuzzer's work on one input, apart from the fuzzer, so that a test can
// run inputs one after another and see each start from the same state.
//
// A registered session in a joined channel receives any bytes from its server,
// shows what its windows hold under a time-stamp format, then has the bytes typed
// into the channel and the server window. Every target gets the observers a window
// has, so whatever is announced is also read.
//
// The input's first byte gives the length of the time-stamp format (up to 32 bytes)
// that follows it; the rest is what the server sends. A format is short in practice
// and every shown line is stamped with it, so a short one leaves the time for the
// engine.

#include <cstddef>
#include <cstdint>
#include <string>

// Everything the session sent and every line its windows showed, in order.
std::string run_session_input(const std::uint8_t* data, std::size_t size);
