/*
 * Builds meshes from small scenes with known measurements and checks the answers against distances
 * worked out by hand: path corners and lengths, nearest surface points, links between floors, area
 * costs and refused input. A test makes a source, turns it into a mesh with NavMesh::Build and
 * then queries that mesh. No cache folder is passed, so nothing here depends on files. Link
 * switches belong to one mesh, while area costs are shared by all, so a test that changes a cost
 * has to put it back.
 */
#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshArea.h"

#include "NavTestScenes.h"
#include "engine/math/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::NavMesh;
using engine::NavMeshArea;
using engine::NavMeshHit;
using engine::NavMeshPath;
using engine::NavMeshPathStatus;
using engine::NavMeshSource;
using engine::Vector3;

class NavMeshTest : public ::testing::Test {
protected:
    NavMeshTest() { engine::StartupHooks::RunAll(); }
};

// A miss is recorded without stopping the caller, so code that needs a valid size or pointer has
// to ASSERT it first.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance)
{
    EXPECT_TRUE(engine::test::Near(actual, expected, tolerance));
}

TEST_F(NavMeshTest, PathGoesRoundTheWallEnd)
{
    const auto mesh = NavMesh::Build(chase::testing::WallRoom());
    ASSERT_NE(mesh, nullptr);

    NavMeshPath path;
    // A true result alone does not mean that the target was reached, as a partial path also
    // returns true. The status has to be checked as well.
    ASSERT_TRUE(mesh->CalculatePath({2.0f, 0.0f, 2.0f}, {8.0f, 0.0f, 2.0f}, path));
    EXPECT_EQ(path.Status, NavMeshPathStatus::PathComplete);
    // Start, one turn at each corner of the wall's end, and target make four; the bevels can add
    // more.
    ASSERT_GE(path.Corners.size(), 4u);
    // The ends are moved onto the surface: asked at height 0, they come back at 0.1.
    ExpectNear(path.Corners.front(), {2.0f, 0.1f, 2.0f}, 0.01f);
    ExpectNear(path.Corners.back(), {8.0f, 0.1f, 2.0f}, 0.01f);
    // The turns hug the wall's end: the walkable edge is 0.4 m off the wall (x 3.6 and 6.4, z 7.4),
    // its corners bevelled by a cell or three.
    for (std::size_t i = 1; i + 1 < path.Corners.size(); ++i) {
        // The first and last corners are the path's own ends and are left out, so the bounds apply
        // to the turns alone. They allow 0.1 m outside the expected edge, and more on the side of
        // the wall for the bevels.
        const Vector3& corner = path.Corners[i];
        EXPECT_GE(corner.z, 7.0f) << fmt::format("{}", corner);
        EXPECT_LE(corner.z, 7.5f) << fmt::format("{}", corner);
        EXPECT_GE(corner.x, 3.5f) << fmt::format("{}", corner);
        EXPECT_LE(corner.x, 6.5f) << fmt::format("{}", corner);
    }
    // Up and down the diagonals to (3.6, 7.4) and from (6.4, 7.4): 2 x 5.63 + 2.8 = 14.06 m, a
    // little less for the bevels.
    EXPECT_NEAR(path.Length(), 14.0f, 0.2f);
}

