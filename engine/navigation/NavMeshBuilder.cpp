/*
 * Turns triangles, area boxes and links into the bytes of one Detour tile. Validate checks
 * settings and source and changes nothing; Build does not repeat those checks, so its input must
 * already have passed them. Build then runs the helpers in a fixed order: grid, solid spans, open
 * space with regions, polygons, areas, links, tile. Each stage consumes the result of the one
 * before, and the first failure ends the build with empty output. Sizes are cells while Recast
 * works on the grid, but the tile gets the agent's values in metres.
 */
#include "engine/navigation/NavMeshBuilder.h"

#include "engine/core/Log.h"
#include "engine/navigation/NavMeshArea.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace engine {

namespace {

// Recast reserves area 0 for "nothing here", so our areas travel through Recast shifted by one
// and are shifted back on the finished polygons.
unsigned char ToRecastArea(int area)
{
    // Walkable 0 becomes 1, Jump 2 becomes 3 and the last index 31 becomes 32. Not Walkable maps
    // to Recast's null area instead of 2, which is what makes Recast leave that surface out.
    return area == NavMeshArea::NotWalkable ? RC_NULL_AREA : static_cast<unsigned char>(area + 1);
}

// Recast's messages reach our log; its progress lines stay out.
class BuildContext final : public rcContext {
public:
    // The base constructor switches on both logging and timing; the timers are then switched off
    // because nothing reads them.
    BuildContext() : rcContext(true) { enableTimer(false); }

protected:
    void doLog(const rcLogCategory category, const char* message, const int length) override
    {
        if (category == RC_LOG_ERROR) {
            Log::Error("Navigation mesh build: {}", std::string_view(message, static_cast<std::size_t>(length)));
        } else if (category == RC_LOG_WARNING) {
            Log::Warning("Navigation mesh build: {}", std::string_view(message, static_cast<std::size_t>(length)));
        }
    }
};

// Recast objects come from Recast's own allocator and must go back through the matching free
// function, not delete. One overload per type lets a single deleter serve every RecastPtr.
struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <typename T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

bool Finite(const Vector3& v) { return v.IsFinite(); }

// The finite test also turns away infinity, which would pass a plain "greater than 0".
bool Positive(float value) { return std::isfinite(value) && value > 0.0f; }

// Walkable when the triangle's normal, either way up, is within the slope of the vertical.
unsigned char TriangleArea(const Vector3& a, const Vector3& b, const Vector3& c, int area, float cosSlope)
{
    if (area == NavMeshArea::NotWalkable) {
        return RC_NULL_AREA;
    }
    // The cross product is as long as twice the triangle's area, so a length of 0 means a triangle
    // collapsed to a line or point. That case is tested first, which keeps the division by length
    // from running on 0. With a 45 degree limit cosSlope is about 0.707: a 30 degree ramp gives
    // 0.866 and passes, a 60 degree one gives 0.5 and fails.
    const Vector3 normal = Vector3::Cross(b - a, c - a);
    const float length = normal.Magnitude();
    if (length <= 0.0f || std::fabs(normal.y) / length < cosSlope) {
        return RC_NULL_AREA;
    }
    return ToRecastArea(area);
}

// Stages of NavMeshBuilder::Build, in the order they run. Each returns false (or null) when
// Recast fails or the result cannot be a tile; Recast logs its own failures through the context.

// Recast's grid from our settings, in cells; the bounds and grid size follow from the source.
rcConfig GridConfig(const NavMeshBuildSettings& s)
{
    rcConfig config{};
    config.cs = s.CellSize;
    config.ch = s.CellHeight;
    config.walkableSlopeAngle = s.MaxSlope;
    // Height and radius round up and the climb rounds down, so the grid never promises more room
    // or reach than the settings ask for: with 0.1 m cells a radius of 0.45 m takes 5 cells, a
    // climb of 0.45 m only 4. The 1e-4 absorbs float error, without which a quotient a hair above
    // 4 would round up to 5.
    config.walkableHeight = static_cast<int>(std::ceil(s.AgentHeight / s.CellHeight - 1e-4f));
    config.walkableClimb = static_cast<int>(std::floor(s.MaxClimb / s.CellHeight + 1e-4f));
    config.walkableRadius = static_cast<int>(std::ceil(s.AgentRadius / s.CellSize - 1e-4f));
    config.maxEdgeLen = static_cast<int>(s.MaxEdgeLength / s.CellSize);
    // From metres to cells: 0.13 m on 0.1 m cells is an error of 1.3 cells.
    config.maxSimplificationError = s.MaxEdgeError / s.CellSize;
    // Region sizes count cells of ground, so square metres are divided by the area of one cell:
    // 0.5 square metres on 0.1 m cells is about 50 cells.
    config.minRegionArea = static_cast<int>(s.MinRegionArea / (s.CellSize * s.CellSize));
    config.mergeRegionArea = static_cast<int>(s.MergeRegionArea / (s.CellSize * s.CellSize));
    // Six is the most vertices a Detour polygon can have; a larger value would make
    // dtCreateNavMeshData refuse the mesh.
    config.maxVertsPerPoly = 6;
    // A spacing under 0.9 of a cell becomes 0, which turns off the extra height samples. Both
    // detail values stay in metres, as rcBuildPolyMeshDetail works in world units here.
    config.detailSampleDist = s.DetailSampleDistance < 0.9f * s.CellSize ? 0.0f : s.DetailSampleDistance;
    config.detailSampleMaxError = s.DetailSampleMaxError;
    return config;
}

const float* VertexData(const NavMeshSource& source)
{
    // The vertex array is read as one run of x, y, z floats, so Vector3 may have neither padding
    // nor further members. GatherLinks copies three floats from a vector on the same assumption.
    static_assert(sizeof(Vector3) == 3 * sizeof(float));
    return reinterpret_cast<const float*>(source.Vertices.data());
}

// The source's bounds and the grid over them; false when the grid is larger than one tile holds.
bool FitGrid(const NavMeshSource& source, rcConfig& config)
{
    rcCalcBounds(VertexData(source), static_cast<int>(source.Vertices.size()), config.bmin, config.bmax);
    // Width counts cells along x and height counts cells along z, not upwards. The extent is
    // rounded to the nearest cell, so 0.04 m on 0.1 m cells gives 0 and needs the minimum of 1
    // below.
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
    // Geometry without extent along x or z (a single upright triangle) still needs a column.
    config.width = std::max(config.width, 1);
    config.height = std::max(config.height, 1);
    // The limit is in cells, so the reach in metres depends on the cell size: 8192 cells of 0.1 m
    // are 819.2 m along each side.
    constexpr int MaxGridSide = 8192;
    if (config.width > MaxGridSide || config.height > MaxGridSide) {
        Log::Error("Navigation mesh: the geometry is {} x {} cells, more than one tile holds ({}); use a larger cell "
                   "size",
                   config.width, config.height, MaxGridSide);
        return false;
    }
    return true;
}

// Recast's area of each triangle, from its slope and the source's tags.
std::vector<unsigned char> TriangleAreas(const NavMeshSource& source, float maxSlope)
{
    // The cosine falls as the slope rises, so one value computed here lets TriangleArea compare it
    // with the normal's upward share and skip trigonometry per triangle.
    const float cosSlope = std::cos(maxSlope * 3.14159265f / 180.0f);
    const int triangleCount = source.TriangleCount();
    std::vector<unsigned char> areas(static_cast<std::size_t>(triangleCount));
    for (int t = 0; t < triangleCount; ++t) {
        // An empty tag list means that the whole source is walkable ground, subject to the slope;
        // otherwise there is one tag per triangle.
        const int tag = source.TriangleAreas.empty() ? NavMeshArea::Walkable : source.TriangleAreas[t];
        // Neither the tag nor the indices are range-checked here; Validate has to have done that.
        areas[t] = TriangleArea(source.Vertices[source.Indices[t * 3]], source.Vertices[source.Indices[t * 3 + 1]],
                                source.Vertices[source.Indices[t * 3 + 2]], tag, cosSlope);
    }
    return areas;
}

// The triangles as solid spans, without the spans an agent cannot stand on (low obstacles it
// steps over stay walkable).
RecastPtr<rcHeightfield> Rasterize(rcContext& context, const NavMeshSource& source, const rcConfig& config)
{
    // Owned from the start, so each early return frees the height field.
    RecastPtr<rcHeightfield> heightfield(rcAllocHeightfield());
    if (!heightfield || !rcCreateHeightfield(&context, *heightfield, config.width, config.height, config.bmin,
                                             config.bmax, config.cs, config.ch)) {
        Log::Error("Navigation mesh: out of memory for the height field");
        return nullptr;
    }
    const std::vector<unsigned char> areas = TriangleAreas(source, config.walkableSlopeAngle);
    // Recast takes signed indices, hence the copy.
    const std::vector<int> triangles(source.Indices.begin(), source.Indices.end());
    // The climb is also the merge threshold: when overlapping spans have tops no further apart
    // than this, the merged span keeps the higher Recast area, so walkable wins over null.
    if (!rcRasterizeTriangles(&context, VertexData(source), static_cast<int>(source.Vertices.size()), triangles.data(),
                              areas.data(), source.TriangleCount(), *heightfield, config.walkableClimb)) {
        return nullptr;
    }
    // The order matters. This first filter makes low obstacles walkable again when they are within
    // the climb of walkable ground; the next two remove ledges and spots without headroom. Run
    // later, it could bring back spans they had removed.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *heightfield);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *heightfield);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *heightfield);
    return heightfield;
}

// The open space above the spans, shrunk by the agent's radius, tagged by the source's area
// boxes and split into regions.
RecastPtr<rcCompactHeightfield> BuildRegions(rcContext& context, rcHeightfield& heightfield,
                                             const NavMeshSource& source, const rcConfig& config)
{
    RecastPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
    // Eroding by the radius moves the edge inwards, so an agent's centre can stand anywhere on the
    // mesh without its body reaching into a wall.
    if (!compact ||
        !rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, heightfield, *compact) ||
        !rcErodeWalkableArea(&context, config.walkableRadius, *compact)) {
        return nullptr;
    }
    // Boxes come after the erosion, so a Not Walkable box cuts at its own faces with no extra
    // margin, and before the regions, so that regions split along area borders. Where boxes
    // overlap the later one wins, except that rcMarkBoxArea skips null cells: ground that is
    // already cut stays cut.
    for (const NavMeshAreaBox& box : source.AreaBoxes) {
        // Corners may come in either order: x from 5 to 2 is marked as 2 to 5.
        const Vector3 min = Vector3::Min(box.Min, box.Max);
        const Vector3 max = Vector3::Max(box.Min, box.Max);
        rcMarkBoxArea(&context, &min.x, &max.x, ToRecastArea(box.Area), *compact);
    }
    // The regions grow from the distance field, so it has to be built first. The 0 is the border
    // size; a mesh of a single tile has no neighbours to overlap.
    if (!rcBuildDistanceField(&context, *compact) ||
        !rcBuildRegions(&context, *compact, 0, config.minRegionArea, config.mergeRegionArea)) {
        return nullptr;
    }
    return compact;
}

