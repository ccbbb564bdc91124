#pragma once

#include "engine/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace engine {

// Triangle meshes of the unit primitive shapes, built once when a renderer starts.
struct MeshData {
    std::vector<Vector3> Positions;
    std::vector<Vector3> Normals;
    std::vector<std::uint32_t> Indices;
};

class PrimitiveGeometry {
public:
    // The cube from -0.5 to 0.5 on each axis, with a normal per face.
    static MeshData Box();
    // The sphere of diameter 1 around the origin, in rings and segments.
    static MeshData Sphere(int rings = 12, int segments = 24);
    // The cylinder of diameter 1 and height 1 along y, centred on the origin, with both caps.
    static MeshData Cylinder(int segments = 24);
};

} // namespace engine
