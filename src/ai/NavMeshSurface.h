#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshSource.h"

#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class NavMesh;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

// One off-mesh link as a map file gives it (world positions, metres).
struct NavMeshLinkEntry {
    static void Describe(engine::FieldList<NavMeshLinkEntry>& fields);

    engine::Vector3 m_Start;
    engine::Vector3 m_End;
    engine::OffMeshLinkType m_Type = engine::OffMeshLinkType::Manual;
    // Ignored for drop-down links, which are one way.
    bool m_Bidirectional = true;
    // A navigation area name ("Jump"); empty: the kind's default ("Jump" for jump-across links,
    // "Walkable" otherwise).
    std::string m_Area;
    float m_Radius = 0.5f;
};

// The navigation mesh of a map, on the map's root. When the map is created it gathers the map's
// static geometry, every solid BoxCollider at or below its object (trigger volumes and colliders
// of physics bodies do not count), adds the links of its data, and has the current
// NavMeshSystem build the mesh, or load it from the cache (a folder "navcache" beside the
// settings store, or in the temporary folder when no store is open). When the map goes away the
// mesh goes with it.
//
// Without a navigation system (tools that load maps without running bots) nothing is built, with
// a warning.
class NavMeshSurface : public engine::Component {
public:
    static void Describe(engine::FieldList<NavMeshSurface>& fields);

    std::string_view TypeName() const override { return "NavMeshSurface"; }

    // The geometry and links of the surface's object as they stand now.
    engine::NavMeshSource CollectSource() const;
    // The mesh built for the map; null before creation, without a navigation system, or when it
    // could not be built.
    engine::NavMesh* Mesh() const { return m_Mesh; }
    const std::vector<NavMeshLinkEntry>& Links() const { return m_Links; }

    // Where meshes are cached.
    static std::filesystem::path CacheFolder();
    // The settings the maps' meshes are built with (app/bake-navmeshes bakes with the same).
    static engine::NavMeshBuildSettings BuildSettings() { return {}; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    std::vector<NavMeshLinkEntry> m_Links;
    engine::NavMesh* m_Mesh = nullptr;
};

} // namespace chase
