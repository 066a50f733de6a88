/*
 * Expands one script line by copying its plain text and replacing what stands between two "%".
 * expand_macro_line splits the command into words once and then walks the line; for each
 * placeholder read_body fills a selection, and expand_placeholder checks it against the words and
 * appends the chosen text or addresses. Everything goes straight into the caller's string, so
 * after an error it still holds what was appended until then. No state is kept between calls.
 */
#include "services/macro_expansion.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/ci_string.h"
#include "foundation/lib/tokenizer.h"
#include "foundation/text_conversion.h"
#include "irc/chat_target.h"
#include "irc/name_check.h"
#include "services/macro_list.h"

namespace {

// A word of the command as [first, last) offsets, so a range keeps the spacing
// typed between its words.
struct word_span {
    std::size_t first;
    std::size_t last;
};

std::vector<word_span> command_words(std::string_view command)
{
    std::vector<word_span> words;
    std::size_t at = 0;
    while (true) {
        const std::size_t first = command.find_first_not_of(" \t", at);
        if (first == std::string_view::npos) break;
        // The last word may have no blank after it; find_first_of then gives npos, which min turns
        // into the command's size. "/kick bob  too loud" gives [0,5), [6,9), [11,14) and [15,19).
        const std::size_t last = std::min(command.find_first_of(" \t", first), command.size());
        words.push_back({first, last});
        at = last;
    }
    return words;
}

// The non-empty pieces of text between delimiter characters, at most two.
std::vector<token_range> two_pieces(std::string_view text, char delimiter)
{
    std::vector<token_range> pieces;
    tokenize(text.data(), text.data() + text.size(), &delimiter, &delimiter + 1, pieces, 2, true, false);
    return pieces;
}

std::uint32_t number(const token_range& piece)
{
    return read_decimal_uint32(piece.str());
}

// What one placeholder selects. Words are numbered from 0; target_text, when
// set, stands in for the words.
struct selection {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::string target_text;
    std::string modifier;
};

bool is_digits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Reads a placeholder's body; false for a syntax error.
bool read_body(std::string_view body, const chat_target& target, std::size_t word_count, selection& s)
{
    std::string_view selector = body;
    if (body.find(':') != std::string_view::npos) {
        const std::vector<token_range> pieces = two_pieces(body, ':');
        // A colon needs text on both sides: "1:" and ":ip" each leave one piece and are refused.
        if (pieces.size() != 2) return false;
        selector = std::string_view(pieces[0].first, pieces[0].size());
        s.modifier = pieces[1].str();
    }

    const std::size_t dots = selector.find("..");
    if (dots != std::string_view::npos) {
        // The pieces point into selector, so a lone number's offset tells which end is open. In
        // "2.." it lies at 0, before the dots at 1, and the range runs to the last word; in "..2"
        // it lies after them, and the range starts at word 1, leaving out the macro's name.
        const std::vector<token_range> pieces = two_pieces(selector, '.');
        if (pieces.empty()) return false;
        if (pieces.size() == 2) {
            s.first = number(pieces[0]);
            s.last = number(pieces[1]);
        } else if (static_cast<std::size_t>(pieces[0].first - selector.data()) < dots) {
            s.first = number(pieces[0]);
            s.last = static_cast<std::uint32_t>(word_count - 1);  // no words: out of range below
        } else {
            s.first = 1;
            s.last = number(pieces[0]);
        }
    } else if (is_digits(selector)) {
        s.first = s.last = read_decimal_uint32(std::string(selector));
    } else if (selector == "C" || selector == "c") {
        s.target_text = target.bare_name();
    }
    return true;
}

// The address of each named member, joined by single spaces; the error of the
// first that is not a member of the window or whose address breaks a line.
template <typename Address>
int append_addresses(const chat_target& target, const std::vector<std::string_view>& nicks, Address address,
                      std::string& result)
{
    bool first = true;
    for (const std::string_view name : nicks) {
        const std::string nick(name);
        // Membership is checked before member() is asked for the address. Addresses of earlier
        // nicks are already in result when a later one fails.
        if (!target.has_member(nick)) return macro_errors::nickname_not_found;
        const std::string text = address(target.member(nick));
        if (breaks_parameter(text)) return macro_errors::unusable_name;
        if (!first) result += ' ';
        first = false;
        result += text;
    }
    return macro_errors::none;
}

int expand_placeholder(std::string_view body, const chat_target& target, std::string_view command,
                       const std::vector<word_span>& words, std::string& result)
{
    selection s;
    if (!read_body(body, target, words.size(), s)) return macro_errors::syntax;
    // Bounds may come in either order, so "3..1" selects the same words as "1..3". An open range
    // that starts past the end is turned round too: "1.." with just the macro's name typed becomes
    // 0 to 1, and the check below refuses word 1.
    if (s.last < s.first) std::swap(s.first, s.last);
    // Both bounds must be valid indexes before words is read below. A window-name selector keeps 0
    // to 0, so it passes whenever the command has at least one word.
    if (s.first >= words.size() || s.last >= words.size()) return macro_errors::too_few_parameters;

    const ci_string modifier(s.modifier.data(), s.modifier.size());
    if (modifier == "banmask" || modifier == "ip") {
        // The views point into command or s.target_text, both of which outlive the call that reads
        // them.
        std::vector<std::string_view> nicks;
        if (!s.target_text.empty()) {
            nicks.push_back(s.target_text);
        } else {
            for (std::size_t n = s.first; n <= s.last; ++n)
                nicks.push_back(command.substr(words[n].first, words[n].last - words[n].first));
        }
        const bool ban = modifier == "banmask";
        const auto address = [ban](const hostmask& m) { return ban ? m.ban_mask() : m.to_string(); };
        return append_addresses(target, nicks, address, result);
    }
    // An unknown modifier is reported after the range check, so a missing word takes precedence
    // over it.
    if (!modifier.empty()) return macro_errors::syntax;

    if (!s.target_text.empty()) {
        if (!has_usable_name(target)) return macro_errors::unusable_name;
        result += s.target_text;
    } else {
        // One copy from the start of the first word to the end of the last keeps the blanks
        // between them: words 1 to 2 of "/kick bob  too loud" give "bob  too", with both spaces.
        result += command.substr(words[s.first].first, words[s.last].last - words[s.first].first);
    }
    return macro_errors::none;
}

}  // namespace

