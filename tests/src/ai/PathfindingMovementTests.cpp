// A bot walked by its navigation agent through the motor: a real physics world, a navigation mesh
// and a walker made from the fixture template, stepped as the bots' locomotion handler steps a
// character (Move with zero input, the abilities, UpdateLocomotion; post-updates after the frame).
//
// The course, along +x at z 0..8: floor A (x 0..12, top y 0), a 1.5 m gap (the arena's), floor B
// (x 13.5..20, y 0), then floor C (x 20..28) 2 m lower. A jump-across link spans the gap
// (11.4 -> 14.1) and a drop-down link leaves B's east edge (19.4 -> 21 on C). Floor D (x 0..6,
// z 9.5..14) lies 1.5 m north of A; the manual-link tests join A and D with a link of their own.
#include "src/abilities/CharacterAbilities.h"
#include "src/abilities/Jump.h"
#include "src/ai/NavMeshAgentMovement.h"
#include "src/characters/Health.h"
#include "src/characters/NpcCharacter.h"
#include "app/chase/ChaseTypes.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Pose.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using chase::NavMeshAgentMovement;
using engine::OffMeshLinkType;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using Mode = NavMeshAgentMovement::RotationOverrideMode;

// What the abilities left in the motor in one physics step, with the agent's state then.
struct StepRecord {
    Vector2 Input;
    float Yaw = 0.0f;
    bool OnLink = false;
    OffMeshLinkType LinkType = OffMeshLinkType::Manual;
    bool HasPath = false;
    float Remaining = 0.0f;
    bool Grounded = false;
    bool Jumping = false;
    Vector3 Position;
};

// Steps the walker as the bots' handler does and records each step.
class WalkerDriver final : public engine::Component {
public:
    std::vector<StepRecord> Steps;

protected:
    void OnCreate() override
    {
        m_Locomotion = GetComponent<chase::CharacterLocomotion>();
        m_Abilities = GetComponent<chase::CharacterAbilities>();
        m_Agent = GetComponent<engine::NavMeshAgent>();
        Steps.reserve(4096);
    }
    void OnStep() override
    {
        m_Locomotion->Move(0.0f, 0.0f, 0.0f, engine::Time::FixedDeltaTime());
        m_Abilities->UpdateAbilities();
        Steps.push_back({m_Locomotion->InputVector(), m_Locomotion->Yaw(), m_Agent->IsOnOffMeshLink(),
                         m_Agent->CurrentOffMeshLinkData().LinkType, m_Agent->HasPath(), m_Agent->RemainingDistance(),
                         m_Locomotion->IsGrounded(), m_Abilities->IsAbilityActive<chase::Jump>(),
                         GetTransform().Position()});
        m_Locomotion->UpdateLocomotion();
    }
    void OnLateUpdate() override { m_Abilities->PostUpdateActiveAbilities(); }

private:
    chase::CharacterLocomotion* m_Locomotion = nullptr;
    chase::CharacterAbilities* m_Abilities = nullptr;
    engine::NavMeshAgent* m_Agent = nullptr;
};

struct Walker {
    engine::SceneObject* Object = nullptr;
    NavMeshAgentMovement* Movement = nullptr;
    engine::NavMeshAgent* Agent = nullptr;
    chase::CharacterLocomotion* Locomotion = nullptr;
    WalkerDriver* Driver = nullptr;

