/*
 * Exercises transform hierarchies: world poses derived from parents, revision counters,
 * re-parenting, sibling order and active state. The tests build small trees of scene objects
 * inside the runtime fixture, change them through the setters and read the results back.
 * Hand-worked poses are compared with a small tolerance, while the random mix compares exactly
 * with ComposeAfresh, which walks up to the root and multiplies the local poses again. Some tests
 * run a list of changes on one tree, so a case starts from where the one before left it and their
 * order matters.
 */
#include "engine/core/SceneObject.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class TransformTest : public chase::testing::RuntimeTest {};

TEST_F(TransformTest, WorldPoseComesFromTheParents)
{
    Transform& parent = SceneObject::Create("Parent")->GetTransform();
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(Quaternion::Euler(0, 90, 0)); // local forward is world right
    parent.SetLocalScale({2, 2, 2});
    Transform& child = SceneObject::Create("Child", &parent)->GetTransform();
    child.SetLocalPosition({0, 0, 1});

    // The parent's scale turns (0, 0, 1) into (0, 0, 2), the 90 degree yaw turns that into (2, 0,
    // 0), and adding the parent's position gives 12.
    ExpectNear(child.Position(), {12, 0, 0});
    ExpectNear(child.Forward(), Vector3::Right());
    ExpectNear(parent.InverseTransformPoint({12, 0, 0}), {0, 0, 1});

    child.SetPosition({10, 4, 0});
    // The world offset from the parent is (0, 4, 0); the yaw leaves it alone and dividing by the
    // scale 2 gives y = 2.
    ExpectNear(child.LocalPosition(), {0, 2, 0});
}

