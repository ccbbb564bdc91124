/*
 * Turns a map's box colliders and configured links into navigation input and hands it to the
 * running navigation system. Creation drives it all: CollectSource walks the colliders,
 * WorldCorners and AddBox make triangles of them, ToLink converts the links, and the system loads
 * the result with the cache folder. The surface keeps only a pointer to the resulting mesh, which
 * it uses at destruction to tell whether the system still has that mesh in place.
 */
#include "src/ai/NavMeshSurface.h"

#include "engine/assets/FieldList.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/settings/SettingsStore.h"

#include <array>
#include <system_error>

namespace chase {

namespace {

// The corners of a box collider in world space, bit 0 of the index picking +x, bit 1 +y, bit 2
// +z in the collider's frame.
std::array<engine::Vector3, 8> WorldCorners(const engine::BoxCollider& box)
{
    // Each corner goes through the full transform, so a turned box keeps its slant instead of
    // growing to an axis-aligned one. With Size (2, 4, 6) and Center zero, index 5 (bits 0 and 2)
    // is local (1, -2, 3).
    const engine::Transform& transform = box.GetTransform();
    const engine::Vector3 half = box.Size() * 0.5f;
    std::array<engine::Vector3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        const engine::Vector3 local{(i & 1) != 0 ? half.x : -half.x, (i & 2) != 0 ? half.y : -half.y,
                                    (i & 4) != 0 ? half.z : -half.z};
        corners[i] = transform.TransformPoint(box.Center() + local);
    }
    return corners;
}

// Two triangles per face; the mesh builder takes either winding.
void AddBox(engine::NavMeshSource& source, const std::array<engine::Vector3, 8>& c)
{
    // Each row walks round one face, neighbours differing in a single index bit, so the two
    // triangles fanned from its first corner cover the face without overlap. The rows run -z, +z,
    // -y, +y, -x, +x and depend on the bit order of WorldCorners.
    constexpr int Faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& face : Faces) {
        source.AddTriangle(c[face[0]], c[face[1]], c[face[2]]);
        source.AddTriangle(c[face[0]], c[face[2]], c[face[3]]);
    }
}

engine::NavMeshLink ToLink(const NavMeshLinkEntry& entry)
{
    engine::NavMeshLink link{.Start = entry.m_Start,
                             .End = entry.m_End,
                             .Type = entry.m_Type,
                             .Bidirectional = entry.m_Bidirectional,
                             .Area = -1,
                             .Radius = entry.m_Radius};
    if (!entry.m_Area.empty()) {
        link.Area = engine::NavMesh::GetAreaFromName(entry.m_Area);
        // A name without an area leaves the negative index in place, so the link is still added
        // and treated as if no area had been given.
        if (link.Area < 0) {
            engine::Log::Error("NavMeshSurface: no navigation area is named \"{}\"; the link takes its kind's area",
                               entry.m_Area);
        }
    }
    return link;
}

} // namespace

void NavMeshLinkEntry::Describe(engine::FieldList<NavMeshLinkEntry>& fields)
{
    fields.Add("m_Start", &NavMeshLinkEntry::m_Start);
    fields.Add("m_End", &NavMeshLinkEntry::m_End);
    fields.Add("m_Type", &NavMeshLinkEntry::m_Type);
    fields.Add("m_Bidirectional", &NavMeshLinkEntry::m_Bidirectional);
    fields.Add("m_Area", &NavMeshLinkEntry::m_Area);
    fields.Add("m_Radius", &NavMeshLinkEntry::m_Radius);
}

void NavMeshSurface::Describe(engine::FieldList<NavMeshSurface>& fields)
{
    fields.Add("m_Links", &NavMeshSurface::m_Links);
}

engine::NavMeshSource NavMeshSurface::CollectSource() const
{
    engine::NavMeshSource source;
    std::vector<engine::BoxCollider*> boxes;
    GetSceneObject().GetComponentsInChildren(boxes);
    for (const engine::BoxCollider* box : boxes) {
        const bool solid = box->Enabled() && !box->IsTrigger();
        // The search goes up through the parents, so a box on a child of a physics body is left
        // out too. Such a body can move, while the mesh is built once.
        if (solid && box->GetSceneObject().GetComponentInParent<engine::PhysicsBody>() == nullptr) {
            AddBox(source, WorldCorners(*box));
        }
    }
    source.Links.reserve(m_Links.size());
    for (const NavMeshLinkEntry& entry : m_Links) {
        // Link ends are already world positions and are not run through the surface's transform.
        source.Links.push_back(ToLink(entry));
    }
    return source;
}

std::filesystem::path NavMeshSurface::CacheFolder()
{
    if (engine::SettingsStore::IsOpen()) {
        return engine::SettingsStore::Path().parent_path() / "navcache";
    }
    // The error_code overload reports failure instead of throwing; the result is then an empty
    // path.
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path() : temporary / "chase-navcache";
}

void NavMeshSurface::OnCreate()
{
    engine::NavMeshSystem* navigation = engine::NavMeshSystem::Current();
    if (navigation == nullptr) {
        engine::Log::Warning("NavMeshSurface: no navigation system runs; '{}' gets no navigation mesh",
                             GetSceneObject().Name());
        return;
    }
    if (navigation->LoadNavMesh(CollectSource(), BuildSettings(), CacheFolder())) {
        m_Mesh = navigation->Mesh();
    }
}

void NavMeshSurface::OnDestroy()
{
    engine::NavMeshSystem* navigation = engine::NavMeshSystem::Current();
    // Another map may have put its own mesh in place before this one goes. Only a mesh that is
    // still this surface's is taken out, so the newer one survives.
    if (navigation != nullptr && m_Mesh != nullptr && navigation->Mesh() == m_Mesh) {
        navigation->SetNavMesh(nullptr);
    }
    m_Mesh = nullptr;
}

} // namespace chase
