#pragma once

#include <cstdint>

namespace chase::testing {

// Physics queries (rays, sphere casts, overlaps) that code outside the engine's physics module
// issued so far in this test program. The test is linked with the engine's query functions
// wrapped (see CMakeLists.txt), so every such call passes through the counter first.
std::uint64_t PhysicsQueryCount();

} // namespace chase::testing
