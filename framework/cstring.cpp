/*
 * Implements a wide string on top of a std::wstring, text_, with int positions and -1 for "not
 * found". Text coming in through pointers and views passes up_to_zero, which treats null as empty
 * and cuts at the first NUL, so that text_ and its C string agree. Cutting methods clamp their
 * counts instead of failing. GetBuffer and GetBufferSetLength suspend the rule by padding with
 * NULs, and ReleaseBuffer restores it.
 */
#include "framework/cstring.h"

#include "framework/module_state.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace {

// The limit is tested before each character is read, so text without a terminator is fine as long
// as limit stays within it. The view points into the caller's text and owns nothing.
std::wstring_view up_to_zero(const wchar_t* text, std::size_t limit)
{
    if (!text) return {};
    std::size_t n = 0;
    while (n < limit && text[n] != L'\0') ++n;
    return {text, n};
}

} // namespace

CString::CString(const wchar_t* text) : text_(up_to_zero(text, SIZE_MAX)) {}

// The length is an upper bound: "abc" with 2 gives "ab", "ab" with 5 gives "ab", and a negative
// length gives an empty string.
CString::CString(const wchar_t* text, int length)
    : text_(up_to_zero(text, length > 0 ? static_cast<std::size_t>(length) : 0)) {}

CString::CString(wchar_t ch, int repeat)
{
    // Repeated NULs would break the rule that the text ends at its first NUL, so they give an
    // empty string.
    if (ch != L'\0' && repeat > 0) text_.assign(static_cast<std::size_t>(repeat), ch);
}

CString::CString(std::wstring_view text) : text_(up_to_zero(text.data(), text.size())) {}

CString& CString::operator=(const wchar_t* text)
{
    text_ = up_to_zero(text, SIZE_MAX);
    return *this;
}

CString& CString::operator+=(const wchar_t* text)
{
    text_ += up_to_zero(text, SIZE_MAX);
    return *this;
}

int CString::Compare(const wchar_t* other) const
{
    // Compares by character code, without regard to language; null counts as empty.
    return std::wcscmp(text_.c_str(), other ? other : L"");
}