TEST_F(NavMeshTest, SamplePositionFindsTheNearestSurface)
{
    const auto mesh = NavMesh::Build(chase::testing::WallRoom());
    ASSERT_NE(mesh, nullptr);

    // Expected counts only where Hit is true; the misses leave it at its default.
    struct Case {
        const char* Name;
        Vector3 Point;
        float MaxDistance;
        bool Hit;
        Vector3 Expected;
    };
    // The first two cases ask at one point with different reach: the surface is 0.9 m below,
    // inside 2.0 but outside 0.5. Beside the wall the nearest edge is 0.2 m away across and 0.1 m
    // up, about 0.22 m. Over the wall the top's surface at 1.6 is 1.4 m down, nearer than the
    // floor.
    const Case cases[] = {
        {"above the floor", {2.0f, 1.0f, 2.0f}, 2.0f, true, {2.0f, 0.1f, 2.0f}},
        {"too far above the floor", {2.0f, 1.0f, 2.0f}, 0.5f, false, {}},
        {"beside the wall, inside the margin", {3.8f, 0.0f, 3.0f}, 1.0f, true, {3.6f, 0.1f, 3.0f}},
        {"above the wall top", {5.0f, 3.0f, 3.0f}, 2.0f, true, {5.0f, 1.6f, 3.0f}},
        {"outside the room", {30.0f, 0.0f, 30.0f}, 5.0f, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        NavMeshHit hit;
        EXPECT_EQ(mesh->SamplePosition(c.Point, hit, c.MaxDistance), c.Hit);
        // The flag in the result has to agree with the return value on a miss too, for callers
        // that look only at the result.
        EXPECT_EQ(hit.Hit, c.Hit);
        if (c.Hit) {
            ExpectNear(hit.Position, c.Expected, 0.02f);
            // The distance runs from the point asked about to the surface, height included, so it
            // is 0.9 in the first case although the point lies straight above its answer.
            EXPECT_NEAR(hit.Distance, Vector3::Distance(c.Point, c.Expected), 0.02f);
            EXPECT_EQ(hit.Area, NavMeshArea::Walkable);
        }
    }

    LogCapture log;
    NavMeshHit hit;
    // A reach of zero is a misuse and not a plain miss, so it is logged as an error even though
    // the point lies over the floor.
    EXPECT_FALSE(mesh->SamplePosition({2.0f, 0.0f, 2.0f}, hit, 0.0f));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "positive distance"));
}

TEST_F(NavMeshTest, SamplePositionAnswersAPointAskedAgainAsAtFirst)
{
    // Answers are remembered for a few points. Points on the open floor either side of the wall,
    // at three heights, each land straight below themselves; asked again after many others, in
    // the other order and twice running, each gets the answer it got first, bit for bit.
    const auto mesh = NavMesh::Build(chase::testing::WallRoom());
    ASSERT_NE(mesh, nullptr);
    std::vector<Vector3> points;
    // The walkable edges beside the wall are at x 3.6 and 6.4, so these values stay clear of both
    // and of the outer margin. Eight of them by seven z values give 56 points.
    for (const float x : {0.8f, 1.6f, 2.4f, 3.2f, 6.8f, 7.6f, 8.4f, 9.2f}) {
        for (int j = 0; j < 7; ++j) {
            // The heights go 0, 0.4, 0.8 and round again. The highest is 0.7 m over the surface,
            // within the 1 m reach used below.
            points.push_back({x, 0.4f * static_cast<float>(j % 3), 0.8f + 1.4f * static_cast<float>(j)});
        }
    }
    std::vector<NavMeshHit> first(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(fmt::format("{}", points[i]));
        ASSERT_TRUE(mesh->SamplePosition(points[i], first[i], 1.0f));
        ExpectNear(first[i].Position, {points[i].x, 0.1f, points[i].z}, 0.02f);
    }
    // Testing before the decrement lets an unsigned index run from 55 down to 0 without wrapping.
    // Point 55 is asked again straight after its first answer, while point 0 has had all the
    // others in between, so both remembered and long-displaced answers are met.
    for (std::size_t n = points.size(); n-- > 0;) {
        for (int again = 0; again < 2; ++again) {
            SCOPED_TRACE(fmt::format("{} (asked again: {})", points[n], again));
            NavMeshHit hit;
            EXPECT_TRUE(mesh->SamplePosition(points[n], hit, 1.0f));
            // Compared as bytes, because == would let 0.0 pass for -0.0, and a remembered answer
            // may not differ even in that.
            EXPECT_EQ(std::memcmp(&hit.Position, &first[n].Position, sizeof(Vector3)), 0);
            EXPECT_EQ(hit.Distance, first[n].Distance);
        }
    }
}

