#include "engine/navigation/NavMesh.h"

#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshCache.h"
#include "engine/navigation/NavMeshSystem.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <array>
#include <cassert>
#include <cmath>
#include <cstring>

namespace engine {

static_assert(sizeof(dtPolyRef) == sizeof(std::uint32_t), "the engine keeps polygon references in 32 bits");

namespace {

// Search nodes of one query: enough for a path across any map one tile holds.
constexpr int QueryNodes = 4096;
constexpr int MaxPathPolygons = 255;
constexpr int MaxPathCorners = 128;

int g_BuildCount = 0;

void ResetBuildCount() { g_BuildCount = 0; }
CHASE_STARTUP_HOOK(ResetBuildCount);

} // namespace

float NavMeshPath::Length() const
{
    float length = 0.0f;
    for (std::size_t i = 1; i < Corners.size(); ++i) {
        length += Vector3::Distance(Corners[i - 1], Corners[i]);
    }
    return length;
}

NavMesh::NavMesh(const NavMeshSource& source, const NavMeshBuildSettings& settings, std::uint64_t key)
    : m_Settings(settings), m_Key(key), m_Links(source.Links), m_LinkStates(source.Links.size())
{
}

NavMesh::~NavMesh()
{
    dtFreeNavMeshQuery(m_Query);
    dtFreeNavMesh(m_NavMesh);
}

int NavMesh::BuildCount() { return g_BuildCount; }

NavMesh* NavMesh::Current()
{
    NavMeshSystem* system = NavMeshSystem::Current();
    return system != nullptr ? system->Mesh() : nullptr;
}

std::unique_ptr<NavMesh> NavMesh::Build(const NavMeshSource& source, const NavMeshBuildSettings& settings,
                                        const std::filesystem::path& cacheFolder)
{
    if (!NavMeshBuilder::Validate(source, settings)) {
        return nullptr;
    }
    const std::uint64_t key = NavMeshCache::Key(source, settings);
    std::unique_ptr<NavMesh> mesh(new NavMesh(source, settings, key));
    std::vector<unsigned char> tileData;
    std::filesystem::path cacheFile;
    if (!cacheFolder.empty()) {
        cacheFile = NavMeshCache::FilePath(cacheFolder, key);
        switch (NavMeshCache::Read(cacheFile, key, tileData)) {
        case NavMeshCache::ReadResult::Loaded:
            if (mesh->Init(tileData)) {
                mesh->m_LoadedFromCache = true;
                mesh->FindLinks();
                return mesh;
            }
            [[fallthrough]];
        case NavMeshCache::ReadResult::Corrupt:
            Log::Warning("Navigation mesh cache: '{}' is damaged; building the mesh again", cacheFile.string());
            mesh.reset(new NavMesh(source, settings, key));
            break;
        case NavMeshCache::ReadResult::Missing:
            break;
        }
    }

    ++g_BuildCount;
    if (!NavMeshBuilder::Build(source, settings, tileData)) {
        return nullptr;
    }
    if (!cacheFile.empty()) {
        NavMeshCache::Write(cacheFile, key, tileData);
    }
    if (!mesh->Init(tileData)) {
        Log::Error("Navigation mesh: Detour cannot read the mesh it was given");
        return nullptr;
    }
    mesh->FindLinks();
    return mesh;
}

bool NavMesh::Init(std::vector<unsigned char>& tileData)
{
    if (tileData.size() < sizeof(dtMeshHeader)) {
        return false;
    }
    // Detour keeps (and later frees) a buffer of its own allocator; when it refuses the data the
    // buffer stays ours.
    auto* data = static_cast<unsigned char*>(dtAlloc(tileData.size(), DT_ALLOC_PERM));
    m_NavMesh = dtAllocNavMesh();
    if (data == nullptr || m_NavMesh == nullptr) {
        dtFree(data);
        return false;
    }
    std::memcpy(data, tileData.data(), tileData.size());
    if (dtStatusFailed(m_NavMesh->init(data, static_cast<int>(tileData.size()), DT_TILE_FREE_DATA))) {
        dtFree(data);
        dtFreeNavMesh(m_NavMesh);
        m_NavMesh = nullptr;
        return false;
    }
    m_Query = dtAllocNavMeshQuery();
    return m_Query != nullptr && !dtStatusFailed(m_Query->init(m_NavMesh, QueryNodes));
}

void NavMesh::FindLinks()
{
    const dtNavMesh& nav = *m_NavMesh;
    const dtMeshTile* tile = nav.getTile(0);
    if (tile != nullptr && tile->header != nullptr) {
        const dtPolyRef base = nav.getPolyRefBase(tile);
        for (int i = 0; i < tile->header->offMeshConCount; ++i) {
            const dtOffMeshConnection& connection = tile->offMeshCons[i];
            const auto index = static_cast<std::size_t>(connection.userId);
            if (index >= m_LinkStates.size()) {
                continue;
            }
            const dtPoly& poly = tile->polys[connection.poly];
            bool startJoined = false;
            bool endJoined = false;
            for (unsigned int k = poly.firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
                startJoined = startJoined || tile->links[k].edge == 0;
                endJoined = endJoined || tile->links[k].edge == 1;
            }
            LinkState& state = m_LinkStates[index];
            state.PolyRef = base | static_cast<dtPolyRef>(connection.poly);
            state.Connected = startJoined && endJoined;
        }
    }
    for (std::size_t i = 0; i < m_LinkStates.size(); ++i) {
        if (!m_LinkStates[i].Connected) {
            const NavMeshLink& link = m_Links[i];
            Log::Warning("Navigation mesh: link {} from {} to {} does not reach the surface at both ends (within {} m "
                         "across and {} m up or down); it is never used",
                         i, link.Start, link.End, link.Radius, m_Settings.MaxClimb);
        }
    }
}

int NavMesh::PolygonCount() const
{
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(m_NavMesh)->getTile(0);
    return tile != nullptr && tile->header != nullptr ? tile->header->polyCount - tile->header->offMeshConCount : 0;
}

const NavMeshLink& NavMesh::Link(int index) const
{
    assert(index >= 0 && index < LinkCount());
    return m_Links[static_cast<std::size_t>(index)];
}

bool NavMesh::IsLinkConnected(int index) const
{
    return index >= 0 && index < LinkCount() && m_LinkStates[static_cast<std::size_t>(index)].Connected;
}

bool NavMesh::IsLinkActive(int index) const
{
    return index >= 0 && index < LinkCount() && m_LinkStates[static_cast<std::size_t>(index)].Active;
}

void NavMesh::SetLinkActive(int index, bool active)
{
    if (index < 0 || index >= LinkCount()) {
        Log::Error("NavMesh.SetLinkActive: there is no link {} (the mesh has {})", index, LinkCount());
        return;
    }
    LinkState& state = m_LinkStates[static_cast<std::size_t>(index)];
    state.Active = active;
    if (state.PolyRef != 0) {
        const unsigned short flags = NavMeshBuilder::LinkFlag | (active ? 0 : NavMeshBuilder::DisabledFlag);
        m_NavMesh->setPolyFlags(state.PolyRef, flags);
    }
}

void NavMesh::FillFilter(dtQueryFilter& filter, bool withLinks) const
{
    filter.setIncludeFlags(NavMeshBuilder::SurfaceFlag | (withLinks ? NavMeshBuilder::LinkFlag : 0));
    filter.setExcludeFlags(NavMeshBuilder::DisabledFlag);
    for (int area = 0; area < NavMeshArea::Count; ++area) {
        filter.setAreaCost(area, NavMeshArea::Cost(area));
    }
}

std::uint32_t NavMesh::FindNearest(const Vector3& position, const Vector3& extents, Vector3& nearest) const
{
    dtQueryFilter filter;
    FillFilter(filter, false);
    dtPolyRef ref = 0;
    nearest = position;
    if (dtStatusFailed(m_Query->findNearestPoly(&position.x, &extents.x, &filter, &ref, &nearest.x))) {
        return 0;
    }
    return ref;
}

int NavMesh::LinkIndexOfPolygon(std::uint32_t ref) const
{
    const dtOffMeshConnection* connection = m_NavMesh->getOffMeshConnectionByRef(ref);
    if (connection == nullptr || connection->userId >= m_Links.size()) {
        return -1;
    }
    return static_cast<int>(connection->userId);
}

int NavMesh::AreaOfPolygon(std::uint32_t ref) const
{
    unsigned char area = 0;
    if (dtStatusFailed(m_NavMesh->getPolyArea(ref, &area))) {
        return -1;
    }
    return area;
}

bool NavMesh::SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance) const
{
    hit = NavMeshHit{};
    if (!position.IsFinite() || !std::isfinite(maxDistance) || maxDistance <= 0.0f) {
        Log::Error("NavMesh.SamplePosition: needs a finite point and a positive distance (got {} and {})", position,
                   maxDistance);
        return false;
    }
    Vector3 nearest;
    const dtPolyRef ref = FindNearest(position, {maxDistance, maxDistance, maxDistance}, nearest);
    if (ref == 0) {
        return false;
    }
    const float distance = Vector3::Distance(position, nearest);
    if (distance > maxDistance) {
        return false;
    }
    hit.Position = nearest;
    hit.Distance = distance;
    hit.Area = AreaOfPolygon(ref);
    hit.Hit = true;
    return true;
}