int CString::CompareNoCase(const wchar_t* other) const
{
    const wchar_t* a = text_.c_str();
    const wchar_t* b = other ? other : L"";
    // Both strings are walked together. The shorter one reaches its NUL first and sorts lower:
    // "ab" against "ABC" gives -1. The loop cannot pass either end, as a NUL on one side alone is
    // already a difference.
    for (;; ++a, ++b) {
        const auto ca = std::towlower(static_cast<std::wint_t>(*a));
        const auto cb = std::towlower(static_cast<std::wint_t>(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

namespace {

std::size_t clamp_index(int index, std::size_t size)
{
    // With size 5, an index of -3 becomes 0 and 9 becomes 5. Zero and below are handled first,
    // since a negative int cast to size_t would be huge.
    return index <= 0 ? 0 : std::min(static_cast<std::size_t>(index), size);
}

bool is_space(wchar_t ch) { return std::iswspace(static_cast<std::wint_t>(ch)) != 0; }

} // namespace

bool CString::LoadString(unsigned id)
{
    // Strings are stored in blocks of sixteen; a language library may hold a
    // block without every string of it, so a string it lacks comes from the
    // executable as a whole missing block would.
    const HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW((id >> 4) + 1), MAKEINTRESOURCEW(6));
    if (LoadString(module, id)) return true;
    // The second try is made only when the first module was not the executable itself, as it would
    // repeat the same search.
    return module != AfxGetInstanceHandle() && LoadString(AfxGetInstanceHandle(), id);
}

bool CString::LoadString(HINSTANCE module, unsigned id)
{
    const wchar_t* resource = nullptr;
    // A buffer size of 0 makes the system store a pointer to the resource itself instead of
    // copying. That text is not NUL-terminated, so the returned length must bound the read.
    const int length = ::LoadStringW(module, id, reinterpret_cast<wchar_t*>(&resource), 0);
    // A missing string and an empty one look alike here: both clear the text and return false.
    if (length <= 0 || !resource) {
        text_.clear();
        return false;
    }
    text_ = up_to_zero(resource, static_cast<std::size_t>(length));
    return true;
}

void CString::Format(const wchar_t* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    FormatV(format, arguments);
    va_end(arguments);
}

void CString::AppendFormat(const wchar_t* format, ...)
{
    // Built in a separate string, so the arguments may point into this one.
    CString tail;
    std::va_list arguments;
    va_start(arguments, format);
    tail.FormatV(format, arguments);
    va_end(arguments);
    text_ += tail.text_;
}

void CString::FormatV(const wchar_t* format, std::va_list arguments)
{
    // The old text goes before the arguments are read, so none of them may point into this string.
    text_.clear();
    if (!format) return;
    std::va_list measure;
    // Measuring uses up an argument list, so it works on a copy and leaves the original for the
    // real formatting.
    va_copy(measure, arguments);
    const int length = _vscwprintf(format, measure);
    va_end(measure);
    if (length <= 0) return;
    // One more for the terminator: "%d" with 42 measures 2, needs 3 and writes 2. A failed or
    // empty measurement returned above with the text empty.
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int written = _vsnwprintf(buffer.data(), buffer.size(), format, arguments);
    if (written < 0) return;
    text_ = up_to_zero(buffer.c_str(), static_cast<std::size_t>(written));
}

int CString::Find(wchar_t ch, int start) const
{
    // A start equal to the length is allowed and finds nothing; anything beyond it is refused.
    if (start < 0 || static_cast<std::size_t>(start) > text_.size()) return -1;
    const auto found = text_.find(ch, static_cast<std::size_t>(start));
    return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

int CString::Find(const wchar_t* text, int start) const
{
    // Empty text is found at start itself, even at the very end.
    if (!text || start < 0 || static_cast<std::size_t>(start) > text_.size()) return -1;
    const auto found = text_.find(text, static_cast<std::size_t>(start));
    return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

int CString::FindOneOf(const wchar_t* characters) const
{
    if (!characters) return -1;
    const auto found = text_.find_first_of(characters);
    return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

int CString::ReverseFind(wchar_t ch) const
{
    const auto found = text_.rfind(ch);
    return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

int CString::Replace(const wchar_t* old_text, const wchar_t* new_text)
{
    const std::wstring_view from = up_to_zero(old_text, SIZE_MAX);
    const std::wstring_view to = up_to_zero(new_text, SIZE_MAX);
    // An empty pattern would match at every position without moving forward, and the loop would
    // not end.
    if (from.empty()) return 0;
    int count = 0;
    std::wstring result;
    std::size_t position = 0;
    // The search runs over the old text while the result grows apart, so inserted text is not
    // searched again: "a" to "aa" in "aba" gives "aabaa" and a count of 2.
    for (std::size_t found; (found = text_.find(from, position)) != std::wstring::npos; position = found + from.size()) {
        result.append(text_, position, found - position);
        result += to;
        ++count;
    }
    if (count == 0) return 0;
    result.append(text_, position);
    text_ = std::move(result);
    return count;
}

int CString::Replace(wchar_t old_char, wchar_t new_char)
{
    // Storing a NUL would cut the text there, so the character is removed; the count is still the
    // number of matches.
    if (new_char == L'\0') return Remove(old_char);
    int count = 0;
    for (wchar_t& ch : text_) {
        if (ch == old_char) {
            ch = new_char;
            ++count;
        }
    }
    return count;
}

int CString::Remove(wchar_t ch)
{
    const auto before = text_.size();
    std::erase(text_, ch);
    return static_cast<int>(before - text_.size());
}

int CString::Insert(int index, const wchar_t* text)
{
    // An index below zero inserts at the front and one past the end appends.
    text_.insert(clamp_index(index, text_.size()), up_to_zero(text, SIZE_MAX));
    return GetLength();
}

int CString::Insert(int index, wchar_t ch)
{
    if (ch != L'\0') text_.insert(clamp_index(index, text_.size()), 1, ch);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // An index outside the text deletes nothing, unlike Insert, which clamps. A count that is too
    // large stops at the end: 3 and 10 on "hello" leave "hel".
    if (count > 0 && index >= 0 && static_cast<std::size_t>(index) < text_.size())
        text_.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    return GetLength();
}

CString CString::Left(int count) const
{
    return CString(std::wstring_view(text_).substr(0, clamp_index(count, text_.size())));
}

CString CString::Right(int count) const
{
    const std::size_t n = clamp_index(count, text_.size());
    // The last n characters start at size less n: 2 of "hello" starts at 3 and gives "lo".
    // Clamping n keeps the subtraction from going below zero.
    return CString(std::wstring_view(text_).substr(text_.size() - n));
}

CString CString::Mid(int first) const
{
    return CString(std::wstring_view(text_).substr(clamp_index(first, text_.size())));
}

CString CString::Mid(int first, int count) const
{
    const std::size_t start = clamp_index(first, text_.size());
    // The count is clamped to what is left after start: 3 and 10 on "hello" give start 3, count 2
    // and "lo".
    return CString(std::wstring_view(text_).substr(start, clamp_index(count, text_.size() - start)));
}

CString& CString::MakeUpper()
{
    // Converted in place by length, one character for one, so the size stays the same.
    if (!text_.empty()) CharUpperBuffW(text_.data(), static_cast<DWORD>(text_.size()));
    return *this;
}

CString& CString::MakeLower()
{
    if (!text_.empty()) CharLowerBuffW(text_.data(), static_cast<DWORD>(text_.size()));
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft()
{
    // In text made only of spaces the search reaches the end, and everything is erased.
    const auto first = std::find_if_not(text_.begin(), text_.end(), is_space);
    text_.erase(text_.begin(), first);
    return *this;
}

CString& CString::TrimRight()
{
    while (!text_.empty() && is_space(text_.back())) text_.pop_back();
    return *this;
}

CString& CString::Trim(wchar_t ch) { return TrimRight(ch).TrimLeft(ch); }

CString& CString::TrimLeft(wchar_t ch)
{
    // When every character is ch the search gives npos, which the minimum turns into the full
    // length.
    text_.erase(0, std::min(text_.find_first_not_of(ch), text_.size()));
    return *this;
}

CString& CString::TrimRight(wchar_t ch)
{
    while (!text_.empty() && text_.back() == ch) text_.pop_back();
    return *this;
}

wchar_t* CString::GetBuffer(int min_length)
{
    // Grows the text with NULs but never shortens it, so the caller may write min_length
    // characters. The padding counts as text until ReleaseBuffer is called, and the pointer holds
    // only while the string is not changed otherwise.
    const std::size_t wanted = min_length > 0 ? static_cast<std::size_t>(min_length) : 0;
    if (text_.size() < wanted) text_.resize(wanted, L'\0');
    return text_.data();
}

wchar_t* CString::GetBufferSetLength(int length)
{
    // Unlike GetBuffer, this also cuts longer text down to the length asked for.
    text_.resize(length > 0 ? static_cast<std::size_t>(length) : 0, L'\0');
    return text_.data();
}

void CString::ReleaseBuffer(int new_length)
{
    // The first NUL decides and new_length can only shorten further: for "abc" and padding, -1
    // gives 3, 2 gives 2 and 5 gives 3.
    std::size_t length = text_.find(L'\0');
    if (length == std::wstring::npos) length = text_.size();
    if (new_length >= 0) length = std::min(length, static_cast<std::size_t>(new_length));
    text_.resize(length);
}