    Vector3 Position() const { return Object->GetTransform().Position(); }
};

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class PathfindingMovementTest : public chase::testing::RuntimeTest {
protected:
    PathfindingMovementTest()
    {
        chase::RegisterChaseTypes();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/tests/fixtures/bots");
        AddFloor(m_Source, {0, -1, 0}, {12, 0, 8});
        AddFloor(m_Source, {13.5f, -1, 0}, {20, 0, 8});
        AddFloor(m_Source, {20, -3, 0}, {28, -2, 8});
        AddFloor(m_Source, {0, -1, 9.5f}, {6, 0, 14});
        m_Source.Links.push_back({.Start = {11.4f, 0, 4}, .End = {14.1f, 0, 4}, .Type = OffMeshLinkType::JumpAcross});
        m_Source.Links.push_back({.Start = {19.4f, 0, 4}, .End = {21, -2, 4}, .Type = OffMeshLinkType::DropDown});
        EXPECT_TRUE(m_Navigation.LoadNavMesh(m_Source));
    }
    ~PathfindingMovementTest() override
    {
        m_Runtime.GetWorld().DestroyAll();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/assets");
    }

    // A solid block in the physics world and in the mesh source.
    static void AddFloor(engine::NavMeshSource& source, const Vector3& min, const Vector3& max)
    {
        engine::SceneObject* box = engine::SceneObject::Create("Floor");
        box->GetTransform().SetPosition((min + max) * 0.5f);
        box->AddComponent<engine::BoxCollider>()->SetSize(max - min);
        source.AddBox(min, max);
    }

    // A walker standing at `position`, facing along `yaw` (degrees), settled on the floor.
    Walker Spawn(const Vector3& position, float yaw = 0.0f)
    {
        const auto walkerTemplate = engine::Assets::LoadTemplate("Templates/Walker");
        EXPECT_NE(walkerTemplate, nullptr);
        Walker walker;
        walker.Object = walkerTemplate->Instantiate(engine::Pose{position, Quaternion::Euler(0, yaw, 0)});
        walker.Driver = walker.Object->AddComponent<WalkerDriver>();
        walker.Locomotion = walker.Object->GetComponent<chase::CharacterLocomotion>();
        walker.Agent = walker.Object->GetComponent<engine::NavMeshAgent>();
        walker.Movement = walker.Object->GetComponent<chase::CharacterAbilities>()->GetAbility<NavMeshAgentMovement>();
        EXPECT_NE(walker.Movement, nullptr);
        m_Runtime.RunFrames(3);
        walker.Driver->Steps.clear();
        return walker;
    }

    // Runs frames until `done` holds; false when `limit` frames were not enough.
    bool RunUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit && !done(); ++i) {
            m_Runtime.RunFrame();
        }
        return done();
    }

    // The first recorded step that satisfies `test`; null when none does.
    static const StepRecord* FirstStep(const Walker& walker, const std::function<bool(const StepRecord&)>& test)
    {
        for (const StepRecord& step : walker.Driver->Steps) {
            if (test(step)) {
                return &step;
            }
        }
        return nullptr;
    }

    engine::PhysicsWorld m_Physics{m_Runtime};
    engine::NavMeshSystem m_Navigation{m_Runtime};
    engine::NavMeshSource m_Source;
};

TEST_F(PathfindingMovementTest, InputAndHeadingFollowTheRotationMode)
{
    // Standing at x = 3 facing +z, sent 5 m along +x: the desired velocity points along +x (yaw
    // 90) at the agent's 4 m/s.
    struct Case {
        Mode Override;
        Vector2 Input;
        float Yaw;
    };
    const Case cases[] = {
        {Mode::NavMesh, {0, 1}, 90.0f},   // turns to the path and walks forwards
        {Mode::NoOverride, {0, 1}, 90.0f}, // the agent's rotation updating is on while it runs
        {Mode::Character, {1, 0}, 0.0f},  // keeps facing +z and steps sideways, input cut to length 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Override));
        Walker walker = Spawn({3, 0, 4});
        walker.Movement->SetRotationOverride(c.Override);
        ASSERT_TRUE(walker.Movement->IsActive()) << "starts by itself on the mesh";
        ASSERT_TRUE(walker.Agent->SetDestination({8, 0, 4}));
        ASSERT_TRUE(RunUntil([&] { return FirstStep(walker, [](const StepRecord& s) { return s.HasPath; }); }, 5));
        const StepRecord& step = *FirstStep(walker, [](const StepRecord& s) { return s.HasPath; });
        EXPECT_NEAR(step.Remaining, 5.0f, 0.15f);
        EXPECT_NEAR(step.Input.x, c.Input.x, 1e-3f);
        EXPECT_NEAR(step.Input.y, c.Input.y, 1e-3f);
        EXPECT_NEAR(step.Yaw, c.Yaw, 0.5f);
        engine::SceneObject::DestroyImmediate(walker.Object);
    }
}

