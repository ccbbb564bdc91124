/*
 * Loads or builds a Detour navigation mesh and answers nearest-point and path queries on it. Build
 * tries the baked asset, then the cache folder, then the builder; whichever supplies the tile
 * data, Init checks it and gives Detour a copy. FindLinks must follow a successful Init: it ties
 * the tile's off-mesh connections to the source's links, which lets SetLinkActive switch a link by
 * changing polygon flags. SamplePosition and CalculatePath both snap their points to the surface
 * through FindNearest, which remembers recent answers.
 */
#include "engine/navigation/NavMesh.h"

#include "engine/assets/AssetFile.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshCache.h"
#include "engine/navigation/NavMeshSystem.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <span>

namespace engine {

// References pass through std::uint32_t in FindNearest, LinkIndexOfPolygon and AreaOfPolygon; a
// Detour configured for 64-bit references would have them cut short there.
static_assert(sizeof(dtPolyRef) == sizeof(std::uint32_t), "the engine keeps polygon references in 32 bits");

namespace {

// Search nodes of one query: enough for a path across any map one tile holds.
constexpr int QueryNodes = 4096;
// A route through more polygons is cut off at this many. Its last polygon is then not the goal's,
// so CalculatePath reports it as partial.
constexpr int MaxPathPolygons = 255;
constexpr int MaxPathCorners = 128;

// Counts runs of the builder, failed ones included; a mesh loaded from the baked asset or the
// cache does not add to it.
int g_BuildCount = 0;

void ResetBuildCount() { g_BuildCount = 0; }
CHASE_STARTUP_HOOK(ResetBuildCount);

// Whether tile data is laid out as Detour lays out the data it builds, before Detour reads it:
// Detour takes the counts and indices in its data on trust (they index its arrays unchecked), and
// data read back from the cache folder is only as trustworthy as the file. Checks the sizes of
// the arrays against the data's size, every index into them, the split of ground polygons and
// off-mesh connections, and that every coordinate is a number of a map's size.
bool IsSoundTileData(std::span<const unsigned char> data)
{
    // Per detail triangle, two bits per edge; the low one marks an edge of the polygon's outline.
    constexpr unsigned char DetailOutlineEdges = DT_DETAIL_EDGE_BOUNDARY | DT_DETAIL_EDGE_BOUNDARY << 2 |
                                                 DT_DETAIL_EDGE_BOUNDARY << 4;
    dtMeshHeader header;
    if (data.size() < sizeof header) {
        return false;
    }
    // Copied out rather than read in place, once the size test has shown that a whole header is
    // there.
    std::memcpy(&header, data.data(), sizeof header);
    const std::array counts = {header.polyCount,       header.vertCount,      header.maxLinkCount,
                               header.detailMeshCount, header.detailVertCount, header.detailTriCount,
                               header.bvNodeCount,     header.offMeshConCount, header.offMeshBase};
    // Ground polygons come first and connections last: 10 polygons with 2 connections need
    // offMeshBase 8. Each ground polygon needs a detail entry, as the loop below reads details[p].
    // Negative counts must go before take turns them into huge unsigned sizes, and the sum is made
    // in 64 bits so that it cannot overflow. Detour writes to the last link when it adds the tile,
    // hence at least one.
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION ||
        std::any_of(counts.begin(), counts.end(), [](int count) { return count < 0; }) || header.maxLinkCount < 1 ||
        header.offMeshBase + static_cast<std::int64_t>(header.offMeshConCount) != header.polyCount ||
        header.detailMeshCount < header.offMeshBase) {
        return false;
    }
    // Coordinates far beyond any map: Detour squares distances without guarding against overflow,
    // and a distance that comes out infinite leaves its nearest-point search with no answer (a
    // null pointer it then reads).
    constexpr float MaxCoordinate = 1.0e7f;
    // A NaN fails the comparison, so this one test turns away NaN and infinity as well as large
    // values.
    auto bounded = [](const float* values, std::size_t count) {
        return std::all_of(values, values + count, [](float value) { return std::abs(value) <= MaxCoordinate; });
    };
    // The bounds need a real extent across x and z only; a perfectly flat surface may have equal
    // heights.
    if (!bounded(header.bmin, 3) || !bounded(header.bmax, 3) || !bounded(&header.bvQuantFactor, 1) ||
        !bounded(&header.walkableHeight, 1) || !bounded(&header.walkableRadius, 1) ||
        !bounded(&header.walkableClimb, 1) ||
        header.bmin[0] >= header.bmax[0] || header.bmin[2] >= header.bmax[2]) {
        return false;
    }

