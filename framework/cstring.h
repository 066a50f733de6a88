#pragma once
// CString: the user interface's UTF-16 string, with the members the program uses.
// Thin over std::wstring; the text never holds an embedded zero (construction and
// buffer release stop at the first one), as callers that pass it to Win32 expect.

#include <compare>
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
