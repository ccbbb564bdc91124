// Routes Bullet's own allocator (malloc and free, not operator new) through the test's counter
// where the counter does not see malloc itself (under AddressSanitizer).
#include "support/AllocationCounter.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
namespace {

void* CountedBulletAlloc(std::size_t size)
{
    chase::testing::CountAllocation();
    return std::malloc(size);
}

void BulletFree(void* memory) { std::free(memory); }

// Bullet's default allocator is malloc and free too, so blocks taken before this runs are freed
// correctly after it.
[[maybe_unused]] const bool g_BulletHooked = [] {
    btAlignedAllocSetCustom(&CountedBulletAlloc, &BulletFree);
    return true;
}();

} // namespace
#endif
