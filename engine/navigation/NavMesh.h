#pragma once

#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshArea.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshPath.h"
#include "engine/navigation/NavMeshSource.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

// A navigation mesh: the walkable surface of a map as convex polygons, with its off-mesh links,
// and the point and path queries on it. Built once from the map's static geometry (or loaded from
// the cache); the current map's mesh is the one the NavMeshSystem holds.
//
// Queries find the surface within PointSearchExtents of a point (horizontally and vertically),
// and cost each stretch of path by its length times its area's cost (NavMeshArea). Main thread
// only; queries do not allocate, except for the corners they return.
class NavMesh {
public:
    // Half size (m) of the box around a point in which queries look for the surface: an end of
    // a path, a destination, an agent's position.
    static constexpr Vector3 PointSearchExtents{1.0f, 2.0f, 1.0f};

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Where a mesh came from: Recast, the cache folder, or the meshes baked with the game's assets.
    enum class Origin { Built, Cache, Baked };

    // Loads the mesh of `source` baked with the game's assets (NavMeshCache::BakedFolder), or
    // from `cacheFolder` when a file for the same input is there (an empty folder: no cache), or
    // builds it and writes it to `cacheFolder`. A file that cannot be used is logged as a
    // warning, rebuilt and written again. Null (with a logged error) when the source or the settings
    // cannot be built; links whose ends find no surface are logged as warnings and stay unusable.
    static std::unique_ptr<NavMesh> Build(const NavMeshSource& source, const NavMeshBuildSettings& settings = {},
                                          const std::filesystem::path& cacheFolder = {});
    // The mesh of the current navigation system; null when there is none.
    static NavMesh* Current();
    // Recast builds run since start-up (cache loads do not count).
    static int BuildCount();

    // The area index of a name ("Walkable", "Not Walkable", "Jump"); -1 when no area has it.
    static int GetAreaFromName(std::string_view name) { return NavMeshArea::FromName(name); }

    // The point of the surface nearest to `position` within maxDistance metres (> 0). False,
    // and hit.Hit false, when there is none.
    bool SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance) const;
    // The path between two points near the surface, crossing active links. True with status
    // PathComplete or PathPartial (the end cannot be reached: the path ends nearest to it);
    // false with PathInvalid and no corners when either end is off the mesh.
    bool CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) const;

    // The links of the source, in its order.
    int LinkCount() const { return static_cast<int>(m_Links.size()); }
    const NavMeshLink& Link(int index) const;
    // False when an end of the link found no surface: paths never use it.
    bool IsLinkConnected(int index) const;
    // A switched-off link stays in the mesh but paths no longer cross it. An index out of range
    // is logged as an error and ignored.
    bool IsLinkActive(int index) const;
    void SetLinkActive(int index, bool active);

    const NavMeshBuildSettings& Settings() const { return m_Settings; }
    // The cache key of the input the mesh was made from.
    std::uint64_t Key() const { return m_Key; }
    Origin GetOrigin() const { return m_Origin; }
    bool LoadedFromCache() const { return m_Origin == Origin::Cache; }
    // Surface polygons (links not counted).
    int PolygonCount() const;

private:
    friend class NavMeshAgent;
    friend class NavMeshSystem;

    struct LinkState {
        std::uint32_t PolyRef = 0;
        bool Connected = false;
        bool Active = true;
    };

    NavMesh(const NavMeshSource& source, const NavMeshBuildSettings& settings, std::uint64_t key);
    // Takes the Detour tile data; false when Detour cannot read it.
    bool Init(std::vector<unsigned char>& tileData);
    void FindLinks();

    // The filter of paths (surface and active links) or of walking (surface only), with the
    // current area costs.
    void FillFilter(dtQueryFilter& filter, bool withLinks) const;
    // The surface polygon nearest to `position` within `extents`; 0 when none. Answers are
    // remembered for a few points (see NearestAnswer).
    std::uint32_t FindNearest(const Vector3& position, const Vector3& extents, Vector3& nearest) const;
    // The index of the link whose polygon `ref` is; -1 when it is none.
    int LinkIndexOfPolygon(std::uint32_t ref) const;
    int AreaOfPolygon(std::uint32_t ref) const;

    dtNavMesh& Detour() const { return *m_NavMesh; }
    dtNavMeshQuery& Query() const { return *m_Query; }

    NavMeshBuildSettings m_Settings;
    std::uint64_t m_Key = 0;
    Origin m_Origin = Origin::Built;
    std::vector<NavMeshLink> m_Links;
    std::vector<LinkState> m_LinkStates;
    dtNavMesh* m_NavMesh = nullptr;
    dtNavMeshQuery* m_Query = nullptr;

    // The last few answers of FindNearest. Agents often ask about the very same point in one
    // frame (the hunters chasing one survivor each ask where it stands), and the surface polygons
    // never change while the mesh lives (switching a link changes only the link's polygon, which
    // the nearest-surface query never looks at), so the answer for the same point and box, bit
    // for bit, is the one Detour gave before.
    struct NearestAnswer {
        Vector3 Position;
        Vector3 Extents;
        Vector3 Nearest;
        std::uint32_t Polygon = 0;
    };
    static constexpr int RememberedAnswers = 8;
    mutable std::array<NearestAnswer, RememberedAnswers> m_NearestAnswers{};
    mutable int m_NearestAnswerCount = 0;
    mutable int m_NextNearestAnswer = 0;
};

} // namespace engine