// The detail mesh holds one group of triangles for each polygon, in polygon order, so the two have
// to stay together and neither may be reordered alone.
struct PolygonMeshes {
    RecastPtr<rcPolyMesh> Polygons;
    RecastPtr<rcPolyMeshDetail> Detail;
};

// The regions' outlines as polygons, and the detail triangles that follow the ground's height.
bool BuildPolygons(rcContext& context, rcCompactHeightfield& compact, const rcConfig& config, PolygonMeshes& out)
{
    // Contours are needed only to make the polygons and are freed on return. On failure `out` may
    // be partly filled, and the caller must not use it.
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&context, compact, config.maxSimplificationError, config.maxEdgeLen, *contours)) {
        return false;
    }
    out.Polygons.reset(rcAllocPolyMesh());
    if (!out.Polygons || !rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *out.Polygons)) {
        return false;
    }
    out.Detail.reset(rcAllocPolyMeshDetail());
    // The compact field is read once more for the ground heights, so it has to outlive the polygon
    // step.
    return out.Detail && rcBuildPolyMeshDetail(&context, *out.Polygons, compact, config.detailSampleDist,
                                               config.detailSampleMaxError, *out.Detail);
}

// False, with the reason, when the polygons are empty or too many for one tile.
bool FitsOneTile(const rcPolyMesh& polygons, const NavMeshBuildSettings& s)
{
    // Detour would refuse an empty mesh too, but without a reason; the message names the agent's
    // size because too wide or tall an agent can erase all the ground.
    if (polygons.npolys == 0) {
        Log::Error("Navigation mesh: the source has no walkable surface for an agent {} m wide and {} m tall",
                   2.0f * s.AgentRadius, s.AgentHeight);
        return false;
    }
    // Polygons store vertex indices in 16 bits and 0xffff marks an unused corner, so it cannot
    // serve as an index.
    if (polygons.nverts >= 0xffff) {
        Log::Error("Navigation mesh: {} vertices are more than one tile holds; use a larger cell size",
                   polygons.nverts);
        return false;
    }
    return true;
}

