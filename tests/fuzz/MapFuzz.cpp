// Any bytes as a map file: loaded as a template and copied into a running world as the menu scene
// copies "Maps/Arena", so its navigation surface builds a mesh from the input's geometry and links
// and its map component gathers the markers; then paths are asked for between the markers, as
// bots ask, and a frame runs. Whatever the bytes, the game must log and go on.
#include "tests/fuzz/FuzzSupport.h"

#include "src/ai/NavMeshSurface.h"
#include "src/game/Map.h"
#include "src/game/SpawnPoint.h"
#include "src/game/Waypoint.h"

#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshPath.h"

#include <vector>

namespace {

// At most this many markers are paired up for path queries: a map may hold thousands.
constexpr std::size_t MaxQueriedMarkers = 8;

void QueryPaths(const engine::NavMesh& mesh, const chase::Map& map)
{
    std::vector<engine::Vector3> points;
    for (const chase::SpawnPoint* spawn : map.SpawnPoints()) {
        points.push_back(spawn->GetTransform().Position());
    }
    for (const chase::Waypoint* waypoint : map.Waypoints()) {
        points.push_back(waypoint->GetTransform().Position());
    }
    if (points.size() > MaxQueriedMarkers) {
        points.resize(MaxQueriedMarkers);
    }
    for (const engine::Vector3& from : points) {
        engine::NavMeshHit hit;
        static_cast<void>(mesh.SamplePosition(from, hit, 2.0f));
        for (const engine::Vector3& to : points) {
            engine::NavMeshPath path;
            static_cast<void>(mesh.CalculatePath(from, to, path));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace chase::fuzz;
    WriteFile(ScratchRoot() / "Maps/Fuzz.json", {data, size});
    FreshStart();
    {
        GameRuntime game;
        const std::shared_ptr<engine::Template> asset = engine::Assets::LoadTemplate("Maps/Fuzz");
        engine::SceneObject* copy = asset != nullptr && asset->IsValid() ? asset->Instantiate() : nullptr;
        if (copy != nullptr) {
            const auto* map = copy->GetComponent<chase::Map>();
            const auto* surface = copy->GetComponent<chase::NavMeshSurface>();
            if (map != nullptr && surface != nullptr && surface->Mesh() != nullptr) {
                QueryPaths(*surface->Mesh(), *map);
            }
            game.Runtime.RunFrame();
        }
    }
    PruneNavigationCache();
    return 0;
}