TEST_F(TransformTest, RevisionGrowsWithEveryChangeAboveAndNothingElse)
{
    Transform& root = SceneObject::Create("Root")->GetTransform();
    Transform& child = SceneObject::Create("Child", &root)->GetTransform();
    Transform& grandchild = SceneObject::Create("Grandchild", &child)->GetTransform();
    Transform& other = SceneObject::Create("Other")->GetTransform();
    grandchild.SetLocalRotation(Quaternion::Euler(0, 30, 0));
    const auto revisions = [&] {
        return std::array{root.Revision(), child.Revision(), grandchild.Revision(), other.Revision()};
    };

    struct Case {
        const char* Name;
        std::function<void()> Change;
        std::array<bool, 4> Grows; // root, child, grandchild, other
    };
    // Re-parenting counts as a change even when it keeps the world pose, and setting an equal
    // value does not count. Negative zero does count: it compares equal to zero as a float but has
    // other bits, so plain == would not tell the two apart.
    const Case cases[] = {
        {"reading", [&] { (void)grandchild.WorldPose(); (void)child.TransformPoint({1, 2, 3}); }, {false, false, false, false}},
        {"root position", [&] { root.SetPosition({1, 0, 0}); }, {true, true, true, false}},
        {"child rotation", [&] { child.SetRotation(Quaternion::Euler(0, 45, 0)); }, {false, true, true, false}},
        {"child scale", [&] { child.SetLocalScale({2, 2, 2}); }, {false, true, true, false}},
        {"grandchild position", [&] { grandchild.SetLocalPosition({0, 1, 0}); }, {false, false, true, false}},
        {"new parent", [&] { child.SetParent(&other); }, {false, true, true, false}},
        {"new parent, local pose kept", [&] { child.SetParent(&root, false); }, {false, true, true, false}},
        {"the same values again",
         [&] {
             root.SetPosition(root.Position());
             child.SetLocalScale(child.LocalScale());
             grandchild.SetLocalPosition(grandchild.LocalPosition());
             other.SetPositionAndRotation(other.Position(), other.Rotation());
         },
         {false, false, false, false}},
        {"negative zero for zero", [&] { grandchild.SetLocalPosition({-0.0f, 1.0f, 0.0f}); }, {false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto before = revisions();
        c.Change();
        const auto after = revisions();
        for (std::size_t i = 0; i < before.size(); ++i) {
            // Checks both directions: a counter that should stand still fails as surely as one
            // that should grow. The size of the growth is left open.
            EXPECT_EQ(after[i] > before[i], c.Grows[i]) << "transform " << i;
        }
    }
    // The world pose read in one walk is the one read part by part.
    const engine::Pose pose = grandchild.WorldPose();
    EXPECT_EQ(pose.Position, grandchild.Position());
    EXPECT_EQ(pose.Rotation, grandchild.Rotation());
}

TEST_F(TransformTest, KeptWorldFramesFollowEveryMoveAboveThem)
{
    // A chain read after each change, in orders where a kept frame could be stale: a child read
    // before its parent moves, a parent moved twice in a row, a subtree moved to a new parent.
    Transform& root = SceneObject::Create("Root")->GetTransform();
    Transform& child = SceneObject::Create("Child", &root)->GetTransform();
    Transform& leaf = SceneObject::Create("Leaf", &child)->GetTransform();
    Transform& other = SceneObject::Create("Other")->GetTransform();
    child.SetLocalPosition({0, 0, 1});
    leaf.SetLocalPosition({0, 1, 0});
    other.SetPosition({0, 5, 0});

    struct Case {
        const char* Name;
        std::function<void()> Change;
        Vector3 Leaf;
    };
    // Worked through: root at x = 4 turned by 90 degrees takes the leaf's offset (0, 1, 1) to (1,
    // 1, 0), so it stands at (5, 1, 0). Doubling the child's scale doubles the leaf's local y.
    // Under other at (0, 5, 0), the kept child pose gives y = 5 + 2 and z = 1.
    const Case cases[] = {
        {"as built", [] {}, {0, 1, 1}},
        {"root moved", [&] { root.SetPosition({3, 0, 0}); }, {3, 1, 1}},
        {"root moved again", [&] { root.SetPosition({4, 0, 0}); }, {4, 1, 1}},
        {"root turned", [&] { root.SetRotation(Quaternion::Euler(0, 90, 0)); }, {5, 1, 0}},
        {"child scaled", [&] { child.SetLocalScale({2, 2, 2}); }, {5, 2, 0}},
        {"child to a new parent, local pose kept", [&] { child.SetParent(&other, false); }, {0, 7, 1}},
        {"new parent moved", [&] { other.SetPositionAndRotation({1, 5, 0}, Quaternion::Identity()); }, {1, 7, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        ExpectNear(leaf.Position(), c.Leaf);
        // The same answer when nothing was read in between on the way down.
        ExpectNear(leaf.TransformPoint(Vector3::Zero()), c.Leaf);
        ExpectNear(child.InverseTransformPoint(leaf.Position()), leaf.LocalPosition());
    }
}

// World poses composed afresh from the local poses, with no kept frame: the products of
// Transform's own composition, in the same order, so the two agree to the bit.
struct FreshFrame {
    Vector3 Position;
    Quaternion Rotation;
    Vector3 Scale;
};

FreshFrame ComposeAfresh(const Transform& transform)
{
    // A root's local pose is its world pose, which ends the recursion.
    if (transform.Parent() == nullptr) {
        return {transform.LocalPosition(), transform.LocalRotation(), transform.LocalScale()};
    }
    const FreshFrame parent = ComposeAfresh(*transform.Parent());
    // The offset is scaled in the parent's axes before it is rotated; the other order would differ
    // under uneven scale. Scales multiply per component, without regard to rotation.
    return {parent.Position + parent.Rotation * Vector3::Scale(parent.Scale, transform.LocalPosition()),
            parent.Rotation * transform.LocalRotation(), Vector3::Scale(parent.Scale, transform.LocalScale())};
}

TEST_F(TransformTest, KeptWorldFramesMatchFreshOnesThroughAnyMixOfMovesAndReads)
{
    // Two small trees moved, re-parented and read in a random order, some transforms read often
    // and some seldom: a kept frame that missed a move above it, or a check skipped when it was
    // due, shows as a pose that differs from one composed afresh.
    std::vector<Transform*> transforms;
    for (int i = 0; i < 10; ++i) {
        // T0 and T1 are roots; then T2 and T3 go under T0, T4 and T5 under T1, T6 and T7 under T2,
        // T8 and T9 under T3.
        Transform* parent = i < 2 ? nullptr : transforms[static_cast<std::size_t>(i / 2 - 1)];
        transforms.push_back(&SceneObject::Create("T" + std::to_string(i), parent)->GetTransform());
    }
    // The fixed start value repeats the same sequence of draws, so a failing round can be run
    // again.
    std::uint32_t state = 12345u;
    const auto next = [&state](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat with short periods, so they are dropped before
        // the remainder is taken.
        return (state >> 8) % below;
    };
    // From -10 to 10 in steps of 0.01; times 18 that spans -180 to 180 degrees.
    const auto value = [&next] { return static_cast<float>(next(2001)) / 100.0f - 10.0f; };
    for (int round = 0; round < 2000; ++round) {
        Transform& at = *transforms[next(static_cast<std::uint32_t>(transforms.size()))];
        switch (next(7)) {
        case 0: at.SetLocalPosition({value(), value(), value()}); break;
        case 1: at.SetLocalRotation(Quaternion::Euler(value() * 18.0f, value() * 18.0f, value() * 18.0f)); break;
        // x runs from 0.5 to 1.5 and z from 0.75 to 1.25, so the scales set here are uneven but
        // never zero.
        case 2: at.SetLocalScale({1.0f + value() / 20.0f, 1.0f, 1.0f + value() / 40.0f}); break;
        case 3: at.SetPositionAndRotation({value(), value(), value()}, Quaternion::Euler(0.0f, value() * 18.0f, 0.0f)); break;
        case 4: {
            Transform& parent = *transforms[next(static_cast<std::uint32_t>(transforms.size()))];
            // Hanging a transform under its own descendant would close a loop, so it becomes a
            // root instead. The second draw picks whether the world pose is kept.
            at.SetParent(parent.IsChildOf(at) ? nullptr : &parent, next(2) == 0); // a root now and then
            break;
        }
        // Draws 5 and 6 land here, so about two rounds in seven read and the rest make changes,
        // often leaving several moves between reads.
        default: {
            // Reads only, of the transform and of one other (the leaf more often than not).
            const Transform& other = next(2) == 0 ? *transforms.back() : *transforms[next(10)];
            for (const Transform* read : {static_cast<const Transform*>(&at), &other}) {
                const FreshFrame fresh = ComposeAfresh(*read);
                ASSERT_EQ(read->Position(), fresh.Position) << "round " << round;
                ASSERT_EQ(read->Rotation(), fresh.Rotation) << "round " << round;
                ASSERT_EQ(read->LossyScale(), fresh.Scale) << "round " << round;
            }
            break;
        }
        }
    }
    for (const Transform* transform : transforms) {
        const FreshFrame fresh = ComposeAfresh(*transform);
        EXPECT_EQ(transform->Position(), fresh.Position);
        EXPECT_EQ(transform->Rotation(), fresh.Rotation);
        EXPECT_EQ(transform->LossyScale(), fresh.Scale);
    }
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPose)
{
    Transform& a = SceneObject::Create("A")->GetTransform();
    Transform& b = SceneObject::Create("B")->GetTransform();
    a.SetPosition({1, 2, 3});
    b.SetPosition({-5, 0, 0});
    b.SetRotation(Quaternion::Euler(0, 180, 0));
    a.SetParent(&b);
    ExpectNear(a.Position(), {1, 2, 3});
    // The world offset from b is (6, 2, 3), and undoing the half turn flips x and z.
    ExpectNear(a.LocalPosition(), {-6, 2, -3});
    ExpectNear(a.Forward(), Vector3::Forward());

    // Asked not to keep it, the local pose stays.
    a.SetParent(nullptr, false);
    ExpectNear(a.Position(), {-6, 2, -3});
}

TEST_F(TransformTest, SiblingOrderAndPaths)
{
    Transform& root = SceneObject::Create("Root")->GetTransform();
    Transform& first = SceneObject::Create("First", &root)->GetTransform();
    Transform& second = SceneObject::Create("Second", &root)->GetTransform();
    Transform& leaf = SceneObject::Create("Leaf", &second)->GetTransform();
    EXPECT_EQ(root.GetChild(0), &first);
    second.SetAsFirstSibling();
    EXPECT_EQ(root.GetChild(0), &second);
    EXPECT_EQ(first.SiblingIndex(), 1);
    EXPECT_EQ(root.Find("Second/Leaf"), &leaf);
    EXPECT_EQ(root.Find("Second/Missing"), nullptr);
    EXPECT_EQ(&leaf.Root(), &root);
}

TEST_F(TransformTest, ActiveInHierarchyFollowsTheParents)
{
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* child = SceneObject::Create("Child", &parent->GetTransform());
    SceneObject* loose = SceneObject::Create("Loose", nullptr, false);
    parent->SetActive(false);
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    // The new parent was created inactive, so the child stays inactive in the hierarchy although
    // its own flag is on.
    child->GetTransform().SetParent(&loose->GetTransform());
    EXPECT_FALSE(child->ActiveInHierarchy());
    // The old parent is still inactive and no longer matters.
    loose->SetActive(true);
    EXPECT_TRUE(child->ActiveInHierarchy());
}

} // namespace