// Our area indices back on the polygons (Recast's are shifted by one), each flagged as surface.
void RestoreAreas(rcPolyMesh& polygons)
{
    // Null cells never become polygons, so each area is at least 1 and the subtraction cannot
    // wrap: 1 goes back to Walkable 0, 3 to Jump 2. It must run exactly once, because a second
    // pass would turn 0 into 255.
    for (int i = 0; i < polygons.npolys; ++i) {
        polygons.areas[i] = static_cast<unsigned char>(polygons.areas[i] - 1);
        polygons.flags[i] = NavMeshBuilder::SurfaceFlag;
    }
}

// The source's links as Detour's parallel arrays: both ends, radius, area, direction; the user id
// is the index in the source.
struct LinkArrays {
    // Six floats per link, the start and then the end; the other arrays hold one entry per link.
    std::vector<float> Vertices;
    std::vector<float> Radii;
    std::vector<unsigned short> Flags;
    std::vector<unsigned char> Areas;
    std::vector<unsigned char> Directions;
    std::vector<unsigned int> Ids;
};

// Links go straight to Detour and not through Recast, so their areas are stored unshifted, in the
// same numbering that RestoreAreas gives the polygons.
LinkArrays GatherLinks(const NavMeshSource& source)
{
    const std::size_t linkCount = source.Links.size();
    LinkArrays links{.Vertices = std::vector<float>(linkCount * 6),
                     .Radii = std::vector<float>(linkCount),
                     .Flags = std::vector<unsigned short>(linkCount, NavMeshBuilder::LinkFlag),
                     .Areas = std::vector<unsigned char>(linkCount),
                     .Directions = std::vector<unsigned char>(linkCount),
                     .Ids = std::vector<unsigned int>(linkCount)};
    for (std::size_t i = 0; i < linkCount; ++i) {
        const NavMeshLink& link = source.Links[i];
        // Link 2 fills floats 12 to 14 with its start and 15 to 17 with its end.
        std::memcpy(&links.Vertices[i * 6], &link.Start.x, 3 * sizeof(float));
        std::memcpy(&links.Vertices[i * 6 + 3], &link.End.x, 3 * sizeof(float));
        links.Radii[i] = link.Radius;
        links.Areas[i] = static_cast<unsigned char>(link.ResolvedArea());
        // Without the flag the link can be travelled only from start to end.
        links.Directions[i] = link.ResolvedBidirectional() ? DT_OFFMESH_CON_BIDIR : 0;
        links.Ids[i] = static_cast<unsigned int>(i);
    }
    return links;
}