bool NavMesh::CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) const
{
    path.Clear();
    if (!from.IsFinite() || !to.IsFinite()) {
        Log::Error("NavMesh.CalculatePath: the ends must be finite (got {} and {})", from, to);
        return false;
    }
    Vector3 start;
    Vector3 end;
    const dtPolyRef startRef = FindNearest(from, PointSearchExtents, start);
    const dtPolyRef endRef = FindNearest(to, PointSearchExtents, end);
    if (startRef == 0 || endRef == 0) {
        return false;
    }
    dtQueryFilter filter;
    FillFilter(filter, true);
    std::array<dtPolyRef, MaxPathPolygons> polygons{};
    int polygonCount = 0;
    const dtStatus status =
        m_Query->findPath(startRef, endRef, &start.x, &end.x, &filter, polygons.data(), &polygonCount, MaxPathPolygons);
    if (dtStatusFailed(status) || polygonCount == 0) {
        return false;
    }
    const bool partial = polygons[static_cast<std::size_t>(polygonCount - 1)] != endRef;
    if (partial) {
        m_Query->closestPointOnPoly(polygons[static_cast<std::size_t>(polygonCount - 1)], &to.x, &end.x, nullptr);
    }
    std::array<Vector3, MaxPathCorners> corners{};
    int cornerCount = 0;
    m_Query->findStraightPath(&start.x, &end.x, polygons.data(), polygonCount, &corners[0].x, nullptr, nullptr,
                              &cornerCount, MaxPathCorners);
    path.Corners.assign(corners.begin(), corners.begin() + cornerCount);
    path.Status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

} // namespace engine
