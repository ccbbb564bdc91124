// Bullet's memory comes from free lists that keep what Bullet gives back.
//
// Bullet allocates and frees small objects whenever the world changes: a broadphase proxy and a
// tree node each time a body enters or leaves it, a constraint each time a joint is remade, the
// shapes of colliders that come and go. A character dying or being revived does all of these. The
// free lists hand the same blocks out again, so once the world has held its largest set of objects
// those changes no longer reach the C allocator. Blocks larger than the largest class (Bullet's
// big arrays) go to it directly. The world can also have blocks put on the lists ahead of need
// (KeepFreeBlocks), for what bodies and joints take when they first enter Bullet's world.
#include "engine/physics/BulletWorld.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

constexpr std::size_t Granule = 16;   // every block is aligned to this
// Classes of 16, 32, ... 4096 bytes: a joint's constraint takes one to two kilobytes.
constexpr std::size_t ClassCount = 256;
constexpr std::size_t LargestClass = Granule * ClassCount;
constexpr std::uint32_t Unpooled = 0xFFFFFFFFu;

// Written in front of every block (one granule, so that the block stays aligned).
struct alignas(Granule) Header {
    std::uint32_t Class;
    void* Base; // what malloc returned, for blocks that are not pooled
};
static_assert(sizeof(Header) == Granule);

struct FreeBlock {
    FreeBlock* Next;
};

struct Pools {
    std::mutex Mutex;
    std::array<FreeBlock*, ClassCount> Free{};
    std::array<std::size_t, ClassCount> FreeCount{};
};

Pools& ThePools()
{
    // Never destroyed: Bullet objects in static storage may be freed after main returns.
    static Pools* pools = new Pools();
    return *pools;
}

// A new block of class `cls`, from the C allocator.
void* NewBlock(std::size_t cls)
{
    void* base = std::malloc(sizeof(Header) + (cls + 1) * Granule);
    if (base == nullptr) {
        return nullptr;
    }
    auto* header = static_cast<Header*>(base);
    header->Class = static_cast<std::uint32_t>(cls);
    header->Base = base;
    return header + 1;
}

[[maybe_unused]] void* Allocate(std::size_t size, int alignment)
{
    const auto align = static_cast<std::size_t>(alignment > 0 ? alignment : 1);
    if (size <= LargestClass && align <= Granule) {
        const std::size_t cls = size == 0 ? 0 : (size - 1) / Granule;
        Pools& pools = ThePools();
        {
            const std::lock_guard lock(pools.Mutex);
            if (FreeBlock* block = pools.Free[cls]) {
                pools.Free[cls] = block->Next;
                --pools.FreeCount[cls];
                return block;
            }
        }
        return NewBlock(cls);
    }
    // Over-aligned or large: straight from the C allocator, with room to align and a header.
    const std::size_t padded = size + sizeof(Header) + (align > Granule ? align : 0);
    void* base = std::malloc(padded);
    if (base == nullptr) {
        return nullptr;
    }
    auto address = reinterpret_cast<std::uintptr_t>(base) + sizeof(Header);
    if (align > Granule) {
        address = (address + align - 1) / align * align;
    }
    Header* header = reinterpret_cast<Header*>(address) - 1;
    header->Class = Unpooled;
    header->Base = base;
    return reinterpret_cast<void*>(address);
}

[[maybe_unused]] void Free(void* memory)
{
    if (memory == nullptr) {
        return;
    }
    Header* header = static_cast<Header*>(memory) - 1;
    if (header->Class == Unpooled) {
        std::free(header->Base);
        return;
    }
    Pools& pools = ThePools();
    const std::lock_guard lock(pools.Mutex);
    auto* block = static_cast<FreeBlock*>(memory);
    block->Next = pools.Free[header->Class];
    pools.Free[header->Class] = block;
    ++pools.FreeCount[header->Class];
}

} // namespace

namespace engine::bullet {

void GrowEmptyPairCache(btOverlappingPairCache& cache, btDispatcher& dispatcher, int pairs)
{
    // n proxies make n (n - 1) / 2 pairs.
    int proxies = 2;
    while (proxies * (proxies - 1) / 2 < pairs) {
        ++proxies;
    }
    std::vector<btBroadphaseProxy> standIns(static_cast<std::size_t>(proxies));
    for (int i = 0; i < proxies; ++i) {
        btBroadphaseProxy& proxy = standIns[static_cast<std::size_t>(i)];
        proxy.m_collisionFilterGroup = -1;
        proxy.m_collisionFilterMask = -1;
        proxy.m_uniqueId = -1 - i; // apart from every real proxy's
    }
    int added = 0;
    for (int i = 0; i < proxies && added < pairs; ++i) {
        for (int j = i + 1; j < proxies && added < pairs; ++j, ++added) {
            cache.addOverlappingPair(&standIns[static_cast<std::size_t>(i)], &standIns[static_cast<std::size_t>(j)]);
        }
    }
    added = 0;
    for (int i = 0; i < proxies && added < pairs; ++i) {
        for (int j = i + 1; j < proxies && added < pairs; ++j, ++added) {
            cache.removeOverlappingPair(&standIns[static_cast<std::size_t>(i)], &standIns[static_cast<std::size_t>(j)],
                                        &dispatcher);
        }
    }
}

void KeepFreeBlocks(std::size_t size, std::size_t count)
{
#if defined(__SANITIZE_ADDRESS__)
    (void)size;
    (void)count;
#else
    if (size == 0 || size > LargestClass) {
        return;
    }
    const std::size_t cls = (size - 1) / Granule;
    Pools& pools = ThePools();
    for (;;) {
        {
            const std::lock_guard lock(pools.Mutex);
            if (pools.FreeCount[cls] >= count) {
                return;
            }
        }
        void* block = NewBlock(cls);
        if (block == nullptr) {
            return;
        }
        Free(block);
    }
#endif
}

// Installed while the program starts, before anything can ask Bullet for memory (worlds are made
// at run time); PhysicsWorld refers to this, so that the linker keeps it. Under AddressSanitizer
// Bullet keeps the C allocator, so that the sanitizer sees every block.
extern const bool MemoryPoolsInstalled = [] {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    btAlignedAllocSetCustomAligned(&Allocate, &Free);
    return true;
#endif
}();

} // namespace engine::bullet
