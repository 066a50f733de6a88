/*
 * Reads files whole and replaces them by moving a complete copy, written beside the target, over
 * it. A rewrite does both steps at once, or only the first when the calling thread has a
 * transaction open, which leaves the move to commit(). A thread-local pointer makes that choice: a
 * transaction's constructor sets it and its destructor restores the previous one, so nested
 * transactions must end in reverse order on the thread that opened them. The cleanup recognises
 * copies purely by name, so the naming and the matching code must change together.
 */
#include "foundation/stored_file.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "foundation/file_handle.h"
#include "foundation/text_conversion.h"
#include "foundation/win32_path.h"

namespace {

// 1,048,576 bytes for one read or write call. Taking the minimum with it first keeps the casts to
// DWORD from cutting off a larger size_t.
constexpr DWORD max_chunk = 1u << 20;

bool write_all(HANDLE file, std::string_view content)
{
    while (!content.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), max_chunk));
        DWORD written = 0;
        // A short write counts as a failure even when the call itself succeeds, so a truncated
        // copy never goes on to replace a file.
        if (!WriteFile(file, content.data(), chunk, &written, nullptr) || written != chunk) return false;
        content.remove_prefix(chunk);
    }
    return true;
}

// A new, empty file beside the target, so the final move never crosses volumes.
// Its name is the target's with ".<process>.<serial>.tmp" behind it, the form
// remove_leftover_copies looks for.
HANDLE create_temporary_beside(const std::wstring& path, std::wstring& temporary)
{
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(++serial) + L".tmp";
        // CREATE_NEW refuses a name that is already taken, so a leftover from an earlier process
        // with the same id is not overwritten; the loop goes on with the next serial.
        HANDLE file =
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        // Only a name collision is worth another try; for other errors, such as a denied folder, a
        // new name would not help.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    temporary.clear();
    return INVALID_HANDLE_VALUE;
}

// The transaction that takes this thread's rewrites; null when they replace at once.
thread_local stored_file_transaction* open_transaction = nullptr;

// A complete copy of content beside the file (a path in the Win32 form), named
// by create_temporary_beside; false, leaving nothing behind, on any failure.
bool write_copy_beside(const std::wstring& path, std::string_view content, std::wstring& temporary)
{
    // A read-only file is not to be changed; not every file system refuses to
    // replace one by a move, so ask first.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A missing target is fine, but INVALID_FILE_ATTRIBUTES has every bit set, so without the
    // first test a new file would look read-only.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;

    file_handle file(create_temporary_beside(path, temporary));
    if (!file.valid()) return false;
    const bool written = write_all(file.get(), content) && FlushFileBuffers(file.get()) != FALSE;
    // close() stands first so that it runs after a failed write too: the file was opened without
    // sharing, and the deletion below needs it closed.
    if (file.close() && written) return true;
    DeleteFileW(temporary.c_str());
    temporary.clear();
    return false;
}

bool replace_with_copy(const std::wstring& temporary, const std::wstring& path)
{
    return MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

// Takes a path already in Win32 form and ignores any open transaction. commit() depends on that
// when it puts old bytes back, as rewrite_stored_file would only stage them again.
bool replace_whole(const std::wstring& path, std::string_view content)
{
    std::wstring temporary;
    if (!write_copy_beside(path, content, temporary)) return false;
    if (replace_with_copy(temporary, path)) return true;
    DeleteFileW(temporary.c_str());
    return false;
}

}  // namespace

bool read_stored_file(const std::wstring& path, std::string& content)
{
    content.clear();
    file_handle file(CreateFileW(win32_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;

    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return false;
    content.resize(static_cast<std::size_t>(size.QuadPart));

    std::size_t done = 0;
    while (done < content.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, max_chunk));
        DWORD read = 0;
        if (!ReadFile(file.get(), content.data() + done, chunk, &read, nullptr)) {
            content.clear();
            return false;
        }
        if (read == 0) break;  // the file shrank meanwhile
        done += read;
    }
    // Cuts off the unread tail if the file ended early: with 3,000 bytes expected and 2,000 read,
    // content keeps 2,000 rather than ending in 1,000 zeros.
    content.resize(done);
    return true;
}

bool read_stored_file(const std::string& path, std::string& content)
{
    return read_stored_file(utf8_to_utf16(path), content);
}

