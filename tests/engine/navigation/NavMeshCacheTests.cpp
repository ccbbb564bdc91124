/*
 * Checks that a navigation mesh built once is saved under a key made from its input and served
 * again in place of a new build, and that a damaged file or a blocked folder costs no more than a
 * rebuild. Outcomes of NavMesh::Build are read from outside: where the mesh says it came from, how
 * far the shared build count moved, and what was logged meanwhile. The fixture supplies a private
 * folder whose files are damaged, moved or blocked between builds. Meshes are compared by the
 * paths and counts they give, and the last test drives the file writer directly from two threads.
 */
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshCache.h"

#include "NavTestScenes.h"

#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::NavMesh;
using engine::NavMeshCache;
using engine::NavMeshPath;
using engine::NavMeshSource;

namespace fs = std::filesystem;

// gtest makes a new fixture for each test, so the hooks run and the folder is cleared before every
// test body. The tests that expect an absolute BuildCount of 1 or 2 need the count to start from
// zero.
class NavMeshCacheTest : public ::testing::Test {
protected:
    NavMeshCacheTest()
    {
        engine::StartupHooks::RunAll();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep tests that run side by side in separate
        // processes out of each other's files. The cache folder is one level down, which leaves
        // room beside it for other files of the same test.
        m_Folder = fs::temp_directory_path() /
                   ("chase-navcache-" + std::to_string(getpid()) + "-" + test->name()) / "navcache";
        // A process id can come round again, so leftovers of an earlier run are cleared first. The
        // folder is not created here: the code under test has to make it.
        fs::remove_all(m_Folder.parent_path());
    }
    // Removing the parent also takes what a test put beside the cache folder, such as the baked
    // assets.
    ~NavMeshCacheTest() override { fs::remove_all(m_Folder.parent_path()); }

    fs::path m_Folder;
};

// In WallRoom the two points lie on either side of the wall, so the corners depend on the mesh's
// shape and not just on its ends. In LinkCourse both lie on the first floor.
std::vector<engine::Vector3> Corners(const NavMesh& mesh)
{
    NavMeshPath path;
    mesh.CalculatePath({2.0f, 0.0f, 2.0f}, {8.0f, 0.0f, 2.0f}, path);
    return path.Corners;
}

TEST_F(NavMeshCacheTest, SecondBuildOfTheSameInputLoadsFromDisk)
{
    const NavMeshSource source = chase::testing::WallRoom();
    const auto first = NavMesh::Build(source, {}, m_Folder);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(NavMesh::BuildCount(), 1);
    EXPECT_FALSE(first->LoadedFromCache());
    const fs::path file = NavMeshCache::FilePath(m_Folder, first->Key());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(file.filename().string().size(), 16u + 4u) << "16 hex digits and .bin";

    const auto second = NavMesh::Build(source, {}, m_Folder);
    ASSERT_NE(second, nullptr);
    // The count stands still because a load from disk is not a build.
    EXPECT_EQ(NavMesh::BuildCount(), 1);
    EXPECT_TRUE(second->LoadedFromCache());
    EXPECT_EQ(Corners(*second), Corners(*first));
    EXPECT_EQ(second->PolygonCount(), first->PolygonCount());

    // Without a folder nothing is cached.
    ASSERT_NE(NavMesh::Build(source), nullptr);
    // The file of the same input still lies in m_Folder, yet the count goes up: without a folder
    // argument that file is not looked for.
    EXPECT_EQ(NavMesh::BuildCount(), 2);
}

