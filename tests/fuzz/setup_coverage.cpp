#include "setup_coverage.h"

#include <cstdint>
#include <cstring>

// The coverage counters of the instrumented code, between the ends the linker gives
// their section. The ignore list keeps this file itself uninstrumented: the
// instrumentation declares these names in every module it instruments, and would
// rename its own beside ours and lose the counters.
extern "C" {
[[gnu::weak]] extern std::uint8_t __start___sancov_cntrs[];
[[gnu::weak]] extern std::uint8_t __stop___sancov_cntrs[];
}

void forget_setup_coverage()
{
    if (__start___sancov_cntrs && __stop___sancov_cntrs)
        std::memset(__start___sancov_cntrs, 0, static_cast<std::size_t>(__stop___sancov_cntrs - __start___sancov_cntrs));
}
