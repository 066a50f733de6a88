#pragma once
// The file work of the DCC transfers, on UTF-8 paths through the wide API. Each
// call opens and closes the file, so no file stays open between network events.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class buffer;

// The length of a file that can be opened for reading; nothing otherwise.
std::optional<std::uint64_t> transfer_file_length(const std::string& path);
// Fills `into` with the bytes from `offset` on; false unless all of them were read.
bool read_transfer_file(const std::string& path, std::uint64_t offset, buffer& into);
// Creates the file empty, replacing one of that name.
bool create_transfer_file(const std::string& path);
bool append_to_transfer_file(const std::string& path, std::string_view bytes);
// Puts `from` in the place of `to` in one step, replacing a file of that name.
bool move_transfer_file(const std::string& from, const std::string& to);
// Removes a file; nothing happens when it cannot be removed.
void remove_transfer_file(const std::string& path);
