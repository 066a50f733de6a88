#pragma once
// CString: the user interface's UTF-16 string, with the members the program uses.
// Thin over std::wstring; the text never holds an embedded zero (construction and
// buffer release stop at the first one), as callers that pass it to Win32 expect.
// The Windows header comes first so that members such as LoadString carry the
// same name in every translation unit.

#include <windows.h>

#include <compare>
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const wchar_t* text);                       // null gives an empty string
    CString(const wchar_t* text, int length);           // at most length units, up to a zero
    CString(wchar_t ch, int repeat = 1);
    explicit CString(std::wstring_view text);

    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }

    const wchar_t* GetString() const { return text_.c_str(); }
    operator const wchar_t*() const { return text_.c_str(); }
    std::wstring_view view() const { return text_; }
    const std::wstring& str() const { return text_; }

    wchar_t GetAt(int index) const { return text_[static_cast<std::size_t>(index)]; }
    wchar_t operator[](int index) const { return GetAt(index); }
    void SetAt(int index, wchar_t ch) { text_[static_cast<std::size_t>(index)] = ch; }

    CString& operator=(const wchar_t* text);
    CString& operator+=(const CString& other) { text_ += other.text_; return *this; }
    CString& operator+=(const wchar_t* text);
    CString& operator+=(wchar_t ch) { text_ += ch; return *this; }

    int Compare(const wchar_t* other) const;
    int CompareNoCase(const wchar_t* other) const;

    // The string-table entry from the resource module (AfxFindResourceHandle), or
    // from the given module. FALSE and an empty string when there is none.
    bool LoadString(unsigned id);
    bool LoadString(HINSTANCE module, unsigned id);

    // printf-style formatting with the Windows runtime's rules: %s takes a wide
    // string, %S a narrow one.
    void Format(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, std::va_list arguments);
    void AppendFormat(const wchar_t* format, ...);

    // Searches: the index of the first match at or after start, or -1.
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* text, int start = 0) const;
    int FindOneOf(const wchar_t* characters) const;
    int ReverseFind(wchar_t ch) const;

    // Every occurrence, left to right, without rescanning replaced text; the
    // number replaced. An empty old text replaces nothing.
    int Replace(const wchar_t* old_text, const wchar_t* new_text);
    int Replace(wchar_t old_char, wchar_t new_char);
    int Remove(wchar_t ch);
    int Insert(int index, const wchar_t* text);
    int Insert(int index, wchar_t ch);
    int Delete(int index, int count = 1);

    // Counts and positions are clamped to the string.
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(wchar_t ch);
    CString& TrimLeft(wchar_t ch);
    CString& TrimRight(wchar_t ch);

    // Room for at least min_length characters and a terminator; ReleaseBuffer
    // takes the length (-1: up to the first zero) and ends direct writing.
    wchar_t* GetBuffer(int min_length = 0);
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int new_length = -1);

    friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.text_ == CString(b).text_; }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.text_ <=> b.text_; }

    friend CString operator+(CString a, const CString& b) { a += b; return a; }
    friend CString operator+(CString a, const wchar_t* b) { a += b; return a; }
    friend CString operator+(const wchar_t* a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(CString a, wchar_t b) { a += b; return a; }

private:
    std::wstring text_;
};
