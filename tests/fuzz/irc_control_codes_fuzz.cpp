// A chat line of any bytes through the control-code processor, narrow and
// wide. The first byte picks the mode (-2 to 5); the rest is the text, and for
// the wide form its bytes taken in pairs. Modes 1 and 2 must leave no code;
// mode 2 must leave runs in order, without overlap, inside the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "appearance/irc_control_codes.h"
#include "support/plain_style_run.h"

namespace {

using run = plain_style_run;

template <typename Char>
void check(formatting_mode mode, std::basic_string<Char> text)
{
    const std::basic_string<Char> original = text;
    const run base{0, static_cast<std::uint32_t>(text.size()), 3, 1, 0x123456, 0, 0};
    std::vector<run> runs{base};
    process_irc_control_codes(mode, text, runs);

    if (mode == 0) {
        if (text != original || runs.size() != 1) std::abort();
        return;
    }
    for (const Char c : text)
        if (is_irc_control_code(c)) std::abort();
    if (text.size() > original.size()) std::abort();
    if (mode != 2) {
        if (runs.size() != 1) std::abort();
        return;
    }
    std::uint32_t reached = 0;
    for (const run& r : runs) {
        if (r.begin < reached || r.end < r.begin || r.end > text.size() || r.category != base.category) std::abort();
        reached = r.end;
    }
    if (runs.back().end != text.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const formatting_mode mode = static_cast<int>(data[0] % 8) - 2;
    const std::string narrow(reinterpret_cast<const char*>(data + 1), size - 1);
    check(mode, narrow);

    std::wstring wide;
    for (std::size_t i = 1; i + 1 < size; i += 2) wide += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    check(mode, wide);
    return 0;
}
