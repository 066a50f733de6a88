#pragma once
// The file work of the DCC transfers, on UTF-8 paths through the wide API. A send
// opens its file for each refill of its window and closes it again; a download
// holds its partial file open, unshared for writing, from its start to its end.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class buffer;
class file_handle;

// The length of a file that can be opened for reading; nothing otherwise.
std::optional<std::uint64_t> transfer_file_length(const std::string& path);

// Fills the buffers in turn with the file's bytes from `offset` on, opening the
// file once; false unless all of them were read.
bool read_transfer_file(const std::string& path, std::uint64_t offset, std::span<buffer> blocks);

// The file a download writes into until it is whole. While it is open nobody else
// may write to it, rename it or delete it; reading stays open to others.
class partial_file {
public:
    partial_file();
    ~partial_file();
    partial_file(const partial_file&) = delete;
    partial_file& operator=(const partial_file&) = delete;

    // Creates the file; an existing one is replaced only when `replace` is set.
    bool create(const std::string& path, bool replace);
    bool append(std::string_view bytes);
    // False when closing failed, which may lose data still being written.
    bool close();
    bool is_open() const;

private:
    std::unique_ptr<file_handle> file_;
};

// Whether anything of that name exists.
bool transfer_file_exists(const std::string& path);
// Whether a file exists that another handle keeps from being written: the partial
// file of a running download, of this program or another.
bool is_transfer_file_busy(const std::string& path);
// Whether two paths name the same file, by their full forms and without regard to case.
bool same_transfer_path(const std::string& a, const std::string& b);
// Puts `from` in the place of `to` in one step; a file of that name is replaced
// only when `replace` is set.
bool move_transfer_file(const std::string& from, const std::string& to, bool replace);
// Removes a file; nothing happens when it cannot be removed.
void remove_transfer_file(const std::string& path);
