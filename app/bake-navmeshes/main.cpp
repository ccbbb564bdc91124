// Bakes the navigation mesh of every map in the game's scenes into the assets' NavMeshes folder,
// one file per mesh, named and laid out as the data folder's cache names and lays out its files
// (NavMeshCache). The game then loads a shipped map's mesh instead of building it at its first
// match. A map is baked where its scene places it, as the game creates it when the scene loads;
// a mesh whose input changes afterwards (a map edited without baking again) simply misses the
// baked files and is built at run time, as before.
//
//     bake-navmeshes            write assets/NavMeshes/ (and remove files no scene needs any more)
//     bake-navmeshes --check    exit 1 when the baked files differ from what would be written
#include "app/chase/ChaseTypes.h"
#include "src/ai/NavMeshSurface.h"

#include "engine/assets/Assets.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshCache.h"
#include "engine/physics/PhysicsWorld.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Bake {
    std::string Where; // "Scenes/Menu: Arena", for messages
    std::vector<unsigned char> Tile; // Detour's tile data
};

// Loads every scene of the build list and builds the mesh of each navigation surface it creates,
// keyed as the game keys it. False when a scene or a mesh cannot be made.
bool BakeScenes(std::map<std::uint64_t, Bake>& bakes)
{
    engine::Runtime runtime(engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0});
    engine::PhysicsWorld physics(runtime);
    engine::SceneManager scenes(runtime);
    const int count = engine::SceneManager::SceneCount();
    if (count == 0) {
        std::fprintf(stderr, "bake-navmeshes: no scenes in the build list under '%s'\n",
                     engine::Assets::Root().string().c_str());
        return false;
    }
    for (int index = 0; index < count; ++index) {
        if (!engine::SceneManager::LoadScene(index)) {
            std::fprintf(stderr, "bake-navmeshes: scene %d cannot be loaded\n", index);
            return false;
        }
        std::vector<chase::NavMeshSurface*> surfaces;
        for (engine::Transform* root : runtime.GetWorld().Roots()) {
            root->GetSceneObject().GetComponentsInChildren(surfaces);
        }
        for (const chase::NavMeshSurface* surface : surfaces) {
            const engine::NavMeshSource source = surface->CollectSource();
            const engine::NavMeshBuildSettings settings = chase::NavMeshSurface::BuildSettings();
            const std::uint64_t key = engine::NavMeshCache::Key(source, settings);
            const std::string where = "scene " + std::to_string(index) + ", '" + surface->GetSceneObject().Name() + "'";
            if (bakes.contains(key)) {
                continue;
            }
            Bake bake{.Where = where, .Tile = {}};
            if (!engine::NavMeshBuilder::Validate(source, settings) ||
                !engine::NavMeshBuilder::Build(source, settings, bake.Tile)) {
                std::fprintf(stderr, "bake-navmeshes: the mesh of %s cannot be built\n", where.c_str());
                return false;
            }
            bakes.emplace(key, std::move(bake));
        }
    }
    return true;
}

std::vector<unsigned char> ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The baked files in `folder` that no surface asks for.
std::vector<fs::path> Leftovers(const fs::path& folder, const std::map<std::uint64_t, Bake>& bakes)
{
    std::vector<fs::path> leftovers;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        bool wanted = false;
        for (const auto& [key, bake] : bakes) {
            wanted = wanted || entry.path().filename() == engine::NavMeshCache::FilePath({}, key).filename();
        }
        if (!wanted) {
            leftovers.push_back(entry.path());
        }
    }
    return leftovers;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Bakes the navigation meshes of the game's maps into its assets."};
    bool check = false;
    std::string assets;
    app.add_flag("--check", check, "Change nothing; exit 1 when the baked meshes are not those a bake writes now");
    app.add_option("--assets", assets, "Folder of the game's data (default: the one the game reads)");
    CLI11_PARSE(app, argc, argv);

    // The scenes' other objects have no navigation system, no store and no window to talk to here;
    // their warnings about it are not the bake's business.
    engine::Log::SetPrintLevel(engine::LogLevel::Error);
    engine::StartupHooks::RunAll();
    chase::RegisterChaseTypes();
    if (!assets.empty()) {
        engine::Assets::SetRoot(assets);
    }
    const fs::path folder = engine::Assets::Root() / engine::NavMeshCache::BakedFolder;
    std::map<std::uint64_t, Bake> bakes;
    if (!BakeScenes(bakes)) {
        return 1;
    }
    std::error_code error;

    int stale = 0;
    for (const auto& [key, bake] : bakes) {
        const fs::path file = engine::NavMeshCache::FilePath(folder, key);
        const std::string name = engine::NavMeshCache::BakedAssetPath(key);
        if (fs::exists(file, error) && ReadBytes(file) == engine::NavMeshCache::FileImage(key, bake.Tile)) {
            std::printf("%s: %s, up to date\n", name.c_str(), bake.Where.c_str());
            continue;
        }
        if (check) {
            std::fprintf(stderr, "bake-navmeshes: %s (%s) is %s\n", name.c_str(), bake.Where.c_str(),
                         fs::exists(file, error) ? "not what a build makes now" : "missing");
            ++stale;
            continue;
        }
        if (!engine::NavMeshCache::Write(file, key, bake.Tile)) {
            std::fprintf(stderr, "bake-navmeshes: cannot write '%s'\n", file.string().c_str());
            return 1;
        }
        std::printf("%s: %s, baked\n", name.c_str(), bake.Where.c_str());
    }
    for (const fs::path& leftover : Leftovers(folder, bakes)) {
        if (check) {
            std::fprintf(stderr, "bake-navmeshes: '%s' belongs to no map of the scenes\n", leftover.string().c_str());
            ++stale;
        } else {
            fs::remove(leftover, error);
            std::printf("%s: removed, no map of the scenes needs it\n", leftover.filename().string().c_str());
        }
    }
    if (stale > 0) {
        std::fprintf(stderr, "bake-navmeshes: run build/bin/bake-navmeshes to bake the maps' navigation meshes again\n");
        return 1;
    }
    return 0;
}
