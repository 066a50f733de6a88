// The session fuzzer: what one input does is in session_input.h.

#include <cstddef>
#include <cstdint>

#include "session_input.h"

// Every input builds and drops a whole client core. Under the default quarantine
// (256 MiB of freed blocks) each allocation then lands on a cold page, and filling
// it faults in fresh ones for minutes; a freed block is still held for hundreds of
// inputs, so a use after free inside one is caught as before.
//
// Recording where each block was allocated and freed took a sixth of the time. The
// errors are caught as before; to see those two stacks in a report, replay the
// saved input with ASAN_OPTIONS=malloc_context_size=30.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16:malloc_context_size=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    run_session_input(data, size);
    return 0;
}