int expand_macro_line(const chat_target& target, std::string_view command, std::string_view line,
                      std::string& result)
{
    if (line.empty()) return macro_errors::none;
    const std::vector<word_span> words = command_words(command);

    // Measured from what result already holds, so the bound applies to this line's expansion
    // alone.
    const std::size_t limit = result.size() + max_expanded_line;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t open = line.find('%', at);
        if (open == std::string_view::npos) {
            result.append(line.substr(at));
            break;
        }
        result.append(line.substr(at, open - at));
        const std::size_t close = line.find('%', open + 1);
        if (close == std::string_view::npos) return macro_errors::syntax;
        const std::string_view body = line.substr(open + 1, close - open - 1);
        // Scanning goes on behind the closing "%", in line and not in result, so a "%" in inserted
        // text starts no placeholder. In "/msg %C% hi" the signs are at 5 and 7, and at becomes 8.
        at = close + 1;
        if (body.empty()) {
            result += '%';
            continue;
        }
        const int code = expand_placeholder(body, target, command, words, result);
        if (code != macro_errors::none) return code;
        // Checked after each placeholder so that a line full of long ranges stops early; the check
        // at the end catches plain text and "%%" added since.
        if (result.size() > limit) return macro_errors::too_large;
    }
    return result.size() > limit ? macro_errors::too_large : macro_errors::none;
}
