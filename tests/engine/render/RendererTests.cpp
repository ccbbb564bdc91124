// The renderer on a real context (SDL's offscreen driver): the picture it draws, read back, and
// what it asked of the GPU. Runs on OpenGL 3.3 core and on OpenGL ES 3.0, the phones' context.
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GL.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveGeometry.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticMeshRenderer.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using engine::Color;
using engine::MeshRenderer;
using engine::PrimitiveGeometry;
using engine::PrimitiveShape;
using engine::SceneObject;
using engine::Vector3;

constexpr int Side = 256; // pixels; a pixel spans about 2.3 cm at the 5 m the shapes stand from the camera

struct Pixel {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

class RendererTest : public chase::testing::RuntimeTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::WindowSettings settings;
        settings.Width = Side;
        settings.Height = Side;
        settings.Gles = GetParam();
        if (!m_Window.Open(settings)) {
            GTEST_SKIP() << "no " << (GetParam() ? "OpenGL ES 3.0" : "OpenGL") << " context with SDL's offscreen driver";
        }
        ASSERT_TRUE(m_Renderer.Initialize());
        ASSERT_EQ(m_Renderer.IsGles(), GetParam());
        // The shapes stand in the plane z = 0, seen head-on from 5 m.
        m_Camera = SceneObject::Create("Camera")->AddComponent<engine::Camera>();
        m_Camera->GetTransform().SetPosition({0.0f, 0.0f, -5.0f});
    }

    void TearDown() override
    {
        m_Renderer.Shutdown();
        m_Window.Close();
    }

    static MeshRenderer* AddShape(PrimitiveShape shape, const Vector3& position, const Vector3& size, const Color& color)
    {
        auto* renderer = SceneObject::Create("Shape")->AddComponent<MeshRenderer>();
        renderer->GetTransform().SetPosition(position);
        renderer->SetShape(shape);
        renderer->SetSize(size);
        renderer->SetColor(color);
        return renderer;
    }

    void Render()
    {
        m_Renderer.Render(m_Camera, Side, Side);
        m_Pixels.resize(static_cast<std::size_t>(Side) * Side * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Side, Side, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
    }

    // The drawn colour where a world point appears.
    Pixel At(const Vector3& world) const
    {
        const Vector3 screen = m_Camera->WorldToScreenPoint(world, {static_cast<float>(Side), static_cast<float>(Side)});
        const auto x = static_cast<std::size_t>(screen.x);
        const auto y = static_cast<std::size_t>(screen.y);
        const std::uint8_t* p = m_Pixels.data() + (y * Side + x) * 4;
        return {p[0], p[1], p[2]};
    }

    // Shapes in pure red, green or blue stay pure when lit (the light only scales the channel
    // they have), while the background has all three: a point shows a shape's colour or not.
    static bool IsRed(Pixel p) { return p.r > 0 && p.g == 0 && p.b == 0; }
    static bool IsGreen(Pixel p) { return p.g > 0 && p.r == 0 && p.b == 0; }
    static bool IsBlue(Pixel p) { return p.b > 0 && p.r == 0 && p.g == 0; }

    engine::Window m_Window;
    engine::Renderer m_Renderer;
    engine::Camera* m_Camera = nullptr;
    std::vector<std::uint8_t> m_Pixels;
};

TEST_P(RendererTest, ShapesOfAKindAndSizeAreOneDrawCall)
{
    // All small enough on screen for the coarsest detail but the cylinder (radius 8 pixels).
    for (int i = 0; i < 12; ++i) {
        AddShape(PrimitiveShape::Sphere, {-1.5f + 0.25f * static_cast<float>(i), 1.5f, 0.0f}, Vector3(0.2f, 0.2f, 0.2f), Color::Red());
    }
    for (int i = 0; i < 6; ++i) {
        AddShape(PrimitiveShape::Box, {-1.5f + 0.5f * static_cast<float>(i), 0.5f, 0.0f}, Vector3(0.3f, 0.3f, 0.3f), Color::Green());
    }
    for (int i = 0; i < 3; ++i) {
        AddShape(PrimitiveShape::Capsule, {-1.0f + static_cast<float>(i), -0.5f, 0.0f}, {0.25f, 0.8f, 0.25f},
                 Color::Blue());
    }
    AddShape(PrimitiveShape::Cylinder, {0.0f, -1.5f, 0.0f}, {0.4f, 0.4f, 0.4f}, Color::Red());
    auto* floor = SceneObject::Create("Floor")->AddComponent<engine::StaticMeshRenderer>();
    const std::vector<Vector3> vertices{{-2.0f, -2.0f, 1.0f}, {2.0f, -2.0f, 1.0f}, {0.0f, -1.8f, 1.0f}};
    const std::vector<std::uint32_t> indices{0, 1, 2};
    ASSERT_TRUE(floor->SetMesh(vertices, indices));

    Render();

    const engine::RenderStats& stats = m_Renderer.LastFrameStats();
    EXPECT_EQ(stats.Shapes, 12 + 6 + 3 + 1 + 1);
    EXPECT_EQ(stats.DrawCalls, 5) << "one instanced call per primitive shape, one per static mesh";
    // Each instance where its own renderer put it, in its own colour.
    EXPECT_TRUE(IsRed(At({-1.5f, 1.5f, 0.0f})));
    EXPECT_TRUE(IsRed(At({1.25f, 1.5f, 0.0f})));
    EXPECT_TRUE(IsGreen(At({1.0f, 0.5f, 0.0f})));
    EXPECT_TRUE(IsBlue(At({1.0f, -0.5f, 0.0f})));
    EXPECT_TRUE(IsRed(At({0.0f, -1.5f, 0.0f})));
    EXPECT_FALSE(IsGreen(At({0.75f, 0.5f, 0.0f}))) << "between two boxes";
}

