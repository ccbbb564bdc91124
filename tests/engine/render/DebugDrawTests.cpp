/*
 * Checks the shapes handed to DebugDraw: how long they live, what line segments they turn into,
 * and what happens past the capacity or with a bad radius. DebugDraw is called statically, so its
 * shapes outlast a fixture; the fixture empties it before and after each test, or counts would
 * leak between tests. Lifetimes are checked by running frames, geometry by reading back
 * CollectLines.
 */
#include "engine/core/Log.h"
#include "engine/render/DebugDraw.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using engine::Color;
using engine::DebugDraw;
using engine::LineVertex;
using engine::Quaternion;
using engine::Vector3;

class DebugDrawTest : public chase::testing::RuntimeTest {
protected:
    void SetUp() override { DebugDraw::Clear(); }
    void TearDown() override { DebugDraw::Clear(); }
};

TEST_F(DebugDrawTest, ShapesLiveForTheirFrameOrTheirDuration)
{
    m_Runtime.RunFrame();
    DebugDraw::Line(Vector3::Zero(), Vector3::Up(), Color::Red());
    DebugDraw::Sphere(Vector3::Zero(), 1.0f, Color::Green(), 0.05f);
    EXPECT_EQ(DebugDraw::LiveShapeCount(), 2);
    m_Runtime.RunFrame(); // 1/60 s later: the frame-only line is gone
    EXPECT_EQ(DebugDraw::LiveShapeCount(), 1);
    m_Runtime.RunFrames(2); // 3/60 s = 0.05 s after adding: still alive
    EXPECT_EQ(DebugDraw::LiveShapeCount(), 1);
    m_Runtime.RunFrame();
    EXPECT_EQ(DebugDraw::LiveShapeCount(), 0);
}

struct SegmentCase {
    const char* Description;
    // Deferred so that the loop can clear the earlier shapes before this one is drawn.
    std::function<void()> Draw;
    std::size_t Segments;
};

TEST_F(DebugDrawTest, EachShapeBecomesItsWireSegments)
{
    const SegmentCase cases[] = {
        {"line", [] { DebugDraw::Line(Vector3::Zero(), Vector3::One(), Color::Red()); }, 1},
        {"box: 12 edges",
         [] { DebugDraw::Box(Vector3::Zero(), Vector3::One(), Quaternion::Identity(), Color::Red()); }, 12},
        {"sphere: 3 circles of 24", [] { DebugDraw::Sphere(Vector3::Zero(), 1.0f, Color::Red()); }, 72},
        {"capsule: 2 rings, 4 sides, 4 half circles of 12",
         [] { DebugDraw::Capsule(Vector3::Zero(), Vector3::Up(), 0.5f, Color::Red()); }, 100},
    };
    std::vector<LineVertex> lines;
    for (const SegmentCase& testCase : cases) {
        SCOPED_TRACE(testCase.Description);
        DebugDraw::Clear();
        lines.clear();
        testCase.Draw();
        DebugDraw::CollectLines(lines);
        // Each segment gives two vertices. The capsule has 2 rings of 24, 4 sides and 4 half
        // circles of 12: 48 + 4 + 48 = 100 segments, so 200 vertices.
        EXPECT_EQ(lines.size(), testCase.Segments * 2);
    }
}

TEST_F(DebugDrawTest, ABoxIsTurnedByItsRotation)
{
    DebugDraw::Box({0.0f, 1.0f, 0.0f}, {2.0f, 1.0f, 1.0f}, Quaternion::Euler(0.0f, 90.0f, 0.0f), Color::Red());
    std::vector<LineVertex> lines;
    DebugDraw::CollectLines(lines);
    // Yawed 90 degrees, the 2 m half-width lies along z.
    float maxZ = 0.0f;
    float maxX = 0.0f;
    // The box is centred on x = z = 0, so the largest coordinates equal its half-widths.
    for (const LineVertex& vertex : lines) {
        maxZ = std::max(maxZ, vertex.Position.z);
        maxX = std::max(maxX, vertex.Position.x);
    }
    EXPECT_NEAR(maxZ, 2.0f, 1e-5f);
    EXPECT_NEAR(maxX, 1.0f, 1e-5f);
}

TEST_F(DebugDrawTest, ShapesBeyondTheCapacityAreDroppedWithOneWarning)
{
    engine::LogCapture log;
    for (int i = 0; i < DebugDraw::Capacity + 10; ++i) {
        // The 10 s duration is irrelevant to expiry here, as no frame runs; only the capacity
        // limits the count.
        DebugDraw::Line(Vector3::Zero(), Vector3::One(), Color::Red(), 10.0f);
    }
    EXPECT_EQ(DebugDraw::LiveShapeCount(), DebugDraw::Capacity);
    // Ten lines were refused, yet the warning came once.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "DebugDraw"), 1u);
    // A negative radius is reported even while the store is full.
    DebugDraw::Sphere(Vector3::Zero(), -1.0f, Color::Red());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "DebugDraw.Sphere"), 1u);
}

} // namespace
