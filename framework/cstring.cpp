#include "framework/cstring.h"

#include <cwchar>
#include <cwctype>

namespace {

std::wstring_view up_to_zero(const wchar_t* text, std::size_t limit)
{
    if (!text) return {};
    std::size_t n = 0;
    while (n < limit && text[n] != L'\0') ++n;
    return {text, n};
}

} // namespace

CString::CString(const wchar_t* text) : text_(up_to_zero(text, SIZE_MAX)) {}

CString::CString(const wchar_t* text, int length)
    : text_(up_to_zero(text, length > 0 ? static_cast<std::size_t>(length) : 0)) {}

CString::CString(wchar_t ch, int repeat)
{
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
    return std::wcscmp(text_.c_str(), other ? other : L"");
}

int CString::CompareNoCase(const wchar_t* other) const
{
    const wchar_t* a = text_.c_str();
    const wchar_t* b = other ? other : L"";
    for (;; ++a, ++b) {
        const auto ca = std::towlower(static_cast<std::wint_t>(*a));
        const auto cb = std::towlower(static_cast<std::wint_t>(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}
