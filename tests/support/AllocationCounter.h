#pragma once

#include <cstdint>

namespace chase::testing {

// Allocations made since the program started: every global operator new and every call of the C
// allocator (malloc, calloc, realloc and the aligned and page-aligned forms; the library replaces
// them all, except under AddressSanitizer, which owns the C allocator), plus whatever other
// allocators a test routes here with CountAllocation.
std::uint64_t AllocationCount();
// Counts one allocation made outside operator new (Bullet's own allocator, say).
void CountAllocation();

} // namespace chase::testing
