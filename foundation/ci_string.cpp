/*
 * Supplies the range operations of the two case-insensitive traits: compare and find pass to
 * shared templates that use only the traits' own eq and lt, so that ordering, equality and search
 * in the string types fold characters alike.
 */
#include "foundation/ci_string.h"

#include <cwctype>

namespace {

template <typename Traits, typename Char>
int compare_folded(const Char* p, const Char* q, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (!Traits::eq(p[i], q[i])) return Traits::lt(p[i], q[i]) ? -1 : 1;
    }
    return 0;
}

template <typename Traits, typename Char>
const Char* find_folded(const Char* p, std::size_t n, Char c)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (Traits::eq(p[i], c)) return p + i;
    }
    return nullptr;
}

} // namespace

int ci_char_traits::compare(const char* p, const char* q, std::size_t n)
{
    return compare_folded<ci_char_traits>(p, q, n);
}

const char* ci_char_traits::find(const char* p, std::size_t n, char c)
{
    return find_folded<ci_char_traits>(p, n, c);
}

// towlower follows the C locale in force, so strings ordered before a setlocale call may order
// differently after it.
wchar_t ci_wchar_traits::fold(wchar_t c)
{
    return static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
}

int ci_wchar_traits::compare(const wchar_t* p, const wchar_t* q, std::size_t n)
{
    return compare_folded<ci_wchar_traits>(p, q, n);
}

const wchar_t* ci_wchar_traits::find(const wchar_t* p, std::size_t n, wchar_t c)
{
    return find_folded<ci_wchar_traits>(p, n, c);
}
