#pragma once
// IRC case mapping: the three mappings a server may announce, the process-wide
// stack through which comparisons learn the mapping in force, and irc_string, a
// narrow string that compares itself under its own mapping.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

using casemapping = int;
inline constexpr casemapping casemapping_ascii = 0;
inline constexpr casemapping casemapping_rfc1459 = 1;
inline constexpr casemapping casemapping_strict_rfc1459 = 2;

// Folds one byte (zero-extended, 0 to 255) to the representative of its class under cm.
// Letters fold to lower case, the bracket pairs to [ \ ] and ^ to ~; bytes of 0x80
// and above never fold.
constexpr char casemapping_fold(casemapping cm, int c)
{
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c + ('a' - 'A'));
    if (cm == casemapping_rfc1459 || cm == casemapping_strict_rfc1459) {
        switch (c) {
        case '{': return '[';
        case '|': return '\\';
        case '}': return ']';
        case '^':
            if (cm == casemapping_rfc1459) return '~';
            break;
        default: break;
        }
    }
    return static_cast<char>(c & 0xFF);
}

// Every byte folded under cm, as casemapping_fold gives it: a table per mapping,
// for code that folds whole names.
const std::array<char, 256>& casemapping_table(casemapping cm);

// text with every byte folded under cm: names equal under cm give equal keys.
std::string fold_name(casemapping cm, std::string_view text);

// Whether a and b are the same name under cm.
bool names_equal(casemapping cm, std::string_view a, std::string_view b);

// Whether a orders before b under cm, as irc_string orders them (folded bytes as
// signed 8-bit values, then the shorter first), without a scope or a copy.
bool name_less(casemapping cm, std::string_view a, std::string_view b);

// The stack of mappings in force; its bottom element (rfc1459) is never popped.
std::vector<casemapping>& casemapping_stack();

inline casemapping current_casemapping() { return casemapping_stack().back(); }

// Puts a mapping in force for its lifetime.
class casemapping_scope {
public:
    explicit casemapping_scope(casemapping cm) { casemapping_stack().push_back(cm); }
    ~casemapping_scope() { casemapping_stack().pop_back(); }
    casemapping_scope(const casemapping_scope&) = delete;
    casemapping_scope& operator=(const casemapping_scope&) = delete;
};

// Character traits that fold under the mapping on top of casemapping_stack, read anew
// for every character; folded characters order as signed 8-bit values.
struct irc_char_traits : std::char_traits<char> {
    static char fold(char c) { return casemapping_fold(current_casemapping(), static_cast<unsigned char>(c)); }
    static bool eq(char a, char b) { return fold(a) == fold(b); }
    static bool lt(char a, char b) { return static_cast<signed char>(fold(a)) < static_cast<signed char>(fold(b)); }
    static int compare(const char* p, const char* q, std::size_t n);
    static const char* find(const char* p, std::size_t n, char c);
};

// The text part of an irc_string.
using irc_text = std::basic_string<char, irc_char_traits>;

class irc_string : public irc_text {
public:
    irc_string() = default;
    irc_string(const std::string& text, casemapping cm) : irc_text(text.data(), text.size()), casemapping_(cm) {}
    irc_string(const char* text, casemapping cm) : irc_text(text), casemapping_(cm) {}
    irc_string(const irc_text& text, casemapping cm) : irc_text(text), casemapping_(cm) {}

    casemapping get_casemapping() const { return casemapping_; }
    void set_casemapping(casemapping cm) { casemapping_ = cm; }

    std::string str() const { return std::string(data(), size()); }

    // Under this string's own mapping (other's mapping is not looked at); -1, 0 or 1.
    int compare_scoped(const irc_string& other) const;
    // Whether other equals this string under this string's own mapping.
    bool equals(const std::string& other) const;

    // These fold under whatever mapping is in force; the caller opens the scope.
    int compare(const irc_string& other) const;  // -1, 0 or 1
    int compare_range(std::size_t pos, std::size_t n, const char* s, std::size_t count) const;
    using irc_text::find;
    std::size_t find(const char* s, std::size_t pos, std::size_t count) const { return irc_text::find(s, pos, count); }
    std::size_t find_string(const irc_string& needle, std::size_t pos = 0) const
    {
        return find(needle.data(), pos, needle.size());
    }

    // The order of every map and set keyed by irc_string: keys must share one mapping.
    friend bool operator<(const irc_string& a, const irc_string& b) { return a.compare_scoped(b) < 0; }
    friend bool operator==(const irc_string& a, const irc_string& b) { return a.compare_scoped(b) == 0; }

private:
    casemapping casemapping_ = casemapping_rfc1459;
};
