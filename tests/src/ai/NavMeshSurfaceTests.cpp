// Maps' navigation meshes: what a surface gathers from its hierarchy, and the arena's own mesh
// with its ramp, ledges and gap.
#include "src/ai/NavMeshSurface.h"
#include "app/chase/ChaseTypes.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using engine::NavMesh;
using engine::NavMeshPath;
using engine::NavMeshPathStatus;
using engine::Vector3;

// The runtime comes from the base class, so it exists before the physics world and navigation
// system built on it and outlives both.
class NavMeshSurfaceTest : public chase::testing::RuntimeTest {
protected:
    NavMeshSurfaceTest() { chase::RegisterChaseTypes(); }
    // This body runs before the members are destroyed, so the scene's components go while the
    // physics world and navigation system still exist.
    ~NavMeshSurfaceTest() override { m_Runtime.GetWorld().DestroyAll(); }

    // `position` is the box's centre and `size` its full edge lengths. The collider is returned so
    // that a caller can turn the box, make it a trigger or give it a body.
    static engine::BoxCollider* AddBox(engine::SceneObject& parent, const Vector3& position, const Vector3& size)
    {
        engine::SceneObject* box = engine::SceneObject::Create("Box", &parent.GetTransform());
        box->GetTransform().SetPosition(position);
        engine::BoxCollider* collider = box->AddComponent<engine::BoxCollider>();
        collider->SetSize(size);
        return collider;
    }

    engine::PhysicsWorld m_Physics{m_Runtime};
    engine::NavMeshSystem m_Navigation{m_Runtime};
};

TEST_F(NavMeshSurfaceTest, GathersTheSolidStaticBoxesOfItsHierarchyInWorldSpace)
{
    engine::SceneObject* map = engine::SceneObject::Create("Map");
    // Centred at y -0.5 and 1 m high, the floor has its top face at y 0.
    AddBox(*map, {0, -0.5f, 0}, {10, 1, 10});
    // A 4 m slab turned 30 degrees about z: its corners lie at x = 2 +- 2 cos 30 (+- the half
    // thickness's share).
    engine::BoxCollider* ramp = AddBox(*map, {2, 1, 0}, {4, 0.2f, 2});
    ramp->GetTransform().SetRotation(engine::Quaternion::Euler(0, 0, 30));
    // Each of the next three boxes breaks one condition for being gathered: a trigger, a box with
    // a physics body, and a box under another root. Any one let through would add 12 triangles to
    // the expected 24.
    AddBox(*map, {0, 1, 4}, {1, 1, 1})->SetIsTrigger(true);
    AddBox(*map, {-3, 0.5f, 0}, {1, 1, 1})->GetSceneObject().AddComponent<engine::PhysicsBody>();
    AddBox(*engine::SceneObject::Create("Elsewhere"), {30, 0, 0}, {1, 1, 1});

    chase::NavMeshSurface* surface = map->AddComponent<chase::NavMeshSurface>();
    const engine::NavMeshSource source = surface->CollectSource();
    EXPECT_EQ(source.TriangleCount(), 2 * 12) << "the floor and the ramp: no trigger, no body, nothing outside";
    float minX = 1e9f;
    float maxX = -1e9f;
    // A box takes 12 triangles, or 36 indices, so the floor fills 0 to 35 and the ramp 36 to 71.
    // This relies on boxes being gathered in the order they were added.
    for (std::size_t i = 36; i < 72; ++i) {
        const Vector3& v = source.Vertices[source.Indices[i]];
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
    }
    const float angle = engine::Mathf::Deg2Rad * 30.0f;
    // The box's half extents projected on x: 2 cos 30 + 0.1 sin 30 = 1.732 + 0.05 = 1.782, so the
    // ramp spans about 0.218 to 3.782. Without its rotation it would span 0 to 4.
    const float halfRun = 2.0f * std::cos(angle) + 0.1f * std::sin(angle);
    EXPECT_NEAR(minX, 2.0f - halfRun, 1e-4f);
    EXPECT_NEAR(maxX, 2.0f + halfRun, 1e-4f);
}

