// Any bytes as the navigation cache's file for a known geometry, read by the same call the game
// makes when a map is created (NavMesh::Build with a cache folder), then queried for a path. The
// bytes go in twice: as they are, and with a header made right for them (magic, version, key,
// size and checksum), as a file someone wrote on purpose would be, so that the tile data behind
// the header is checked too. A file that does not hold a valid mesh must be rebuilt over, never
// crash the game.
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/NavCacheInput.h"

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshCache.h"
#include "engine/navigation/NavMeshPath.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t HeaderSize = 32;

void BuildAndQuery(const std::filesystem::path& folder, const engine::NavMeshSource& source)
{
    const std::unique_ptr<engine::NavMesh> mesh = engine::NavMesh::Build(source, {}, folder);
    if (mesh != nullptr) {
        engine::NavMeshPath path;
        static_cast<void>(mesh->CalculatePath({-3.0f, 1.0f, -3.0f}, {4.0f, 0.0f, 4.0f}, path));
        engine::NavMeshHit hit;
        static_cast<void>(mesh->SamplePosition({0.0f, 0.0f, 0.0f}, hit, 2.0f));
        for (int i = 0; i < mesh->LinkCount(); ++i) {
            static_cast<void>(mesh->IsLinkConnected(i));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace chase::fuzz;
    static const engine::NavMeshSource source = NavCacheSource();
    static const std::uint64_t key = engine::NavMeshCache::Key(source, {});
    const std::filesystem::path folder = ScratchRoot() / "navcache";
    const std::filesystem::path file = engine::NavMeshCache::FilePath(folder, key);
    FreshStart();

    WriteFile(file, {data, size});
    BuildAndQuery(folder, source);

    if (size > HeaderSize) {
        std::vector<std::uint8_t> forged(data, data + size);
        const std::uint32_t version = engine::NavMeshCache::FormatVersion;
        const std::uint64_t dataSize = size - HeaderSize;
        const std::uint64_t checksum = engine::NavMeshCache::Hash({forged.data() + HeaderSize, dataSize});
        std::memcpy(forged.data(), "CNAV", 4);
        std::memcpy(forged.data() + 4, &version, sizeof version);
        std::memcpy(forged.data() + 8, &key, sizeof key);
        std::memcpy(forged.data() + 16, &dataSize, sizeof dataSize);
        std::memcpy(forged.data() + 24, &checksum, sizeof checksum);
        WriteFile(file, forged);
        BuildAndQuery(folder, source);
    }
    return 0;
}