// Detour's tile from the polygons and the links.
bool CreateTile(const PolygonMeshes& meshes, LinkArrays& links, const rcConfig& config, const NavMeshBuildSettings& s,
                std::vector<unsigned char>& tileData)
{
    const rcPolyMesh& polygons = *meshes.Polygons;
    const rcPolyMeshDetail& detail = *meshes.Detail;
    // The parameters only borrow pointers, so the meshes and link arrays must stay alive and
    // unchanged until dtCreateNavMeshData returns. Fields that are not set stay zero, which places
    // the tile at grid position 0, 0.
    dtNavMeshCreateParams params{};
    params.verts = polygons.verts;
    params.vertCount = polygons.nverts;
    params.polys = polygons.polys;
    params.polyAreas = polygons.areas;
    params.polyFlags = polygons.flags;
    params.polyCount = polygons.npolys;
    params.nvp = polygons.nvp;
    params.detailMeshes = detail.meshes;
    params.detailVerts = detail.verts;
    params.detailVertsCount = detail.nverts;
    params.detailTris = detail.tris;
    params.detailTriCount = detail.ntris;
    params.offMeshConVerts = links.Vertices.data();
    params.offMeshConRad = links.Radii.data();
    params.offMeshConFlags = links.Flags.data();
    params.offMeshConAreas = links.Areas.data();
    params.offMeshConDir = links.Directions.data();
    params.offMeshConUserID = links.Ids.data();
    params.offMeshConCount = static_cast<int>(links.Ids.size());
    // These three are in metres and come from the settings, not from the cell counts of the same
    // names in the config.
    params.walkableHeight = s.AgentHeight;
    params.walkableRadius = s.AgentRadius;
    params.walkableClimb = s.MaxClimb;
    // Polygon vertices are cell counts from this corner; Detour needs the corner and both cell
    // sizes to turn them back into world positions.
    rcVcopy(params.bmin, polygons.bmin);
    rcVcopy(params.bmax, polygons.bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    // The tree lets spatial queries skip most polygons instead of testing each one.
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        Log::Error("Navigation mesh: Detour refused the polygon mesh ({} polygons)", polygons.npolys);
        return false;
    }
    // Detour allocated the buffer, so it is copied into the caller's vector and released with
    // Detour's own free.
    tileData.assign(data, data + dataSize);
    dtFree(data);
    return true;
}

} // namespace