TEST_F(NavMeshCacheTest, AnyChangeOfTheInputMissesTheCache)
{
    // Each variant below differs from this source in one respect, so a key that left out that part
    // of the input would fail its own check.
    const NavMeshSource source = chase::testing::WallRoom();
    const std::uint64_t key = NavMeshCache::Key(source, {});

    NavMeshSource moved = source;
    // A shift of 1 cm is enough: the key follows the exact input, not whether the resulting mesh
    // would differ.
    moved.Vertices[5].x += 0.01f;
    engine::NavMeshBuildSettings wider;
    wider.AgentRadius = 0.5f;
    NavMeshSource linked = source;
    linked.Links.push_back({.Start = {1.0f, 0.0f, 1.0f}, .End = {1.0f, 0.0f, 9.0f}});
    NavMeshSource tagged = source;
    tagged.AreaBoxes.push_back({{0.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 2});

    EXPECT_NE(NavMeshCache::Key(moved, {}), key);
    EXPECT_NE(NavMeshCache::Key(source, wider), key);
    EXPECT_NE(NavMeshCache::Key(linked, {}), key);
    EXPECT_NE(NavMeshCache::Key(tagged, {}), key);
    // A second, separately made source gives the same key, so the key rests on the contents and
    // not on addresses or on anything left over from an earlier call.
    EXPECT_EQ(NavMeshCache::Key(chase::testing::WallRoom(), {}), key);

    ASSERT_NE(NavMesh::Build(source, {}, m_Folder), nullptr);
    // The folder already holds the mesh of the unmoved source. The second build still counts,
    // because its key leads to another file.
    ASSERT_NE(NavMesh::Build(moved, {}, m_Folder), nullptr);
    EXPECT_EQ(NavMesh::BuildCount(), 2);
}

TEST_F(NavMeshCacheTest, DamagedFileIsRebuiltAndReplaced)
{
    const NavMeshSource source = chase::testing::WallRoom();
    const auto original = NavMesh::Build(source, {}, m_Folder);
    ASSERT_NE(original, nullptr);
    const fs::path file = NavMeshCache::FilePath(m_Folder, original->Key());
    const auto size = fs::file_size(file);

    // Apply changes the file in place when it is called, not when the table is made, so each
    // damage meets the file as the pass before left it.
    struct Damage {
        const char* Name;
        std::function<void()> Apply;
    };
    // Opening for both reading and writing keeps the existing contents; opening for writing alone
    // would empty the file. The stream closes when the lambda returns, so the bytes are on disk
    // before the next build reads them.
    auto overwrite = [&](std::streamoff at, const std::string& bytes) {
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(at);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    // The cases cover the mesh data, the length and the file's own header: its first bytes, and
    // the eight bytes at offset 8 that tie the file to its input.
    const Damage damages[] = {
        {"a byte of the mesh changed", [&] { overwrite(static_cast<std::streamoff>(size / 2), "\x5a\xa5"); }},
        {"cut short", [&] { fs::resize_file(file, size - 100); }},
        {"empty", [&] { fs::resize_file(file, 0); }},
        {"not a mesh file", [&] { overwrite(0, "JUNK"); }},
        {"written for another input", [&] { overwrite(8, "\x01\x02\x03\x04\x05\x06\x07\x08"); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.Name);
        damage.Apply();
        // Counted afresh in each pass, since every pass adds one build. The log is also captured
        // per pass, so a warning from an earlier damage cannot satisfy this one.
        const int builds = NavMesh::BuildCount();
        LogCapture log;
        const auto rebuilt = NavMesh::Build(source, {}, m_Folder);
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_FALSE(rebuilt->LoadedFromCache());
        EXPECT_EQ(NavMesh::BuildCount(), builds + 1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "damaged"));
        EXPECT_EQ(Corners(*rebuilt), Corners(*original));
        // The file was written again and serves the next build.
        EXPECT_EQ(fs::file_size(file), size);
        // This load also readies the next pass, which needs a whole file to damage.
        const auto loaded = NavMesh::Build(source, {}, m_Folder);
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(loaded->LoadedFromCache());
    }
}

// A file whose header is right for its bytes (as one written on purpose would be) but whose mesh
// is not laid out as a built one: Detour would index its arrays with the bad counts, so the file
// counts as damaged and the mesh is built again.
TEST_F(NavMeshCacheTest, MeshDataThatDoesNotHoldTogetherIsRebuilt)
{
    // This scene has off-mesh links, so its data also holds the connections that some of the
    // faults below aim at.
    const NavMeshSource source = chase::testing::LinkCourse();
    const auto original = NavMesh::Build(source, {}, m_Folder);
    ASSERT_NE(original, nullptr);
    ASSERT_GT(original->LinkCount(), 0);
    // The checks pass the data the builder writes.
    ASSERT_TRUE(NavMesh::Build(source, {}, m_Folder)->LoadedFromCache());
    const fs::path file = NavMeshCache::FilePath(m_Folder, original->Key());
    std::vector<char> good(fs::file_size(file));
    // The temporary stream is closed at the end of this statement, so it does not hold the file
    // open while the loop rewrites it.
    std::ifstream(file, std::ios::binary).read(good.data(), static_cast<std::streamsize>(good.size()));

    constexpr std::size_t FileHeader = 32;
    // The Detour data starts straight after the cache's own 32 bytes. With Detour's header of 100
    // bytes the vertices start at 132, and 10 vertices of 12 bytes each would put the first
    // polygon at 252.
    constexpr std::size_t Vertices = FileHeader + sizeof(dtMeshHeader);
    dtMeshHeader mesh;
    // Copied out rather than read through a cast pointer, as a char buffer need not hold a
    // dtMeshHeader object or be aligned for one.
    std::memcpy(&mesh, good.data() + FileHeader, sizeof mesh);
    // Detour's layout: the header, then vertices, polygons, links and detail meshes, each array
    // padded to 4 bytes (all of these sizes already are).
    const std::size_t firstPolygon = Vertices + sizeof(float) * 3 * static_cast<std::size_t>(mesh.vertCount);
    // The link array is sized by maxLinkCount, the room set aside, and not by the number of links
    // in use.
    const std::size_t firstDetail = firstPolygon + sizeof(dtPoly) * static_cast<std::size_t>(mesh.polyCount) +
                                    sizeof(dtLink) * static_cast<std::size_t>(mesh.maxLinkCount);
    // Value is written as its first Size bytes in memory. For sizes 1 and 2 those are the low
    // bytes only on a little-endian machine, where 0xfffe lands as fe ff.
    struct Fault {
        const char* Name;
        std::size_t At;
        std::uint32_t Value;
        std::size_t Size;
    };
    const Fault faults[] = {
        {"more vertices than the data holds", FileHeader + offsetof(dtMeshHeader, vertCount),
         static_cast<std::uint32_t>(mesh.vertCount + 1000), 4},
        {"no room for links", FileHeader + offsetof(dtMeshHeader, maxLinkCount), 0, 4},
        {"off-mesh connections past the polygons", FileHeader + offsetof(dtMeshHeader, offMeshBase),
         static_cast<std::uint32_t>(mesh.polyCount + 3), 4},
        {"a polygon corner past the vertices", firstPolygon + offsetof(dtPoly, verts), 0xfffe, 2},
        {"a vertex that is not a number", Vertices, 0x7fc00000, 4},
        {"a vertex far beyond any map", Vertices, 0x7149f2ca, 4}, // 1e30
        {"a polygon without detail triangles", firstDetail + offsetof(dtPolyDetail, triCount), 0, 1},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.Name);
        // Starting from the good bytes each time leaves one fault per file, so a rejection can be
        // traced to the named case.
        std::vector<char> forged = good;
        std::memcpy(forged.data() + fault.At, &fault.Value, fault.Size);
        // The checksum is taken again after the fault is planted. With the old one the file would
        // be turned down for its checksum, and the checks on the mesh's layout would not be
        // reached.
        const std::uint64_t checksum = NavMeshCache::Hash(
            {reinterpret_cast<const unsigned char*>(forged.data()) + FileHeader, forged.size() - FileHeader});
        // The checksum sits at bytes 24 to 31, outside the range it covers, so storing it does not
        // change its own value.
        std::memcpy(forged.data() + 24, &checksum, sizeof checksum);
        // The temporary stream flushes and closes at the end of the statement, before Build opens
        // the file.
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(forged.data(), static_cast<std::streamsize>(forged.size()));

        const int builds = NavMesh::BuildCount();
        LogCapture log;
        const auto rebuilt = NavMesh::Build(source, {}, m_Folder);
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_FALSE(rebuilt->LoadedFromCache());
        EXPECT_EQ(NavMesh::BuildCount(), builds + 1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "damaged"));
        EXPECT_EQ(rebuilt->PolygonCount(), original->PolygonCount());
    }
}

