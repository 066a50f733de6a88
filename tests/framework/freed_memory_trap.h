#pragma once
// While a freed_memory_trap lives, every allocation of its thread gets pages of
// its own, and freeing one (also after the trap has gone) makes its pages
// inaccessible for good. A window object used after it was deleted then faults
// at the first touch instead of reading whatever took its place.

namespace fw_test {

class freed_memory_trap {
public:
    freed_memory_trap();
    ~freed_memory_trap();
    freed_memory_trap(const freed_memory_trap&) = delete;
    freed_memory_trap& operator=(const freed_memory_trap&) = delete;
};

} // namespace fw_test