bool NavMeshBuilder::Validate(const NavMeshSource& source, const NavMeshBuildSettings& settings)
{
    const NavMeshBuildSettings& s = settings;
    // The climb, both region areas, the edge length and the sample distance may be 0; the other
    // sizes may not, as GridConfig divides by the cell sizes. The slope test is written as a
    // negated range so that NaN fails it too.
    if (!Positive(s.AgentRadius) || !Positive(s.AgentHeight) || !std::isfinite(s.MaxClimb) || s.MaxClimb < 0.0f ||
        !Positive(s.CellSize) || !Positive(s.CellHeight) || !(s.MaxSlope > 0.0f && s.MaxSlope < 90.0f) ||
        !std::isfinite(s.MinRegionArea) || s.MinRegionArea < 0.0f || !std::isfinite(s.MergeRegionArea) ||
        s.MergeRegionArea < 0.0f || !std::isfinite(s.MaxEdgeLength) || s.MaxEdgeLength < 0.0f ||
        !Positive(s.MaxEdgeError) || !std::isfinite(s.DetailSampleDistance) || s.DetailSampleDistance < 0.0f ||
        !Positive(s.DetailSampleMaxError)) {
        Log::Error("Navigation mesh: build settings refused; sizes must be positive and the slope within (0, 90) "
                   "degrees");
        return false;
    }
    if (source.Indices.empty() || source.Indices.size() % 3 != 0) {
        Log::Error("Navigation mesh: the source needs whole triangles ({} indices given)", source.Indices.size());
        return false;
    }
    for (const Vector3& v : source.Vertices) {
        if (!Finite(v)) {
            Log::Error("Navigation mesh: the source has a vertex that is not finite");
            return false;
        }
    }
    // This also catches a source with indices but no vertices, since even index 0 is then out of
    // range.
    for (std::uint32_t index : source.Indices) {
        if (index >= source.Vertices.size()) {
            Log::Error("Navigation mesh: triangle index {} is past the {} vertices", index, source.Vertices.size());
            return false;
        }
    }
    // No areas at all is allowed and means untagged; otherwise 12 indices need exactly 4 areas.
    if (!source.TriangleAreas.empty() && source.TriangleAreas.size() != source.Indices.size() / 3) {
        Log::Error("Navigation mesh: {} triangle areas given for {} triangles", source.TriangleAreas.size(),
                   source.Indices.size() / 3);
        return false;
    }
    for (std::uint8_t area : source.TriangleAreas) {
        if (!NavMeshArea::IsValid(area)) {
            Log::Error("Navigation mesh: triangle area {} is not an area index", area);
            return false;
        }
    }
    for (const NavMeshAreaBox& box : source.AreaBoxes) {
        if (!Finite(box.Min) || !Finite(box.Max) || !NavMeshArea::IsValid(box.Area)) {
            Log::Error("Navigation mesh: an area box needs finite corners and an area index (area {})", box.Area);
            return false;
        }
    }
    for (std::size_t i = 0; i < source.Links.size(); ++i) {
        const NavMeshLink& link = source.Links[i];
        // Triangles and boxes may use Not Walkable to cut ground away, but a link with that area
        // would have no meaning. The resolved area is checked because that is what GatherLinks
        // stores.
        if (!Finite(link.Start) || !Finite(link.End) || !Positive(link.Radius) ||
            !NavMeshArea::IsValid(link.ResolvedArea()) || link.ResolvedArea() == NavMeshArea::NotWalkable) {
            Log::Error("Navigation mesh: link {} needs finite ends, a positive radius and a walkable area", i);
            return false;
        }
    }
    return true;
}