// Meshes baked into the assets (as app/bake-navmeshes bakes the shipped maps) load without a
// build and without writing the cache; a changed input misses them, and a damaged one is built
// over with a warning, the asset left as it is.
TEST_F(NavMeshCacheTest, BakedMeshOfTheSameInputLoadsFromTheAssets)
{
    // Placed beside the cache folder, so that clearing the cache leaves the assets alone while the
    // fixture still removes both.
    const fs::path assets = m_Folder.parent_path() / "assets";
    const fs::path previousRoot = engine::Assets::Root();
    engine::Assets::SetRoot(assets);
    // The asset root is shared by the whole process. A failed ASSERT returns from the test at
    // once, so a destructor puts the root back on every way out.
    struct RestoreRoot {
        fs::path Root;
        ~RestoreRoot() { engine::Assets::SetRoot(Root); }
    } restore{previousRoot};

    const NavMeshSource source = chase::testing::LinkCourse();
    const auto built = NavMesh::Build(source);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetOrigin(), NavMesh::Origin::Built);
    // The cache's file of the input is what a bake ships.
    const fs::path baked = assets / NavMeshCache::BakedAssetPath(built->Key());
    // The build above had no folder and wrote no file; this one writes the file that is then moved
    // into the assets.
    ASSERT_NE(NavMesh::Build(source, {}, m_Folder), nullptr);
    fs::create_directories(baked.parent_path());
    fs::rename(NavMeshCache::FilePath(m_Folder, built->Key()), baked);
    // With the cache gone, the next load can come only from the assets, and a folder that
    // reappears would show that something was written.
    fs::remove_all(m_Folder);
    EXPECT_EQ(baked.parent_path().filename(), NavMeshCache::BakedFolder);

    int builds = NavMesh::BuildCount();
    const auto loaded = NavMesh::Build(source, {}, m_Folder);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetOrigin(), NavMesh::Origin::Baked);
    EXPECT_FALSE(loaded->LoadedFromCache());
    EXPECT_EQ(NavMesh::BuildCount(), builds);
    EXPECT_FALSE(fs::exists(m_Folder)) << "nothing to cache";
    EXPECT_EQ(Corners(*loaded), Corners(*built));
    ASSERT_EQ(loaded->LinkCount(), built->LinkCount());
    for (int i = 0; i < loaded->LinkCount(); ++i) {
        EXPECT_EQ(loaded->IsLinkConnected(i), built->IsLinkConnected(i)) << "link " << i;
    }

    NavMeshSource moved = source;
    moved.Vertices[0].x += 0.01f;
    // This build fills the cache again, but under the moved source's key, so the unchanged source
    // still has no cache file when its baked mesh is damaged below.
    const auto changed = NavMesh::Build(moved, {}, m_Folder);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->GetOrigin(), NavMesh::Origin::Built);
    EXPECT_EQ(NavMesh::BuildCount(), builds + 1);

    const auto size = fs::file_size(baked);
    // One missing byte is enough for the baked file to be turned down.
    fs::resize_file(baked, size - 1);
    builds = NavMesh::BuildCount();
    LogCapture log;
    const auto rebuilt = NavMesh::Build(source, {}, m_Folder);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->GetOrigin(), NavMesh::Origin::Built);
    EXPECT_EQ(NavMesh::BuildCount(), builds + 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "baked mesh"));
    EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
    EXPECT_EQ(Corners(*rebuilt), Corners(*built));
    EXPECT_EQ(fs::file_size(baked), size - 1) << "the game never writes its assets";
    // The build went to the cache, which serves the next load as before.
    EXPECT_TRUE(NavMesh::Build(source, {}, m_Folder)->LoadedFromCache());
}