    // The arrays follow the header in this order, each padded to 4 bytes.
    std::size_t offset = 0;
    // Gives the start of the next array and moves offset past it, rounded up to a multiple of 4: 6
    // bytes become (6 + 3) & ~3 = 8. The order of the calls is the layout, so none can be moved or
    // dropped.
    auto take = [&](std::size_t elementSize, int count) {
        const std::size_t start = offset;
        offset += (elementSize * static_cast<std::size_t>(count) + 3) & ~std::size_t{3};
        return data.data() + start;
    };
    take(sizeof(dtMeshHeader), 1);
    const auto* verts = reinterpret_cast<const float*>(take(sizeof(float) * 3, header.vertCount));
    const auto* polys = reinterpret_cast<const dtPoly*>(take(sizeof(dtPoly), header.polyCount));
    // Detour fills in the links itself when it adds the tile, so only the room they take matters
    // here.
    take(sizeof(dtLink), header.maxLinkCount);
    const auto* details = reinterpret_cast<const dtPolyDetail*>(take(sizeof(dtPolyDetail), header.detailMeshCount));
    const auto* detailVerts = reinterpret_cast<const float*>(take(sizeof(float) * 3, header.detailVertCount));
    // Four bytes a triangle: three corner indices, then the edge flags.
    const auto* detailTris = take(4, header.detailTriCount);
    const auto* nodes = reinterpret_cast<const dtBVNode*>(take(sizeof(dtBVNode), header.bvNodeCount));
    const auto* connections = reinterpret_cast<const dtOffMeshConnection*>(
        take(sizeof(dtOffMeshConnection), header.offMeshConCount));
    // The arrays must fill the data exactly. Nothing is read through the pointers above until this
    // holds.
    if (offset != data.size()) {
        return false;
    }
    if (!bounded(verts, 3 * static_cast<std::size_t>(header.vertCount)) ||
        !bounded(detailVerts, 3 * static_cast<std::size_t>(header.detailVertCount))) {
        return false;
    }

    for (int p = 0; p < header.polyCount; ++p) {
        const dtPoly& poly = polys[p];
        const bool connection = p >= header.offMeshBase;
        // A polygon's type must agree with its place in the array, because the rest of this loop
        // and the connection check below tell the two kinds apart by index. A connection has just
        // its two end points as vertices.
        if (poly.getType() != (connection ? DT_POLYTYPE_OFFMESH_CONNECTION : DT_POLYTYPE_GROUND) ||
            (connection ? poly.vertCount != 2 : poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON)) {
            return false;
        }
        for (int v = 0; v < poly.vertCount; ++v) {
            // Neighbours are numbered from 1, with 0 for none, which is why the test is > and not
            // >=: with 10 polygons, 10 names the last one and 11 is refused. Values with
            // DT_EXT_LINK set describe a tile border and are no index.
            const unsigned short neighbour = poly.neis[v];
            if (poly.verts[v] >= header.vertCount ||
                (neighbour != 0 && (neighbour & DT_EXT_LINK) == 0 && neighbour > header.polyCount)) {
                return false;
            }
        }
        if (connection) {
            continue;
        }
        // The detail triangles index the polygon's corners first, then its own detail vertices.
        const dtPolyDetail& detail = details[p];
        // The bases are 32-bit unsigned and could wrap: 4294967295 + 1 would come out as 0 and
        // pass. Summing in 64 bits prevents that, and also keeps the bound of the triangle loop
        // below from wrapping.
        if (detail.vertBase + static_cast<std::int64_t>(detail.vertCount) > header.detailVertCount ||
            detail.triBase + static_cast<std::int64_t>(detail.triCount) > header.detailTriCount) {
            return false;
        }
        // Detour's nearest point on a polygon takes it from the detail triangles' outline edges,
        // and reads through a null pointer when a polygon has none.
        bool outlined = false;
        for (unsigned int t = detail.triBase; t < detail.triBase + detail.triCount; ++t) {
            for (int corner = 0; corner < 3; ++corner) {
                // For a polygon of 4 corners with 2 detail vertices, 0 to 3 are corners, 4 and 5
                // its own vertices, and 6 is refused.
                if (detailTris[4 * t + corner] >= poly.vertCount + detail.vertCount) {
                    return false;
                }
            }
            outlined = outlined || (detailTris[4 * t + 3] & DetailOutlineEdges) != 0;
        }
        if (!outlined) {
            return false;
        }
    }
    // Leaves name polygons; an escape jumps forward over a subtree, never past the end.
    for (int n = 0; n < header.bvNodeCount; ++n) {
        // A negative index is the number of nodes to skip: -3 at node 4 leads to node 7. Landing
        // exactly on bvNodeCount is allowed, as that ends the walk. The 64-bit subtraction copes
        // with the most negative int.
        const int index = nodes[n].i;
        if (index >= 0 ? index >= header.polyCount : n - static_cast<std::int64_t>(index) > header.bvNodeCount) {
            return false;
        }
    }
    for (int c = 0; c < header.offMeshConCount; ++c) {
        const dtOffMeshConnection& link = connections[c];
        // Connection c must belong to polygon offMeshBase + c, since FindLinks indexes the
        // polygons with link.poly. The six floats of pos are the two end points. The userId is not
        // checked here, so its readers compare it with the number of links themselves.
        if (link.poly != header.offMeshBase + c || !bounded(link.pos, 6) || !bounded(&link.rad, 1) ||
            link.rad < 0.0f) {
            return false;
        }
    }
    return true;
}

} // namespace