TEST_P(RendererTest, ACapsuleReachesItsFullHeightWithRoundEnds)
{
    // 2 m tall and 0.4 m wide: the straight part spans y -0.8 to 0.8, the ends reach +-1.
    AddShape(PrimitiveShape::Capsule, {-1.0f, 0.0f, 0.0f}, {0.4f, 2.0f, 0.4f}, Color::Red());
    // Tipped over onto its side by its object's rotation, half as long again by its scale.
    MeshRenderer* lying = AddShape(PrimitiveShape::Capsule, {0.5f, 0.0f, 0.0f}, {0.4f, 1.2f, 0.4f}, Color::Green());
    lying->GetTransform().SetRotation(engine::Quaternion::Euler(0.0f, 0.0f, 90.0f));
    lying->GetTransform().SetLocalScale({1.0f, 1.5f, 1.0f});

    Render();

    EXPECT_TRUE(IsRed(At({-1.0f, 0.9f, 0.0f}))) << "inside the upper end";
    EXPECT_TRUE(IsRed(At({-1.0f, -0.9f, 0.0f}))) << "inside the lower end";
    EXPECT_TRUE(IsRed(At({-1.15f, 0.0f, 0.0f}))) << "the straight part at full width";
    EXPECT_FALSE(IsRed(At({-1.0f, 1.1f, 0.0f}))) << "above the top";
    EXPECT_FALSE(IsRed(At({-1.3f, 0.0f, 0.0f}))) << "beside the side";
    EXPECT_FALSE(IsRed(At({-0.83f, 0.97f, 0.0f}))) << "the end is round: its corner is empty";

    // Lying along x: 1.8 m long (1.2 scaled by 1.5), still 0.4 m thick.
    EXPECT_TRUE(IsGreen(At({0.5f + 0.8f, 0.0f, 0.0f})));
    EXPECT_TRUE(IsGreen(At({0.5f - 0.8f, 0.0f, 0.0f})));
    EXPECT_FALSE(IsGreen(At({0.5f + 1.0f, 0.0f, 0.0f})));
    EXPECT_FALSE(IsGreen(At({0.5f, 0.3f, 0.0f})));
}

TEST_P(RendererTest, AShapeIsDrawnFinerTheBiggerItLooks)
{
    MeshRenderer* sphere = AddShape(PrimitiveShape::Sphere, {0.0f, 0.0f, 0.0f}, Vector3(0.1f, 0.1f, 0.1f), Color::Red());
    std::vector<int> triangles;
    // About 4, 40 and 180 pixels across on the 256-pixel screen, then the camera inside it.
    for (const float diameter : {0.1f, 0.9f, 4.0f, 12.0f}) {
        sphere->SetSize({diameter, diameter, diameter});
        Render();
        triangles.push_back(m_Renderer.LastFrameStats().Triangles);
        EXPECT_TRUE(IsRed(At({0.0f, 0.0f, 0.0f}))) << diameter;
    }
    EXPECT_LT(triangles[0], triangles[1]);
    EXPECT_LT(triangles[1], triangles[2]);
    EXPECT_EQ(triangles[2], PrimitiveGeometry::Sphere(12, 24).TriangleCount()) << "close up, as round as it ever was";
    EXPECT_EQ(triangles[3], triangles[2]);
}

TEST_P(RendererTest, ATranslucentShapeShowsWhatIsBehindItWhateverTheOrder)
{
    // Made first, in front; the opaque box behind it comes second.
    AddShape(PrimitiveShape::Box, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.1f}, Color(1.0f, 0.0f, 0.0f, 0.5f));
    AddShape(PrimitiveShape::Box, {0.0f, 0.0f, 1.0f}, {3.0f, 3.0f, 0.1f}, Color::Blue());

    Render();

    const Pixel through = At({0.0f, 0.0f, 0.0f});
    EXPECT_GT(through.r, 0);
    EXPECT_GT(through.b, 0) << "the blue box shows through the red";
    EXPECT_EQ(through.g, 0) << "the blue box, not the sky, is behind";
    EXPECT_TRUE(IsBlue(At({1.2f, 0.0f, 0.0f})));
}

TEST_P(RendererTest, AStaticMeshIsDrawnWhereItsObjectIs)
{
    auto* wall = SceneObject::Create("Wall")->AddComponent<engine::StaticMeshRenderer>();
    const std::vector<Vector3> vertices{{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    const std::vector<std::uint32_t> indices{0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(wall->SetMesh(vertices, indices));
    wall->SetColor(Color::Blue());
    wall->GetTransform().SetPosition({-1.5f, -1.0f, 0.0f});
    wall->GetTransform().SetLocalScale({2.0f, 1.0f, 1.0f});
    // A primitive drawn before it must not leave its model matrix behind.
    AddShape(PrimitiveShape::Box, {1.5f, 1.5f, 0.0f}, Vector3(0.2f, 0.2f, 0.2f), Color::Red());

    Render();

    EXPECT_TRUE(IsBlue(At({-1.4f, -0.9f, 0.0f})));
    EXPECT_TRUE(IsBlue(At({0.4f, -0.1f, 0.0f}))) << "stretched to 2 m wide";
    EXPECT_FALSE(IsBlue(At({0.6f, -0.5f, 0.0f})));
    EXPECT_FALSE(IsBlue(At({0.0f, 0.1f, 0.0f})));
    EXPECT_TRUE(IsRed(At({1.5f, 1.5f, 0.0f})));
}

INSTANTIATE_TEST_SUITE_P(Contexts, RendererTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Gles3" : "Gl33"; });

} // namespace
