#pragma once

#include "engine/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace engine {

// Triangle meshes of the unit primitive shapes, built once when a renderer starts.
struct MeshData {
    std::vector<Vector3> Positions;
    std::vector<Vector3> Normals;
    // Capsules only, one per vertex: +1 for the upper end, -1 for the lower. Drawing a capsule
    // moves each end that far along y times half its straight length (in diameters), so one mesh
    // serves capsules of every proportion without stretching their round ends.
    std::vector<float> CapSides;
    std::vector<std::uint32_t> Indices;

    int TriangleCount() const { return static_cast<int>(Indices.size() / 3); }
};

class PrimitiveGeometry {
public:
    // The cube from -0.5 to 0.5 on each axis, with a normal per face.
    static MeshData Box();
    // The sphere of diameter 1 around the origin, in rings (from pole to pole) and segments
    // (around y). The defaults keep the outline round at the sizes characters are seen at while
    // costing a software rasteriser little.
    static MeshData Sphere(int rings = 8, int segments = 16);
    // A sphere of diameter 1 cut at its equator, the halves joined by a band of zero height that
    // opens up to the straight part when the ends are moved apart (see MeshData::CapSides).
    // rings must be even.
    static MeshData Capsule(int rings = 8, int segments = 16);
    // The cylinder of diameter 1 and height 1 along y, centred on the origin, with both caps.
    static MeshData Cylinder(int segments = 16);
};

} // namespace engine
