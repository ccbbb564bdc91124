// The player's character, built from its template, walks the whole arena (assets/Maps/Arena)
// with the stick alone: along all four walls, into an obstacle, up the ramp onto the platform
// and off its ledge. Every frame the capsule (radius 0.4 m, its spheres' centres 0.4 m and 1.4 m
// above the feet) is checked against every box of the map: it may press into a surface by at
// most a few centimetres, never pass through a wall or a floor. The same walk runs at the
// template's walk, at an enemy bot's speed and at a run (the acceleration scaled as the bots'
// multipliers and the run ability scale it).
#include "app/chase/ChaseTypes.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Pose.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using chase::CharacterLocomotion;
using engine::Vector2;
using engine::Vector3;

constexpr float Radius = 0.4f;
// How far the capsule may press into anything (m): the motor stops one radius short of walls and
// holds the character on floors and slopes; the solver settles the rest within a step. (Measured:
// under 1 mm into walls and floors, 2 to 3 cm into the ramp and the platform's edge at a run.)
constexpr float Penetration = 0.04f;
// The arena's walls have their inner faces 20 m from the centre.
constexpr float WallStop = 20.0f - Radius;

struct Box {
    std::string Name;
    engine::Pose Pose;
    Vector3 Half;
};

// One walk of the route: a stick held until the leg is done.
struct Leg {
    const char* Name;
    Vector2 Stick;
    // Done when this says so, or (when null) when the character has stopped against something.
    std::function<bool(const Vector3&)> Until;
};

class ArenaWalkTest : public chase::testing::RuntimeTest, public ::testing::WithParamInterface<float> {
protected:
    ArenaWalkTest()
    {
        chase::RegisterChaseTypes();
        m_Runtime.AddSystem(m_Input);
        const auto arena = engine::Assets::LoadTemplate("Maps/Arena");
        EXPECT_NE(arena, nullptr);
        engine::SceneObject* map = arena->Instantiate();
        std::vector<engine::BoxCollider*> boxes;
        map->GetComponentsInChildren(boxes);
        for (const engine::BoxCollider* box : boxes) {
            const engine::Transform& transform = box->GetTransform();
            m_Boxes.push_back({box->GetSceneObject().Name(),
                               {transform.TransformPoint(box->Center()), transform.Rotation()},
                               box->Size() * 0.5f});
        }
    }
    ~ArenaWalkTest() override
    {
        m_Runtime.RemoveSystem(m_Input);
        engine::Physics::ResetSettings();
    }

    CharacterLocomotion& SpawnPlayer(const Vector3& position)
    {
        const auto player = engine::Assets::LoadTemplate("Templates/Player");
        EXPECT_NE(player, nullptr);
        engine::SceneObject* object = player->Instantiate(engine::Pose{position, engine::Quaternion::Identity()});
        auto* motor = object->GetComponent<CharacterLocomotion>();
        motor->SetMotorAcceleration(motor->MotorAcceleration() * GetParam());
        return *motor;
    }

    // The deepest the capsule at `feet` reaches into any box of the map (m; 0 when clear), and
    // which box that is.
    float DeepestPenetration(const Vector3& feet, std::string& box) const
    {
        float deepest = 0.0f;
        for (const Box& b : m_Boxes) {
            // The capsule's core segment in the box's frame, sampled finely enough for slopes.
            float nearest = 1e9f;
            for (int i = 0; i <= 10; ++i) {
                const Vector3 point = feet + Vector3{0.0f, Radius + 0.1f * static_cast<float>(i), 0.0f};
                const Vector3 local = engine::Quaternion::Inverse(b.Pose.Rotation) * (point - b.Pose.Position);
                const Vector3 outside{std::max(std::abs(local.x) - b.Half.x, 0.0f),
                                      std::max(std::abs(local.y) - b.Half.y, 0.0f),
                                      std::max(std::abs(local.z) - b.Half.z, 0.0f)};
                nearest = std::min(nearest, outside.Magnitude());
            }
            if (Radius - nearest > deepest) {
                deepest = Radius - nearest;
                box = b.Name;
            }
        }
        return deepest;
    }

