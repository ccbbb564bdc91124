#pragma once

// The geometry whose cached mesh the navigation cache target reads: a floor, a raised platform
// and a drop-down link between them, small enough that its cache file makes a small seed, with
// every part of the tile data a map has (polygons, detail meshes, an off-mesh link).

#include "engine/navigation/NavMeshSource.h"

namespace chase::fuzz {

inline engine::NavMeshSource NavCacheSource()
{
    engine::NavMeshSource source;
    source.AddBox({-5.0f, -0.5f, -5.0f}, {5.0f, 0.0f, 5.0f});
    source.AddBox({-4.0f, 0.0f, -4.0f}, {-1.0f, 1.0f, -1.0f});
    source.Links.push_back({.Start = {-1.5f, 1.0f, -2.5f}, .End = {0.5f, 0.0f, -2.5f},
                            .Type = engine::OffMeshLinkType::DropDown});
    return source;
}

} // namespace chase::fuzz
