#pragma once

#include <cstdint>

namespace chase::testing {

// Allocations made since the program started: every global operator new (the library replaces
// it), plus whatever other allocators a test routes here with CountAllocation.
std::uint64_t AllocationCount();
// Counts one allocation made outside operator new (Bullet's own allocator, say).
void CountAllocation();

} // namespace chase::testing