float NavMeshPath::Length() const
{
    float length = 0.0f;
    // Starts at the second corner, so a path with no corner or a single one has length 0.
    for (std::size_t i = 1; i < Corners.size(); ++i) {
        length += Vector3::Distance(Corners[i - 1], Corners[i]);
    }
    return length;
}

// Makes an object without a Detour mesh; Init has to succeed before it can be queried.
// m_LinkStates runs parallel to m_Links, with one index serving both.
NavMesh::NavMesh(const NavMeshSource& source, const NavMeshBuildSettings& settings, std::uint64_t key)
    : m_Settings(settings), m_Key(key), m_Links(source.Links), m_LinkStates(source.Links.size())
{
}

NavMesh::~NavMesh()
{
    // The query refers to the mesh, so it is freed first. Both calls accept null.
    dtFreeNavMeshQuery(m_Query);
    dtFreeNavMesh(m_NavMesh);
}

int NavMesh::BuildCount() { return g_BuildCount; }

NavMesh* NavMesh::Current()
{
    NavMeshSystem* system = NavMeshSystem::Current();
    return system != nullptr ? system->Mesh() : nullptr;
}

// Returns null when the source or settings are invalid, the builder fails, or Init refuses freshly
// built data. Damaged baked or cached data is no failure: it is logged and the next source is
// tried.
std::unique_ptr<NavMesh> NavMesh::Build(const NavMeshSource& source, const NavMeshBuildSettings& settings,
                                        const std::filesystem::path& cacheFolder)
{
    if (!NavMeshBuilder::Validate(source, settings)) {
        return nullptr;
    }
    // The same key names the baked asset and the cache file, and is passed along when either is
    // read.
    const std::uint64_t key = NavMeshCache::Key(source, settings);
    std::unique_ptr<NavMesh> mesh(new NavMesh(source, settings, key));
    std::vector<unsigned char> tileData;

    // A shipped map's mesh was baked with the game: nothing to build, nothing to write.
    const std::string bakedPath = NavMeshCache::BakedAssetPath(key);
    std::string file;
    std::string why;
    switch (const AssetFileResult read = ReadAssetFile(Assets::Root() / bakedPath, file, why)) {
    // Having no baked mesh is an ordinary case, so it goes on to the cache without a warning.
    case AssetFileResult::NotFound:
        break;
    case AssetFileResult::Read:
        if (NavMeshCache::Parse({reinterpret_cast<const unsigned char*>(file.data()), file.size()}, key, tileData) ==
                NavMeshCache::ReadResult::Loaded &&
            mesh->Init(tileData)) {
            mesh->m_Origin = Origin::Baked;
            Log::Info("Navigation mesh: loaded the baked '{}'", bakedPath);
            mesh->FindLinks();
            return mesh;
        }
        Log::Warning("Navigation mesh: the baked mesh '{}' is damaged; building the mesh", bakedPath);
        // Init can fail after it has set m_NavMesh, and another Init on the same object would
        // overwrite that pointer and leak the mesh. A new object starts clean; the cache branch
        // below does the same.
        mesh.reset(new NavMesh(source, settings, key));
        break;
    default:
        Log::Warning("Navigation mesh: the baked mesh '{}' {}; building the mesh", bakedPath,
                     DescribeAssetFileResult(read, why));
        break;
    }

    std::filesystem::path cacheFile;
    if (!cacheFolder.empty()) {
        cacheFile = NavMeshCache::FilePath(cacheFolder, key);
        switch (NavMeshCache::Read(cacheFile, key, tileData)) {
        case NavMeshCache::ReadResult::Loaded:
            if (mesh->Init(tileData)) {
                mesh->m_Origin = Origin::Cache;
                mesh->FindLinks();
                return mesh;
            }
            // Data that was read as intact but that Init refuses is treated like a corrupt file:
            // warn, start with a new object, build.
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
    // The path stays empty when no cache folder was given, and then nothing is written.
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

// Creates the Detour mesh and its query from a copy of tileData. After a false result m_NavMesh
// may still be set, for instance when only the query failed, so the caller must discard the object
// rather than call this again.
bool NavMesh::Init(std::vector<unsigned char>& tileData)
{
    if (!IsSoundTileData(tileData)) {
        return false;
    }
    // Detour keeps (and later frees) a buffer of its own allocator; when it refuses the data the
    // buffer stays ours.
    auto* data = static_cast<unsigned char*>(dtAlloc(tileData.size(), DT_ALLOC_PERM));
    m_NavMesh = dtAllocNavMesh();
    // Either allocation may have failed. dtFree accepts null, and a mesh that was allocated is
    // left to the destructor.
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
    // The const reference selects Detour's public getTile; the overload for a non-const mesh is
    // private.
    const dtNavMesh& nav = *m_NavMesh;
    const dtMeshTile* tile = nav.getTile(0);
    if (tile != nullptr && tile->header != nullptr) {
        const dtPolyRef base = nav.getPolyRefBase(tile);
        for (int i = 0; i < tile->header->offMeshConCount; ++i) {
            const dtOffMeshConnection& connection = tile->offMeshCons[i];
            const auto index = static_cast<std::size_t>(connection.userId);
            // The userId is used as an index into the source's links, and one out of range is
            // skipped.
            if (index >= m_LinkStates.size()) {
                continue;
            }
            const dtPoly& poly = tile->polys[connection.poly];
            bool startJoined = false;
            bool endJoined = false;
            // Walks the connection polygon's links to the ground: edge 0 is a join at its start,
            // edge 1 one at its end. Both are needed, or a path could enter the link and not leave
            // it.
            for (unsigned int k = poly.firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
                startJoined = startJoined || tile->links[k].edge == 0;
                endJoined = endJoined || tile->links[k].edge == 1;
            }
            LinkState& state = m_LinkStates[index];
            // The base reference has its polygon bits clear, so OR-ing in the index gives the full
            // reference. It is kept even for an unconnected link, and SetLinkActive uses it.
            state.PolyRef = base | static_cast<dtPolyRef>(connection.poly);
            state.Connected = startJoined && endJoined;
        }
    }
    for (std::size_t i = 0; i < m_LinkStates.size(); ++i) {
        // This also catches links for which the tile holds no connection at all.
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
    // Connections count as polygons in Detour, so they are subtracted: 10 polygons with 2
    // connections give 8. The cast picks the public getTile, as in FindLinks.
    return tile != nullptr && tile->header != nullptr ? tile->header->polyCount - tile->header->offMeshConCount : 0;
}

const NavMeshLink& NavMesh::Link(int index) const
{
    // The index must be in range here, whereas IsLinkConnected and IsLinkActive answer false for a
    // bad one.
    assert(index >= 0 && index < LinkCount());
    return m_Links[static_cast<std::size_t>(index)];
}

bool NavMesh::IsLinkConnected(int index) const
{
    return index >= 0 && index < LinkCount() && m_LinkStates[static_cast<std::size_t>(index)].Connected;
}

bool NavMesh::IsLinkActive(int index) const
{
    // Active is what SetLinkActive was last told, apart from Connected: a link may be active and
    // still join nothing.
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
    // A zero reference means the link has no polygon in the mesh; only its state is recorded.
    if (state.PolyRef != 0) {
        // LinkFlag stays set either way and DisabledFlag is added to switch the link off, which
        // the filters exclude. Answers remembered by FindNearest stay valid, as that search asks
        // for SurfaceFlag and not LinkFlag.
        const unsigned short flags = NavMeshBuilder::LinkFlag | (active ? 0 : NavMeshBuilder::DisabledFlag);
        m_NavMesh->setPolyFlags(state.PolyRef, flags);
    }
}

void NavMesh::FillFilter(dtQueryFilter& filter, bool withLinks) const
{
    // A polygon passes with at least one included flag and no excluded one, so a disabled link is
    // refused although it carries LinkFlag.
    filter.setIncludeFlags(NavMeshBuilder::SurfaceFlag | (withLinks ? NavMeshBuilder::LinkFlag : 0));
    filter.setExcludeFlags(NavMeshBuilder::DisabledFlag);
    for (int area = 0; area < NavMeshArea::Count; ++area) {
        filter.setAreaCost(area, NavMeshArea::Cost(area));
    }
}

// Searches a box reaching extents to each side of position. When nothing is found it returns 0 and
// leaves nearest at position. Although const, it updates the remembered answers, so calls on one
// mesh must not overlap between threads.
std::uint32_t NavMesh::FindNearest(const Vector3& position, const Vector3& extents, Vector3& nearest) const
{
    // Bit for bit: a point that compares equal but differs in the sign of a zero may be answered
    // with a differently signed zero.
    const auto same = [](const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; };
    for (int i = 0; i < m_NearestAnswerCount; ++i) {
        const NearestAnswer& answer = m_NearestAnswers[static_cast<std::size_t>(i)];
        if (same(answer.Position, position) && same(answer.Extents, extents)) {
            nearest = answer.Nearest;
            return answer.Polygon;
        }
    }
    // The nearest polygon is a matter of flags alone: area costs play no part.
    dtQueryFilter filter;
    filter.setIncludeFlags(NavMeshBuilder::SurfaceFlag);
    filter.setExcludeFlags(NavMeshBuilder::DisabledFlag);
    dtPolyRef ref = 0;
    nearest = position;
    // Detour takes points as three floats in a row, which is why x, y and z must stay adjacent and
    // in this order in Vector3.
    if (dtStatusFailed(m_Query->findNearestPoly(&position.x, &extents.x, &filter, &ref, &nearest.x))) {
        ref = 0;
    }
    // The answers form a ring: after slot RememberedAnswers - 1 comes slot 0, replacing the
    // oldest, while the count stops at RememberedAnswers. A search that found nothing is
    // remembered too.
    NearestAnswer& slot = m_NearestAnswers[static_cast<std::size_t>(m_NextNearestAnswer)];
    slot = NearestAnswer{position, extents, nearest, ref};
    m_NextNearestAnswer = (m_NextNearestAnswer + 1) % RememberedAnswers;
    m_NearestAnswerCount = std::min(m_NearestAnswerCount + 1, RememberedAnswers);
    return ref;
}

int NavMesh::LinkIndexOfPolygon(std::uint32_t ref) const
{
    const dtOffMeshConnection* connection = m_NavMesh->getOffMeshConnectionByRef(ref);
    // Detour gives null for a ground polygon or a stale reference, so -1 means that the polygon is
    // no link.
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
    // Reset first, so that every failure below leaves an empty hit rather than an earlier answer.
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
    // The search covers a box, whose corners lie beyond maxDistance: with 1, a point offset by
    // (0.9, 0.9, 0) is inside the box yet about 1.27 away.
    if (distance > maxDistance) {
        return false;
    }
    hit.Position = nearest;
    hit.Distance = distance;
    hit.Area = AreaOfPolygon(ref);
    hit.Hit = true;
    return true;
}

// Snaps both ends to the surface, finds the chain of polygons between them and pulls it straight
// into corners. A goal that cannot be reached still gives true, with a partial path; false leaves
// the path cleared.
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
    // When the goal is out of reach, findPath ends at the polygon it found closest to it, so a
    // different last polygon marks a partial path.
    const bool partial = polygons[static_cast<std::size_t>(polygonCount - 1)] != endRef;
    if (partial) {
        // Moves the end onto that last polygon, at the point closest to the requested goal; the
        // old end lies outside the chain that findStraightPath follows.
        m_Query->closestPointOnPoly(polygons[static_cast<std::size_t>(polygonCount - 1)], &to.x, &end.x, nullptr);
    }
    std::array<Vector3, MaxPathCorners> corners{};
    int cornerCount = 0;
    m_Query->findStraightPath(&start.x, &end.x, polygons.data(), polygonCount, &corners[0].x, nullptr, nullptr,
                              &cornerCount, MaxPathCorners);
    // A path has room for the longest one from its first use on: planning again never allocates.
    path.Corners.reserve(MaxPathCorners);
    // cornerCount is at most MaxPathCorners, so the copy fits in the room reserved above.
    path.Corners.assign(corners.begin(), corners.begin() + cornerCount);
    path.Status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

} // namespace engine