    // Holds the leg's stick until it is done, checking the capsule every frame. False when the leg
    // did not finish within a minute.
    bool Walk(CharacterLocomotion& motor, const Leg& leg)
    {
        engine::Input::SetScriptedAxis("Horizontal", leg.Stick.x);
        engine::Input::SetScriptedAxis("Vertical", leg.Stick.y);
        float worst = 0.0f;
        std::string worstBox;
        Vector3 worstAt;
        Vector3 stillSince = motor.Position();
        int stillFrames = 0;
        bool done = false;
        for (int frame = 0; frame < 60 * 60 && !done; ++frame) {
            m_Runtime.RunFrame();
            const Vector3 feet = motor.Position();
            std::string box;
            if (const float depth = DeepestPenetration(feet, box); depth > worst) {
                worst = depth;
                worstBox = box;
                worstAt = feet;
            }
            if (leg.Until) {
                done = leg.Until(feet);
            } else if (Vector3::Distance(stillSince, feet) < 1e-3f) {
                done = ++stillFrames == 15; // stopped against something
            } else {
                stillSince = feet;
                stillFrames = 0;
            }
        }
        EXPECT_LE(worst, Penetration) << leg.Name << ": into " << worstBox << " at (" << worstAt.x << ", "
                                      << worstAt.y << ", " << worstAt.z << ")";
        EXPECT_TRUE(done) << leg.Name << ": not done after a minute";
        return done;
    }

    engine::PhysicsWorld m_Physics{m_Runtime};
    engine::InputSystem m_Input;
    std::vector<Box> m_Boxes;
};

TEST_P(ArenaWalkTest, TheCharacterWalksEveryWalkablePartWithoutPassingThroughAnything)
{
    CharacterLocomotion& motor = SpawnPlayer({-6.0f, 0.0f, -5.0f});

    // Along the edges of the floor: to each wall in turn.
    ASSERT_TRUE(Walk(motor, {"south to the wall", {0.0f, -1.0f}, nullptr}));
    EXPECT_NEAR(motor.Position().z, -WallStop, 0.01f);
    ASSERT_TRUE(Walk(motor, {"north to the wall", {0.0f, 1.0f}, nullptr}));
    EXPECT_NEAR(motor.Position().z, WallStop, 0.01f);
    ASSERT_TRUE(Walk(motor, {"east along the north wall", {1.0f, 0.0f}, nullptr}));
    EXPECT_NEAR(motor.Position().x, WallStop, 0.01f);
    ASSERT_TRUE(Walk(motor, {"south along the east wall", {0.0f, -1.0f}, nullptr}));
    EXPECT_NEAR(motor.Position().z, -WallStop, 0.01f);
    ASSERT_TRUE(Walk(motor, {"west along the south wall", {-1.0f, 0.0f}, nullptr}));
    EXPECT_NEAR(motor.Position().x, -WallStop, 0.01f);
    EXPECT_NEAR(motor.Position().y, 0.0f, 0.021f);

    // Into the pillar (x -4..-2, z 1..3) from the north: stopped one radius short of its face.
    ASSERT_TRUE(Walk(motor, {"north by the west wall", {0.0f, 1.0f}, [](const Vector3& p) { return p.z >= 11.0f; }}));
    ASSERT_TRUE(Walk(motor, {"east to the pillar", {1.0f, 0.0f}, [](const Vector3& p) { return p.x >= -3.0f; }}));
    ASSERT_TRUE(Walk(motor, {"south into the pillar", {0.0f, -1.0f}, nullptr}));
    EXPECT_NEAR(motor.Position().z, 3.0f + Radius, 0.01f);

    // Up the ramp (x 0..6 rising to 2 m, z 6..10) onto the platform (x 6..14, top at 2 m).
    ASSERT_TRUE(Walk(motor, {"north to the ramp's line", {0.0f, 1.0f}, [](const Vector3& p) { return p.z >= 8.0f; }}));
    ASSERT_TRUE(Walk(motor, {"east up the ramp", {1.0f, 0.0f}, [](const Vector3& p) { return p.x >= 10.0f; }}));
    const float line = motor.Position().z;
    EXPECT_NEAR(motor.Position().y, 2.0f, 0.021f);
    EXPECT_TRUE(motor.IsGrounded());

    // Off the platform's east ledge, down to the floor and on to the east wall.
    ASSERT_TRUE(Walk(motor, {"east off the ledge", {1.0f, 0.0f}, nullptr}));
    EXPECT_NEAR(motor.Position().x, WallStop, 0.01f);
    EXPECT_NEAR(motor.Position().y, 0.0f, 0.021f);
    EXPECT_NEAR(motor.Position().z, line, 0.01f);
}

// The template's walk, an enemy bot (x 1.2 x 1.35) and a run (x 3).
INSTANTIATE_TEST_SUITE_P(Speeds, ArenaWalkTest, ::testing::Values(1.0f, 1.62f, 3.0f));

} // namespace