bool NavMeshBuilder::Build(const NavMeshSource& source, const NavMeshBuildSettings& settings,
                           std::vector<unsigned char>& tileData)
{
    // Cleared first and filled only by the last stage, so the output is empty after any failure.
    tileData.clear();
    BuildContext context;
    rcConfig config = GridConfig(settings);
    if (!FitGrid(source, config)) {
        return false;
    }
    RecastPtr<rcHeightfield> heightfield = Rasterize(context, source, config);
    if (!heightfield) {
        return false;
    }
    RecastPtr<rcCompactHeightfield> compact = BuildRegions(context, *heightfield, source, config);
    // The compact field does not refer to the solid spans, so they are freed here to lower the
    // peak memory of the later stages.
    heightfield.reset();
    PolygonMeshes meshes;
    // The order of the tests guards the pointers: `compact` is dereferenced only when set, and
    // `meshes.Polygons` only after BuildPolygons has succeeded.
    if (!compact || !BuildPolygons(context, *compact, config, meshes) || !FitsOneTile(*meshes.Polygons, settings)) {
        return false;
    }
    // Has to come before CreateTile, which hands these area and flag arrays to Detour as they are.
    RestoreAreas(*meshes.Polygons);
    LinkArrays links = GatherLinks(source);
    return CreateTile(meshes, links, config, settings, tileData);
}

} // namespace engine
