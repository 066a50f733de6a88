#include "foundation/irc_string.h"

#include <algorithm>
#include <stdexcept>

namespace {

int three_way(const char* a, std::size_t a_length, const char* b, std::size_t b_length)
{
    const int r = irc_char_traits::compare(a, b, std::min(a_length, b_length));
    if (r != 0) return r;
    if (a_length == b_length) return 0;
    return a_length < b_length ? -1 : 1;
}

} // namespace

std::vector<casemapping>& casemapping_stack()
{
    static std::vector<casemapping> stack{casemapping_rfc1459};
    return stack;
}

int irc_char_traits::compare(const char* p, const char* q, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (!eq(p[i], q[i])) return lt(p[i], q[i]) ? -1 : 1;
    }
    return 0;
}

const char* irc_char_traits::find(const char* p, std::size_t n, char c)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (eq(p[i], c)) return p + i;
    }
    return nullptr;
}

int irc_string::compare(const irc_string& other) const
{
    return three_way(data(), size(), other.data(), other.size());
}

int irc_string::compare_range(std::size_t pos, std::size_t n, const char* s, std::size_t count) const
{
    if (pos > size()) throw std::out_of_range("irc_string::compare_range");
    return three_way(data() + pos, std::min(n, size() - pos), s, count);
}

int irc_string::compare_scoped(const irc_string& other) const
{
    const casemapping_scope scope(casemapping_);
    return compare(other);
}

bool irc_string::equals(const std::string& other) const
{
    const casemapping_scope scope(casemapping_);
    return compare_range(0, size(), other.data(), other.size()) == 0;
}
