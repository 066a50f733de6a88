#pragma once
// Reading and rewriting the program's stored files (servers.dat and the XML
// lists). Paths come as UTF-16 or in the program's narrow encoding.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Reads the whole file, byte for byte. False when it cannot be opened or read
// (content is then empty).
bool read_stored_file(const std::wstring& path, std::string& content);
bool read_stored_file(const std::string& path, std::string& content);

// Whether anything (a file or a folder) is there under that name, readable or not.
bool stored_file_exists(const std::wstring& path);
bool stored_file_exists(const std::string& path);

// Replaces the file with content so that it is always either the old file or
// the whole new one: the bytes go to a temporary file in the same folder, every
// write, the flush and the close are checked, and only then is the old file
// replaced in one step. False, with the old file untouched, on any failure.
// While a stored_file_transaction is open on the thread, the file is not
// replaced yet: the transaction takes the complete copy.
bool rewrite_stored_file(const std::wstring& path, std::string_view content);
bool rewrite_stored_file(const std::string& path, std::string_view content);

// Several stored files replaced together. While a transaction is open on this
// thread, every rewrite_stored_file writes its whole new copy beside its file,
// with all the checks of a rewrite, and leaves the file as it is. commit()
// replaces the files in the order they came, and only once every copy is
// complete; should one still fail to be replaced (another program took hold of
// it meanwhile), the files replaced before it get their old bytes back, and
// commit() names those that could not get them. What no transaction can
// promise: a process that dies inside commit() leaves the files replaced so
// far new and the others old. Copies not committed are deleted when the
// transaction ends.
class stored_file_transaction {
public:
    stored_file_transaction();
    ~stored_file_transaction();
    stored_file_transaction(const stored_file_transaction&) = delete;
    stored_file_transaction& operator=(const stored_file_transaction&) = delete;

    // The new copy of the file, as rewrite_stored_file checks and writes it;
    // false when it could not be made (the file stays out of the transaction).
    // A second copy of one file takes the place of the first.
    bool stage(const std::wstring& path, std::string_view content);
    // The files staged so far.
    std::size_t size() const { return copies_.size(); }
    struct outcome {
        // size() when every staged file was replaced; else the position of the
        // first one that could not be, every file before it put back as it was...
        std::size_t failed;
        // ...but these (positions before `failed`), which still hold their new bytes.
        std::vector<std::size_t> not_put_back;
    };
    outcome commit();

private:
    struct copy {
        std::wstring path;
        std::wstring temporary;  // empty once it replaced its file
    };

    std::vector<copy> copies_;
    stored_file_transaction* outer_;
};

// Whether the file name is one of the temporary copies rewrite_stored_file makes
// of that stored file (or of its ".damaged" copy): "<name>.<number>.<number>.tmp".
bool is_temporary_copy_of(std::string_view file_name, std::string_view stored_name);

// Deletes from the folder (ending in a separator) every temporary copy of one of
// the stored files that a write cut short left behind: only files of exactly
// the form rewrite_stored_file makes. Only for a folder that no other running
// copy of the program writes to, as its copies are not left over yet.
void remove_leftover_copies(const std::string& folder, std::span<const std::string_view> stored_names);