bool stored_file_exists(const std::wstring& path)
{
    if (GetFileAttributesW(win32_path(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    // Any answer but "not there" (a sharing violation, a denied folder) means something is.
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_INVALID_NAME;
}

bool stored_file_exists(const std::string& path)
{
    return stored_file_exists(utf8_to_utf16(path));
}

bool rewrite_stored_file(const std::wstring& path, std::string_view content)
{
    // The path goes on as given, because stage() converts it itself.
    if (open_transaction) return open_transaction->stage(path, content);
    return replace_whole(win32_path(path), content);
}

bool rewrite_stored_file(const std::string& path, std::string_view content)
{
    return rewrite_stored_file(utf8_to_utf16(path), content);
}

stored_file_transaction::stored_file_transaction() : outer_(std::exchange(open_transaction, this)) {}

stored_file_transaction::~stored_file_transaction()
{
    // An empty name marks a copy that commit() has already moved into place.
    for (const copy& staged : copies_)
        if (!staged.temporary.empty()) DeleteFileW(staged.temporary.c_str());
    open_transaction = outer_;
}

bool stored_file_transaction::stage(const std::wstring& given_path, std::string_view content)
{
    std::wstring path = win32_path(given_path);
    std::wstring temporary;
    // The new copy is complete before an earlier one is deleted, so a failure here leaves the
    // earlier staged content in force.
    if (!write_copy_beside(path, content, temporary)) return false;
    const auto same = std::find_if(copies_.begin(), copies_.end(), [&](const copy& c) { return c.path == path; });
    if (same == copies_.end()) {
        copies_.push_back({std::move(path), std::move(temporary)});
    } else {
        DeleteFileW(same->temporary.c_str());
        // The entry keeps its place, so commit() follows the order in which files were first
        // staged.
        same->temporary = std::move(temporary);
    }
    return true;
}

stored_file_transaction::outcome stored_file_transaction::commit()
{
    // The old bytes of every file that a later failure would have to put back:
    // a file that is there but cannot be read now is not replaced at all.
    std::vector<std::optional<std::string>> before(copies_.size());
    // The last file needs no saved bytes, since nothing after it can fail: of three files, 0 and 1
    // are read. Writing i + 1 on the left also keeps an empty list from wrapping below zero.
    for (std::size_t i = 0; i + 1 < copies_.size(); ++i) {
        if (!stored_file_exists(copies_[i].path)) continue;
        // Nothing has been replaced at this point, so the outcome has nothing to put back.
        if (!read_stored_file(copies_[i].path, before[i].emplace())) return {i, {}};
    }
    for (std::size_t i = 0; i < copies_.size(); ++i) {
        if (replace_with_copy(copies_[i].temporary, copies_[i].path)) {
            copies_[i].temporary.clear();
            continue;
        }
        outcome stopped{i, {}};
        // Tests before decrementing, so a failure at 2 undoes 1 and then 0, and a failure at 0
        // undoes nothing.
        for (std::size_t back = i; back-- > 0;) {
            const std::wstring& path = copies_[back].path;
            // No saved bytes means the file did not exist before, so undoing its replacement means
            // deleting it.
            const bool put_back = before[back] ? replace_whole(path, *before[back]) : DeleteFileW(path.c_str()) != FALSE;
            if (!put_back) stopped.not_put_back.push_back(back);
        }
        return stopped;
    }
    return {copies_.size(), {}};
}

namespace {

bool is_number(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "<number>.<number>.tmp", what create_temporary_beside puts behind a name.
bool is_temporary_suffix(std::string_view suffix)
{
    constexpr std::string_view extension = ".tmp";
    if (!suffix.ends_with(extension)) return false;
    suffix.remove_suffix(extension.size());
    const std::size_t dot = suffix.find('.');
    // Splitting at the first dot leaves any further dot in the second part, where is_number
    // refuses it: "12.7" passes, "1.2.3" does not.
    return dot != std::string_view::npos && is_number(suffix.substr(0, dot)) && is_number(suffix.substr(dot + 1));
}

}  // namespace

// For "servers.dat.12.7.tmp" and "servers.dat", base is 11, the character there is the dot, and
// "12.7.tmp" is left for the suffix test. The length test must come first, as it keeps the later
// substr and index within the name.
bool is_temporary_copy_of(std::string_view file_name, std::string_view stored_name)
{
    for (const std::string_view kept : {std::string_view(), std::string_view(".damaged")}) {
        const std::size_t base = stored_name.size() + kept.size();
        if (file_name.size() > base + 1 && file_name.starts_with(stored_name) &&
            file_name.substr(stored_name.size(), kept.size()) == kept && file_name[base] == '.' &&
            is_temporary_suffix(file_name.substr(base + 1)))
            return true;
    }
    return false;
}

void remove_leftover_copies(const std::string& folder, std::span<const std::string_view> stored_names)
{
    const std::wstring wide_folder = win32_path(folder);
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((wide_folder + L"*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        // In a do-while loop, continue still evaluates the condition, so the search moves on to
        // the next entry.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::string name = utf16_to_utf8(found.cFileName);
        for (const std::string_view stored : stored_names) {
            if (!is_temporary_copy_of(name, stored)) continue;
            // Deletes by the UTF-16 name the search returned; the UTF-8 form serves only for
            // matching.
            DeleteFileW((wide_folder + found.cFileName).c_str());
            break;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}