// The arena as the game loads it: its surface builds the mesh when the map is created.
class ArenaNavigationTest : public NavMeshSurfaceTest {
protected:
    ArenaNavigationTest()
    {
        // The capture must exist before the load so that it also holds what loading and
        // instantiating log; a line at any level but Info then fails the test.
        const engine::LogCapture log;
        const auto arena = engine::Assets::LoadTemplate("Maps/Arena");
        EXPECT_NE(arena, nullptr);
        m_Map = arena->Instantiate();
        for (const engine::LogLine& line : log.Lines()) {
            EXPECT_EQ(line.Level, engine::LogLevel::Info) << line.Message;
        }
    }

    NavMesh& Mesh() { return *m_Navigation.Mesh(); }
    // The path between two points; its status and length (m).
    NavMeshPathStatus Path(const Vector3& from, const Vector3& to, float& length, NavMeshPath& path)
    {
        Mesh().CalculatePath(from, to, path);
        length = path.Length();
        return path.Status;
    }
    // The path passes both ends of the mesh's link `index` (either way round).
    bool Crosses(const NavMeshPath& path, int index)
    {
        const engine::NavMeshLink& link = Mesh().Link(index);
        // A corner within 0.6 m of a link end counts as touching it. The ends are looked up
        // separately, so their order along the path does not matter, and a path without corners
        // crosses nothing.
        const auto near = [&](const Vector3& point) {
            return std::any_of(path.Corners.begin(), path.Corners.end(),
                               [&](const Vector3& corner) { return Vector3::Distance(corner, point) < 0.6f; });
        };
        return near(link.Start) && near(link.End);
    }

    engine::SceneObject* m_Map = nullptr;
};

TEST_F(ArenaNavigationTest, EveryLinkJoinsTheSurfaceAtBothEnds)
{
    ASSERT_NE(m_Navigation.Mesh(), nullptr);
    EXPECT_EQ(m_Map->GetComponent<chase::NavMeshSurface>()->Mesh(), m_Navigation.Mesh());
    // The path cases below name links by index, so adding or reordering links in the arena means
    // updating them too.
    ASSERT_EQ(Mesh().LinkCount(), 5);
    for (int i = 0; i < Mesh().LinkCount(); ++i) {
        EXPECT_TRUE(Mesh().IsLinkConnected(i)) << "link " << i;
    }
    EXPECT_EQ(Mesh().Link(4).Type, engine::OffMeshLinkType::JumpAcross);
    EXPECT_EQ(Mesh().Link(4).ResolvedArea(), engine::NavMeshArea::Jump);
}

TEST_F(ArenaNavigationTest, TheRampTheLedgesAndTheGapConnectTheLevels)
{
    struct Case {
        const char* Name;
        Vector3 From;
        Vector3 To;
        int Link; // a link the path must cross; -1: none
    };
    // Link 4 is asked for in both directions, so it must be passable both ways. The last case
    // starts on the floor and must still cross it, so reaching the north platform takes the climb
    // to the first platform and then the gap.
    const Case cases[] = {
        {"up the ramp onto the platform", {-4, 0, 8}, {10, 2, 8}, -1},
        {"over the gap to the north platform", {10, 2, 8}, {10, 2, 16}, 4},
        {"back over the gap", {10, 2, 16}, {10, 2, 8}, 4},
        {"down from the platform's east ledge", {12, 2, 8}, {17, 0, 8}, 0},
        {"down from the north platform", {12, 2, 16}, {17, 0, 17}, 2},
        {"from the floor to the north platform", {-14, 0, -14}, {10, 2, 16}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new path for each case keeps corners of an earlier one from satisfying the link check.
        NavMeshPath path;
        float length = 0.0f;
        EXPECT_EQ(Path(c.From, c.To, length, path), NavMeshPathStatus::PathComplete);
        if (c.Link >= 0) {
            EXPECT_TRUE(Crosses(path, c.Link));
        }
    }
}

} // namespace