TEST_F(NavMeshTest, LinksJoinFloorsAcrossTheGapAndDownTheLedge)
{
    const auto mesh = NavMesh::Build(chase::testing::LinkCourse());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->LinkCount(), 2);
    EXPECT_TRUE(mesh->IsLinkConnected(0));
    EXPECT_TRUE(mesh->IsLinkConnected(1));

    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({2.0f, 0.0f, 3.0f}, {20.0f, -2.0f, 3.0f}, path));
    EXPECT_EQ(path.Status, NavMeshPathStatus::PathComplete);
    // The path passes through both ends of each link: 7.5 to 10.5 over the gap, then 13.5 to 15
    // down the ledge. Every height is 0.1 above its floor, so -2 becomes -1.9.
    const Vector3 expected[] = {{2.0f, 0.1f, 3.0f},   {7.5f, 0.1f, 3.0f},   {10.5f, 0.1f, 3.0f},
                                {13.5f, 0.1f, 3.0f},  {15.0f, -1.9f, 3.0f}, {20.0f, -1.9f, 3.0f}};
    // An ASSERT, as the loop below reads the path by the expected count and would run past a
    // shorter one.
    ASSERT_EQ(path.Corners.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        ExpectNear(path.Corners[i], expected[i], 0.01f);
    }
    EXPECT_NEAR(path.Length(), 19.0f, 0.01f);

    // The drop is one way: back up there is no way, so the path ends on C nearest to the target.
    ASSERT_TRUE(mesh->CalculatePath({20.0f, -2.0f, 3.0f}, {2.0f, 0.0f, 3.0f}, path));
    EXPECT_EQ(path.Status, NavMeshPathStatus::PathPartial);
    EXPECT_NEAR(path.Corners.back().y, -1.9f, 0.01f);
    // Floor C begins at x 14 and its surface half a metre further in, at 14.5, which is as close
    // as the path can get to the target.
    EXPECT_LT(path.Corners.back().x, 14.6f);

    // The jump goes both ways.
    ASSERT_TRUE(mesh->CalculatePath({12.0f, 0.0f, 3.0f}, {2.0f, 0.0f, 3.0f}, path));
    EXPECT_EQ(path.Status, NavMeshPathStatus::PathComplete);

    // Switched off, the gap cannot be crossed; switched on again, it can.
    mesh->SetLinkActive(0, false);
    // The switch takes effect on the mesh as built: the next query sees it without another build.
    EXPECT_FALSE(mesh->IsLinkActive(0));
    ASSERT_TRUE(mesh->CalculatePath({2.0f, 0.0f, 3.0f}, {20.0f, -2.0f, 3.0f}, path));
    EXPECT_EQ(path.Status, NavMeshPathStatus::PathPartial);
    // Floor A's surface ends at 7.5, so the partial path has to stop on the near side of the gap.
    EXPECT_LT(path.Corners.back().x, 8.0f);
    mesh->SetLinkActive(0, true);
    ASSERT_TRUE(mesh->CalculatePath({2.0f, 0.0f, 3.0f}, {20.0f, -2.0f, 3.0f}, path));
    EXPECT_EQ(path.Status, NavMeshPathStatus::PathComplete);

    LogCapture log;
    // The scene has links 0 and 1, so 2 is the first index out of range. It is reported and
    // nothing is switched.
    mesh->SetLinkActive(2, false);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no link 2"));
}

TEST_F(NavMeshTest, LinkEndAwayFromTheSurfaceIsReportedAndNeverUsed)
{
    NavMeshSource source = chase::testing::LinkCourse();
    // 1 m above floor B: more than the 0.4 m climb.
    source.Links[0].End = {10.5f, 1.0f, 3.0f};
    LogCapture log;
    const auto mesh = NavMesh::Build(source);
    // One bad link does not fail the build: the mesh comes back with that link unconnected and the
    // other one working.
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(mesh->IsLinkConnected(0));
    EXPECT_TRUE(mesh->IsLinkConnected(1));
    // Counted exactly, so the report may not repeat for the same link.
    EXPECT_EQ(log.Count(LogLevel::Warning, "link 0"), 1u);

    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({2.0f, 0.0f, 3.0f}, {12.0f, 0.0f, 3.0f}, path));
    // Link 0 is the only way from A to B, so without it the path can do no more than end on A.
    EXPECT_EQ(path.Status, NavMeshPathStatus::PathPartial);
}

