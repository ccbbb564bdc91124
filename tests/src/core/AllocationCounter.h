#pragma once

#include <cstddef>

namespace chase::testing {

// Calls of the global operator new so far in this test program (the counter replaces it).
std::size_t AllocationCount();

} // namespace chase::testing
