/*
 * Checks the data that renderers prepare for drawing, without a GL context: where a capsule's
 * points land in the world, which renderers count as visible, and how a static mesh is validated
 * and expanded into corners. Setters that refuse their input log an error and leave the renderer
 * as it was, so those tests read both the log and the state afterwards.
 */
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderMatrices.h"
#include "engine/render/StaticMeshRenderer.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Color;
using engine::LogCapture;
using engine::LogLevel;
using engine::MeshRenderer;
using engine::PrimitiveShape;
using engine::SceneObject;
using engine::StaticMeshRenderer;
using engine::Vector3;

using MeshRendererTest = chase::testing::RuntimeTest;

void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST_F(MeshRendererTest, ACapsuleIsACylinderBetweenTwoSpheres)
{
    SceneObject* object = SceneObject::Create("Body");
    object->GetTransform().SetPosition({2.0f, 0.0f, 0.0f});
    object->GetTransform().SetLocalScale({1.0f, 2.0f, 1.0f});
    auto* renderer = object->AddComponent<MeshRenderer>();
    renderer->SetShape(PrimitiveShape::Capsule);
    renderer->SetSize({0.5f, 1.5f, 0.5f});
    renderer->SetCenter({0.0f, 1.0f, 0.0f});

    const engine::ShapePlacement placement = PlaceShape(*renderer);
    // In local space the centre is at y 1, the straight part spans 1 +- 0.5 and the end spheres
    // (radius 0.25) reach 0.25 and 1.75; the object's y scale of 2 doubles every height. The unit
    // mesh's poles and equator (diameter 1) land on the ends and on the straight part's rims.
    ExpectNear(placement.ToWorld({0.0f, 0.5f, 0.0f}, 1.0f), {2.0f, 3.5f, 0.0f});
    // The second argument picks the end a mesh point belongs to: +1 shifts it up by the cap
    // offset, -1 down. Here the pole is 0.25 below the lower sphere's centre at 0.5, so local y is
    // 0.25, doubled to 0.5.
    ExpectNear(placement.ToWorld({0.0f, -0.5f, 0.0f}, -1.0f), {2.0f, 0.5f, 0.0f});
    // The same equator point lands on either rim depending on that sign: local y 1.5 becomes 3,
    // and 0.5 becomes 1. In x it is half the 0.5 width plus the object's 2.
    ExpectNear(placement.ToWorld({0.5f, 0.0f, 0.0f}, 1.0f), {2.25f, 3.0f, 0.0f});
    ExpectNear(placement.ToWorld({0.5f, 0.0f, 0.0f}, -1.0f), {2.25f, 1.0f, 0.0f});

    // As short as it is wide, a capsule is a sphere: its ends do not move.
    renderer->SetSize({0.5f, 0.5f, 0.5f});
    // Height less width is zero, so nothing is left to offset. The top is then 1 + 0.25 = 1.25,
    // doubled to 2.5.
    EXPECT_EQ(PlaceShape(*renderer).CapOffset, 0.0f);
    ExpectNear(PlaceShape(*renderer).ToWorld({0.0f, 0.5f, 0.0f}, 1.0f), {2.0f, 2.5f, 0.0f});
}

TEST_F(MeshRendererTest, OnlyDrawnRenderersAreVisible)
{
    SceneObject* object = SceneObject::Create("Prop");
    auto* renderer = object->AddComponent<MeshRenderer>();
    EXPECT_EQ(MeshRenderer::Visible(), (std::vector<MeshRenderer*>{renderer}));
    object->SetActive(false);
    EXPECT_TRUE(MeshRenderer::Visible().empty());
    // Active again, so that the next check can fail to find it only because it is disabled.
    object->SetActive(true);
    renderer->SetEnabled(false);
    EXPECT_TRUE(MeshRenderer::Visible().empty());

    LogCapture log;
    renderer->SetSize({1.0f, 0.0f, 1.0f});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "MeshRenderer.SetSize"));
    // One zero extent refuses the whole size, and the initial one stays.
    EXPECT_EQ(renderer->Size(), Vector3(1.0f, 1.0f, 1.0f));
}

struct BadMesh {
    const char* Description;
    std::vector<std::uint32_t> Indices;
    // Empty means no vertex colours, which is allowed; the first two cases are therefore refused
    // for their indices alone.
    std::vector<Color> Colors;
};

TEST_F(MeshRendererTest, AStaticMeshIsRefusedWhenItsTrianglesDoNotAddUp)
{
    auto* renderer = SceneObject::Create("Map")->AddComponent<StaticMeshRenderer>();
    const std::vector<Vector3> vertices{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, {2.0f, 0.0f, 0.0f}};
    const BadMesh cases[] = {
        {"two indices", {0, 1}, {}},
        {"an index past the vertices", {0, 1, 3}, {}},
        {"two colours for three vertices", {0, 1, 2}, {Color::Red(), Color::Red()}},
    };
    for (const BadMesh& testCase : cases) {
        SCOPED_TRACE(testCase.Description);
        // A new capture for each case, so that one error is expected every time.
        LogCapture log;
        EXPECT_FALSE(renderer->SetMesh(vertices, testCase.Indices, testCase.Colors));
        EXPECT_EQ(log.Count(LogLevel::Error, "StaticMeshRenderer.SetMesh"), 1u);
        // The version rises only with an accepted mesh; a refused one leaves it at 0.
        EXPECT_EQ(renderer->Version(), 0u);
    }
}

TEST_F(MeshRendererTest, AStaticMeshIsFlatShadedPerTriangle)
{
    auto* renderer = SceneObject::Create("Map")->AddComponent<StaticMeshRenderer>();
    // A floor triangle and a wall triangle sharing the vertex at the origin.
    const std::vector<Vector3> vertices{
        {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}};
    // Vertices 0 and 1 belong to both triangles, so each needs a separate corner per triangle to
    // carry two different normals.
    const std::vector<std::uint32_t> indices{0, 1, 2, 0, 3, 1};
    const std::vector<Color> colors{Color::Red(), Color::Green(), Color::Blue(), Color::White()};
    ASSERT_TRUE(renderer->SetMesh(vertices, indices, colors));

    // Stops the test here on a wrong count, since the code below indexes six corners.
    ASSERT_EQ(renderer->TriangleCount(), 2);
    const auto& corners = renderer->Corners();
    // (0,0,2) x (2,0,0) = (0,4,0): the floor's normal is up; the wall's, (0,3,0) x (0,0,2), is +x.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(corners[static_cast<std::size_t>(i)].Normal, Vector3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(corners[static_cast<std::size_t>(i + 3)].Normal, Vector3(1.0f, 0.0f, 0.0f));
    }
    // Corners follow the index order: corner 4 comes from index entry 4, which is vertex 3, the
    // white one at y 3.
    EXPECT_EQ(corners[4].Position, Vector3(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(corners[4].Tint, Color::White());
    EXPECT_EQ(renderer->Version(), 1u);
}

} // namespace
