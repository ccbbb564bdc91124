#pragma once

#include <cstdint>

namespace chase::testing {

// Allocations made since the program started: every global operator new, plus every block Bullet
// takes through its own allocator (which calls malloc, not operator new).
std::uint64_t AllocationCount();

} // namespace chase::testing