TEST_F(NavMeshTest, AreasHaveNamesAndCosts)
{
    struct NameCase {
        std::string_view Name;
        int Area;
    };
    // Names match exactly, including case: "jump" is as unknown as "Water", and both give -1.
    for (const NameCase& c : {NameCase{"Walkable", 0}, NameCase{"Not Walkable", 1}, NameCase{"Jump", 2},
                              NameCase{"jump", -1}, NameCase{"Water", -1}, NameCase{"", -1}}) {
        EXPECT_EQ(NavMesh::GetAreaFromName(c.Name), c.Area) << c.Name;
    }
    EXPECT_EQ(NavMeshArea::Cost(NavMeshArea::Walkable), 1.0f);
    EXPECT_EQ(NavMeshArea::Cost(NavMeshArea::Jump), 2.0f);

    LogCapture log;
    // A cost below 1 would make a way cheaper than its straight length, and a search guided by
    // straight-line distance could then miss the best path.
    NavMeshArea::SetCost(NavMeshArea::Jump, 0.5f);
    NavMeshArea::SetCost(NavMeshArea::Count, 3.0f);
    EXPECT_EQ(log.Count(LogLevel::Error, "refused"), 2u);
    // A refused cost leaves the old one in force.
    EXPECT_EQ(NavMeshArea::Cost(NavMeshArea::Jump), 2.0f);
}

// A 2 m band (x 4..6, z 0..8) across a 10 x 10 m floor, in another area. The straight way from
// (2, 2) to (8, 2) is 6 m with 2 m in the band; round the band's end at z 8 it is about 14 m.
TEST_F(NavMeshTest, AreaBoxesChangeTheWayOrCutTheSurface)
{
    auto banded = [](int area) {
        NavMeshSource source = chase::testing::OpenFloor(10.0f, 10.0f);
        // The box reaches from 1 m below the floor to 1 m above it, so the surface at 0.1 lies
        // well inside its height.
        source.AreaBoxes.push_back({{4.0f, -1.0f, 0.0f}, {6.0f, 1.0f, 8.0f}, area});
        return NavMesh::Build(source);
    };
    auto maxZ = [](const NavMeshPath& path) {
        // Starting from minus infinity, a path without corners gives a value that fails the checks
        // below instead of passing for a height of zero.
        float z = -std::numeric_limits<float>::infinity();
        for (const Vector3& corner : path.Corners) {
            z = std::max(z, corner.z);
        }
        return z;
    };
    const Vector3 from{2.0f, 0.0f, 2.0f};
    const Vector3 to{8.0f, 0.0f, 2.0f};
    NavMeshPath path;

    const auto jump = banded(NavMeshArea::Jump);
    ASSERT_NE(jump, nullptr);
    // Cost 2: 4 + 2 x 2 = 8 beats the way round.
    ASSERT_TRUE(jump->CalculatePath(from, to, path));
    // Two corners, the start and the target, mean a straight line through the band.
    EXPECT_EQ(path.Corners.size(), 2u);
    NavMeshHit hit;
    ASSERT_TRUE(jump->SamplePosition({5.0f, 0.0f, 2.0f}, hit, 0.5f));
    EXPECT_EQ(hit.Area, NavMeshArea::Jump);
    // Cost 10: 4 + 2 x 10 = 24 does not.
    NavMeshArea::SetCost(NavMeshArea::Jump, 10.0f);
    // The same mesh now gives another path: costs are read when a path is asked for and are not
    // fixed at the build.
    ASSERT_TRUE(jump->CalculatePath(from, to, path));
    EXPECT_EQ(path.Status, NavMeshPathStatus::PathComplete);
    // The band ends at z 8, so a path that goes round it has to come at least close to that.
    EXPECT_GT(maxZ(path), 7.9f);
    // Costs outlive the mesh, so without this the rest of the test and any later one in the
    // process would run with cost 10.
    NavMeshArea::ResetCosts();

    const auto cut = banded(NavMeshArea::NotWalkable);
    ASSERT_NE(cut, nullptr);
    ASSERT_TRUE(cut->CalculatePath(from, to, path));
    EXPECT_GT(maxZ(path), 7.9f);
    // The point is in the middle of the cut band, at least 1 m from what is left on either side,
    // so a reach of 0.5 finds nothing.
    EXPECT_FALSE(cut->SamplePosition({5.0f, 0.0f, 2.0f}, hit, 0.5f));
}

