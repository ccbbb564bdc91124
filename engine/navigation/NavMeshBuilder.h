#pragma once

#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshSource.h"

#include <vector>

namespace engine {

// The Recast build: voxelises the source, keeps what a standing agent can walk, and writes the
// one-tile Detour mesh data (polygons, height detail, links). Main thread; allocates while it
// runs (a map load, not a frame).
class NavMeshBuilder {
public:
    // Polygon flags on the built mesh: every polygon has at least one, so that the query
    // filters, which match on flags, accept it.
    static constexpr unsigned short SurfaceFlag = 0x01;
    static constexpr unsigned short LinkFlag = 0x02;
    // Set on links switched off at run time; filters exclude it.
    static constexpr unsigned short DisabledFlag = 0x04;

    // False (with an error saying what is wrong) for settings or data the build cannot use.
    static bool Validate(const NavMeshSource& source, const NavMeshBuildSettings& settings);
    // Builds the Detour tile data into `tileData`. False with a logged error when the source has
    // no walkable surface or a Recast step fails.
    static bool Build(const NavMeshSource& source, const NavMeshBuildSettings& settings,
                      std::vector<unsigned char>& tileData);
};

} // namespace engine
