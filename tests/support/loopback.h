#pragma once
// Blocking loopback helpers for the test fixtures (never the code under test).

#include "foundation/net/socket_handle.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace test_support {

// A listening socket on 127.0.0.1; `port` 0 lets the system choose, and `port`
// then tells which it chose. Invalid on failure.
socket_handle listen_loopback(std::uint16_t& port, int backlog = 8);
// A port of 127.0.0.1 that nothing listened on a moment ago; 0 on failure.
std::uint16_t free_loopback_port();
// A blocking connection to 127.0.0.1:port; invalid when refused.
socket_handle connect_loopback(std::uint16_t port);
// Waits until `s` is readable (or has a pending connection); false on time-out.
bool wait_readable(SOCKET s, std::chrono::milliseconds timeout);
// Accepts one connection within `timeout`; invalid otherwise.
socket_handle accept_within(SOCKET listening, std::chrono::milliseconds timeout);
// Reads up to and without the next LF (a CR before it is dropped); false on
// time-out, end of stream or error. `pending` keeps bytes read past the line.
bool read_line(SOCKET s, std::string& pending, std::string& line, std::chrono::milliseconds timeout);
// Sends all of `bytes`; false on error.
bool send_all(SOCKET s, std::string_view bytes);

// The Linux path of a Windows path (we run under Wine); empty when unknown.
std::string unix_path(const std::filesystem::path& windows_path);
// The Windows path of a Linux path; empty when unknown.
std::filesystem::path windows_path(const std::string& unix_path);

}  // namespace test_support