TEST_F(NavMeshTest, SmallPlatformTopKeepsItsSurface)
{
    // 2 x 2 m, 1 m high: its top shrinks to 1.2 x 1.2 m, above the smallest region kept.
    NavMeshSource source = chase::testing::OpenFloor(10.0f, 10.0f);
    source.AddBox({4.0f, 0.0f, 4.0f}, {6.0f, 1.0f, 6.0f});
    const auto mesh = NavMesh::Build(source);
    ASSERT_NE(mesh, nullptr);
    NavMeshHit hit;
    ASSERT_TRUE(mesh->SamplePosition({5.0f, 1.0f, 5.0f}, hit, 0.3f));
    // The floor's own surface at 0.1 is out of the 0.3 m reach, so a hit here can come only from
    // the platform's top, one cell above its height of 1.
    EXPECT_NEAR(hit.Position.y, 1.1f, 0.01f);
    EXPECT_FALSE(mesh->SamplePosition({4.5f, 1.0f, 5.0f}, hit, 0.05f)) << "0.4 m from the edge is not walkable";
}

TEST_F(NavMeshTest, TrianglesOfEitherWindingAreWalkable)
{
    NavMeshSource source;
    // Both triangles of the floor wound the other way round.
    source.AddTriangle({0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 10.0f});
    // Taking the cross product of the first two edges in order, both normals point down the y
    // axis. A slope test that went by the sign of the normal would drop the whole floor.
    source.AddTriangle({0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 10.0f});
    const auto mesh = NavMesh::Build(source);
    ASSERT_NE(mesh, nullptr);
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({2.0f, 0.0f, 2.0f}, {8.0f, 0.0f, 8.0f}, path));
    // The way crosses the floor along the edge that both triangles share, so two corners also show
    // that no seam is left between them.
    EXPECT_EQ(path.Corners.size(), 2u);
}

TEST_F(NavMeshTest, SourcesThatCannotBeBuiltAreRefused)
{
    // Message is a part of the expected error, so a source refused for some other reason fails its
    // case.
    struct Case {
        const char* Name;
        NavMeshSource Source;
        const char* Message;
    };
    auto withIndex = [] {
        NavMeshSource s = chase::testing::OpenFloor(4.0f, 4.0f);
        // The index is within the whole triangles that the list requires but points past the
        // floor's vertices, so the count check alone would not catch it.
        s.Indices[4] = 99;
        return s;
    };
    auto withAreas = [] {
        NavMeshSource s = chase::testing::OpenFloor(4.0f, 4.0f);
        // One area is given for a floor of more than one triangle; the list has to match the
        // triangle count.
        s.TriangleAreas = {0};
        return s;
    };
    auto withNaN = [] {
        NavMeshSource s = chase::testing::OpenFloor(4.0f, 4.0f);
        // A NaN compares false with every bound, so it takes a test for finite values to find it.
        s.Vertices[0].y = std::numeric_limits<float>::quiet_NaN();
        return s;
    };
    auto steepOnly = [] {
        NavMeshSource s;
        // The triangle stands upright in the plane z = 0. Its numbers are valid, so it is refused
        // for leaving no surface and not for its form.
        s.AddTriangle({0.0f, 0.0f, 0.0f}, {0.0f, 4.0f, 0.0f}, {4.0f, 0.0f, 0.0f});
        return s;
    };
    auto badLink = [] {
        NavMeshSource s = chase::testing::LinkCourse();
        // The link is refused along with the whole source, unlike a link that merely ends away
        // from the surface, which leaves a usable mesh.
        s.Links[0].Area = NavMeshArea::NotWalkable;
        return s;
    };
    const Case cases[] = {
        {"no triangles", NavMeshSource{}, "whole triangles"},
        {"index past the vertices", withIndex(), "past the"},
        {"areas for the wrong count", withAreas(), "triangle areas"},
        {"vertex not finite", withNaN(), "not finite"},
        {"nothing walkable", steepOnly(), "no walkable surface"},
        {"link in the cut-out area", badLink(), "link 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new capture for each case keeps one case's error from answering for the next.
        LogCapture log;
        EXPECT_EQ(NavMesh::Build(c.Source), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.Message));
    }

    LogCapture log;
    engine::NavMeshBuildSettings settings;
    // The scene is measured in cells, so a cell of size zero has no meaning. The source is a plain
    // floor, which leaves the settings as the only thing to refuse.
    settings.CellSize = 0.0f;
    EXPECT_EQ(NavMesh::Build(chase::testing::OpenFloor(4.0f, 4.0f), settings), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "build settings"));
}

} // namespace