TEST_F(NavMeshCacheTest, FolderThatCannotBeMadeOnlyCostsTheCache)
{
    // A file where the folder should be.
    fs::create_directories(m_Folder.parent_path());
    // An ordinary file now holds the folder's path, so no directory can be created there. The mesh
    // must still come back, with a warning in place of an error.
    std::ofstream(m_Folder) << "in the way";
    LogCapture log;
    const auto mesh = NavMesh::Build(chase::testing::WallRoom(), {}, m_Folder);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Navigation mesh cache"));
    EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
}

} // namespace

namespace {

// Two games started at once on a fresh data folder both build the mesh and write the same cache
// file: each write must land whole, whichever comes last, without the other's temporary file
// getting in its way.
TEST_F(NavMeshCacheTest, WritersOfTheSameFileAtOnceEachLandAWholeFile)
{
    // The folder does not exist yet, so both threads may also meet while creating it.
    const fs::path file = m_Folder / "shared.bin";
    const std::vector<unsigned char> data(256 * 1024, 7);
    // Both threads add to this count, so it is atomic, and it is checked on the main thread after
    // the join.
    std::atomic<int> failures = 0;
    // Each thread writes 40 times, 80 writes in all. Both run in one process, so a temporary name
    // made from the process id alone would be the same for both.
    const auto write = [&] {
        for (int i = 0; i < 40; ++i) {
            failures += NavMeshCache::Write(file, 42, data) ? 0 : 1;
        }
    };
    const LogCapture log;
    std::thread other(write);
    write();
    other.join();

    EXPECT_EQ(failures, 0);
    std::vector<unsigned char> read;
    // Both threads write the same bytes under key 42, so the expected contents do not depend on
    // which write came last.
    EXPECT_EQ(NavMeshCache::Read(file, 42, read), NavMeshCache::ReadResult::Loaded);
    EXPECT_EQ(read, data);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_Folder)) {
        ++files;
    }
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

} // namespace