TEST_F(PathfindingMovementTest, AtTheDestinationTheInputRestsAndTheHeadingIsTheDestinationRotation)
{
    struct Case {
        const char* Name;
        bool RotationAfterDestination;
        float Yaw;
    };
    // SetDestination clears the destination rotation, so one set before it does not count.
    const Case cases[] = {{"rotation set after the destination", true, 45.0f},
                          {"rotation set before the destination", false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Walker walker = Spawn({3, 0, 4});
        if (!c.RotationAfterDestination) {
            walker.Movement->SetDestinationRotation(Quaternion::Euler(0, 45, 0));
        }
        ASSERT_TRUE(walker.Movement->SetDestination(walker.Agent->NextPosition()));
        if (c.RotationAfterDestination) {
            walker.Movement->SetDestinationRotation(Quaternion::Euler(0, 45, 0));
        }
        ASSERT_TRUE(RunUntil([&] { return FirstStep(walker, [](const StepRecord& s) { return s.HasPath; }); }, 5));
        const StepRecord& step = *FirstStep(walker, [](const StepRecord& s) { return s.HasPath; });
        EXPECT_LE(step.Remaining, 0.01f);
        EXPECT_EQ(step.Input, Vector2(0, 0));
        EXPECT_NEAR(step.Yaw, c.Yaw, 0.5f);
        EXPECT_TRUE(walker.Movement->HasArrived());
        engine::SceneObject::DestroyImmediate(walker.Object);
    }
}

TEST_F(PathfindingMovementTest, WalksToItsDestinationAndArrives)
{
    Walker walker = Spawn({2, 0, 2});
    ASSERT_TRUE(walker.Agent->SetDestination({9, 0, 6}));
    ASSERT_TRUE(RunUntil([&] { return !walker.Agent->PathPending() && walker.Movement->HasArrived(); }, 600));
    EXPECT_LT(Flat(walker.Position(), {9, 0, 6}), 0.4f);
    EXPECT_TRUE(walker.Movement->CanStopAbility()) << "a planned path with no more than 0.2 m left";
}

TEST_F(PathfindingMovementTest, JumpsAcrossTheGapAndRejoinsTheMeshOnLanding)
{
    Walker walker = Spawn({9, 0, 4}, 90.0f);
    ASSERT_TRUE(walker.Agent->SetDestination({17, 0, 4}));
    ASSERT_TRUE(RunUntil([&] { return walker.Agent->IsOnOffMeshLink(); }, 300)) << "reaches the link";
    m_Runtime.RunFrame();
    const StepRecord* onLink = FirstStep(walker, [](const StepRecord& s) { return s.OnLink && s.Grounded; });
    ASSERT_NE(onLink, nullptr);
    EXPECT_EQ(onLink->LinkType, OffMeshLinkType::JumpAcross);
    // The heading stays as it was; the input, turned by it, points at the link's end.
    const Vector3 input = Quaternion::Euler(0, onLink->Yaw, 0) * Vector3(onLink->Input.x, 0, onLink->Input.y);
    const Vector3 toEnd = Vector3(14.1f - onLink->Position.x, 0, 4 - onLink->Position.z).Normalized();
    EXPECT_GT(Vector3::Dot(input, toEnd), 0.999f);
    EXPECT_NEAR(onLink->Input.Magnitude(), 1.0f, 1e-3f);
    EXPECT_TRUE(onLink->Jumping) << "the jump starts on the link";

    ASSERT_TRUE(RunUntil([&] { return walker.Locomotion->IsGrounded() && !walker.Agent->IsOnOffMeshLink(); }, 300));
    EXPECT_GT(walker.Position().x, 13.0f) << "landed on the far side";
    EXPECT_GT(walker.Position().y, -0.1f);
    // Warped to the surface nearest the body: it lands near the edge, and the surface keeps about
    // 0.5 m off open edges.
    EXPECT_LT(Flat(walker.Agent->NextPosition(), walker.Position()), 0.7f) << "the agent was put at the character";
    ASSERT_TRUE(RunUntil([&] { return !walker.Agent->PathPending() && walker.Movement->HasArrived(); }, 600));
    EXPECT_LT(Flat(walker.Position(), {17, 0, 4}), 0.4f) << "the destination survived the landing";
}

TEST_F(PathfindingMovementTest, AManualLinkIsJumpedOnlyInTheManualLinkArea)
{
    // A manual link from A (3, 7.4) north to D (3, 10.1). In the "Jump" area (the ability's
    // m_ManualOffMeshLinkName) it is crossed like a jump-across link; in any other area the link
    // is left to the path step, which heads for the destination, and no jump starts.
    struct Case {
        const char* Area;
        bool Jumps;
    };
    for (const Case c : {Case{"Jump", true}, Case{"Walkable", false}}) {
        SCOPED_TRACE(c.Area);
        engine::NavMeshSource source = m_Source;
        source.Links.push_back({.Start = {3, 0, 7.4f}, .End = {3, 0, 10.1f}, .Type = OffMeshLinkType::Manual,
                                .Area = engine::NavMesh::GetAreaFromName(c.Area)});
        ASSERT_TRUE(m_Navigation.LoadNavMesh(source));
        Walker walker = Spawn({3, 0, 5});
        ASSERT_TRUE(walker.Agent->SetDestination({3, 0, 12.5f}));
        ASSERT_TRUE(RunUntil([&] { return walker.Agent->IsOnOffMeshLink(); }, 300));
        m_Runtime.RunFrame();
        const StepRecord* onLink = FirstStep(walker, [](const StepRecord& s) { return s.OnLink && s.Grounded; });
        ASSERT_NE(onLink, nullptr);
        EXPECT_EQ(onLink->LinkType, OffMeshLinkType::Manual);
        EXPECT_EQ(onLink->Jumping, c.Jumps);
        // Either way the character moves north: towards the link's end, or the destination.
        const Vector3 input = Quaternion::Euler(0, onLink->Yaw, 0) * Vector3(onLink->Input.x, 0, onLink->Input.y);
        EXPECT_GT(input.z, 0.95f);
        engine::SceneObject::DestroyImmediate(walker.Object);
    }
}

TEST_F(PathfindingMovementTest, ADropDownLinkIsCompletedOnlyOnTheGround)
{
    // Just short of the link's start, lifted off the ledge before the path is planned: the agent
    // is on the link while the body is in the air, and the link stays until the body lands.
    Walker walker = Spawn({19.3f, 0, 4}, 90.0f);
    walker.Locomotion->Teleport({19.3f, 1.0f, 4});
    ASSERT_TRUE(walker.Agent->SetDestination({25, -2, 4}));
    ASSERT_TRUE(RunUntil([&] { return walker.Agent->IsOnOffMeshLink(); }, 3));
    ASSERT_TRUE(RunUntil([&] { return walker.Locomotion->IsGrounded(); }, 120)) << "lands again";
    const auto airborneOnLink = [](const StepRecord& s) { return !s.Grounded && s.OnLink; };
    const auto airborneOffLink = [](const StepRecord& s) { return !s.Grounded && !s.OnLink; };
    EXPECT_NE(FirstStep(walker, airborneOnLink), nullptr);
    EXPECT_EQ(FirstStep(walker, airborneOffLink), nullptr) << "not completed in the air";
    EXPECT_EQ(FirstStep(walker, airborneOnLink)->LinkType, OffMeshLinkType::DropDown);
    EXPECT_LT(Flat(walker.Agent->NextPosition(), walker.Position()), 0.3f) << "re-placed at the body on landing";

    // From there it walks off the ledge and on to its destination below.
    ASSERT_TRUE(RunUntil([&] { return !walker.Agent->PathPending() && walker.Movement->HasArrived(); }, 600));
    EXPECT_LT(Flat(walker.Position(), {25, -2, 4}), 0.4f);
    EXPECT_NEAR(walker.Position().y, -2.0f, 0.1f);
}

TEST_F(PathfindingMovementTest, WithoutMovementInAirAnAirborneCharacterGetsNoInputAndYawZero)
{
    Walker walker = Spawn({3, 0, 4}, 30.0f);
    walker.Movement->SetAllowMovementInAir(false);
    ASSERT_TRUE(walker.Agent->SetDestination({8, 0, 4}));
    m_Runtime.RunFrames(2);
    walker.Locomotion->Teleport({3, 3, 4});
    ASSERT_TRUE(walker.Movement->IsActive());
    walker.Driver->Steps.clear();
    m_Runtime.RunFrame();
    m_Runtime.RunFrames(5);
    const StepRecord* airborne = FirstStep(walker, [](const StepRecord& s) { return !s.Grounded; });
    ASSERT_NE(airborne, nullptr);
    EXPECT_EQ(airborne->Input, Vector2(0, 0));
    EXPECT_EQ(airborne->Yaw, 0.0f);
}

TEST_F(PathfindingMovementTest, DeathStopsTheAgentAndAReviveResumesIt)
{
    Walker walker = Spawn({3, 0, 4});
    auto* bot = walker.Object->GetComponent<chase::NpcCharacter>();
    ASSERT_TRUE(walker.Agent->SetDestination({10, 0, 4}));
    m_Runtime.RunFrames(10);
    ASSERT_TRUE(walker.Agent->UpdateRotation());

    bot->Health->Die(walker.Position(), {0, 100, 0});
    EXPECT_FALSE(walker.Agent->IsActiveAndEnabled()) << "the bot's death disables its agent";
    EXPECT_FALSE(walker.Agent->UpdateRotation()) << "switched off at death";
    EXPECT_TRUE(walker.Movement->CanStopAbility()) << "a disabled agent lets the ability stop at once";
    walker.Driver->Steps.clear();
    m_Runtime.RunFrames(5);
    for (const StepRecord& step : walker.Driver->Steps) {
        EXPECT_EQ(step.Input, Vector2(0, 0)) << "no path to follow";
    }

    walker.Locomotion->Teleport({6, 0, 6});
    bot->Health->Revive();
    EXPECT_TRUE(walker.Agent->IsActiveAndEnabled());
    EXPECT_TRUE(walker.Agent->UpdateRotation()) << "restored on revive";
    EXPECT_LT(Flat(walker.Agent->NextPosition(), {6, 0, 6}), 0.1f) << "the agent is put where the body is";
}

} // namespace
