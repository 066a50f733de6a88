// Replaces the executable's operator new and delete: blocks made while a trap is
// set come from a reserved region, one block per run of pages with an
// uncommitted page after it; every other block is the C runtime's.

#include "framework/freed_memory_trap.h"

#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t region_size = std::size_t{1} << 30;   // address space only
constexpr std::size_t page_size = 4096;
constexpr std::size_t header_size = 16;                      // keeps the blocks' alignment

thread_local int traps_set = 0;
char* region = nullptr;
std::size_t region_used = 0;
CRITICAL_SECTION* region_lock = nullptr;

bool in_region(const void* block)
{
    const auto* byte = static_cast<const char*>(block);
    return region && byte >= region && byte < region + region_size;
}

void* trapped_allocate(std::size_t size)
{
    const std::size_t pages = (size + header_size + page_size - 1) / page_size * page_size;
    EnterCriticalSection(region_lock);
    char* start = nullptr;
    if (region_used + pages + page_size <= region_size) {
        start = region + region_used;
        region_used += pages + page_size;
    }
    LeaveCriticalSection(region_lock);
    if (!start || !VirtualAlloc(start, pages, MEM_COMMIT, PAGE_READWRITE)) return nullptr;
    *reinterpret_cast<std::size_t*>(start) = pages;
    return start + header_size;
}

void release(void* block) noexcept
{
    if (!block) return;
    if (!in_region(block)) {
        std::free(block);
        return;
    }
    char* start = static_cast<char*>(block) - header_size;
    VirtualFree(start, *reinterpret_cast<std::size_t*>(start), MEM_DECOMMIT);
}

} // namespace

namespace fw_test {

freed_memory_trap::freed_memory_trap()
{
    if (!region) {
        static CRITICAL_SECTION lock;
        InitializeCriticalSection(&lock);
        region_lock = &lock;
        region = static_cast<char*>(VirtualAlloc(nullptr, region_size, MEM_RESERVE, PAGE_NOACCESS));
    }
    ++traps_set;
}

freed_memory_trap::~freed_memory_trap() { --traps_set; }

} // namespace fw_test

void* operator new(std::size_t size)
{
    if (size == 0) size = 1;
    if (traps_set > 0 && region)
        if (void* block = trapped_allocate(size)) return block;
    if (void* block = std::malloc(size)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { release(block); }

void operator delete(void* block, std::size_t) noexcept { release(block); }
