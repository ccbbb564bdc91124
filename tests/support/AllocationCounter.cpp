#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> g_Allocations{0};
}

std::uint64_t chase::testing::AllocationCount() { return g_Allocations.load(std::memory_order_relaxed); }

void chase::testing::CountAllocation() { g_Allocations.fetch_add(1, std::memory_order_relaxed); }

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer owns the C allocator; only operator new is counted there.
namespace {
void* Allocate(std::size_t size)
{
    chase::testing::CountAllocation();
    return std::malloc(size);
}
void* AllocateAligned(std::size_t alignment, std::size_t size)
{
    chase::testing::CountAllocation();
    return std::aligned_alloc(alignment, size);
}
} // namespace
#else
// The C allocator's functions, defined here, take the place of the C library's for the whole
// program (the libraries it links too: Bullet, Detour, the standard library), count, and forward
// to the C library's own implementations. free needs no counting and stays the C library's.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);

void* malloc(std::size_t size)
{
    chase::testing::CountAllocation();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    chase::testing::CountAllocation();
    return __libc_calloc(count, size);
}

// Growing or shrinking a block counts as an allocation: it may move it.
void* realloc(void* memory, std::size_t size)
{
    chase::testing::CountAllocation();
    return __libc_realloc(memory, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    chase::testing::CountAllocation();
    return __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    chase::testing::CountAllocation();
    return __libc_memalign(alignment, size);
}

// Page-aligned blocks (old interfaces, still offered by the C library).
void* valloc(std::size_t size)
{
    chase::testing::CountAllocation();
    return __libc_valloc(size);
}

void* pvalloc(std::size_t size)
{
    chase::testing::CountAllocation();
    return __libc_pvalloc(size);
}

int posix_memalign(void** memory, std::size_t alignment, std::size_t size)
{
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) {
        return 22; // EINVAL
    }
    chase::testing::CountAllocation();
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) {
        return 12; // ENOMEM
    }
    *memory = block;
    return 0;
}
} // extern "C"

namespace {
// Counted by the C allocator's functions above.
void* Allocate(std::size_t size) { return std::malloc(size); }
void* AllocateAligned(std::size_t alignment, std::size_t size) { return std::aligned_alloc(alignment, size); }
} // namespace
#endif

// The other forms of new and delete (arrays, no-throw) forward to these.
void* operator new(std::size_t size)
{
    if (void* memory = Allocate(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

void* operator new(std::size_t size, std::align_val_t alignment)
{
    // aligned_alloc wants a whole number of alignments.
    const auto align = static_cast<std::size_t>(alignment);
    const std::size_t rounded = size == 0 ? align : (size + align - 1) / align * align;
    if (void* memory = AllocateAligned(align, rounded)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
