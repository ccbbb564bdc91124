// Deaths on the real arena (assets/Maps/Arena): the player's character from its template, in a
// survivor skin, killed with the touch kill's arguments (the killer's position, (up + the
// killer's facing) x 100 N), goes limp, comes to rest, and stands up again when revived.
#include "src/abilities/CharacterAbilities.h"
#include "src/abilities/Ragdoll.h"
#include "src/camera/CameraController.h"
#include "src/camera/Ragdoll.h"
#include "src/camera/ThirdPerson.h"
#include "src/characters/BaseCharacter.h"
#include "src/characters/CharacterSkin.h"
#include "src/characters/CharacterSkinHandler.h"
#include "src/characters/Health.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/game/LayerManager.h"
#include "src/locomotion/AnimatorMonitor.h"
#include "src/locomotion/CharacterLocomotion.h"
#include "app/chase/ChaseTypes.h"

#include "engine/animation/AnimationController.h"
#include "engine/animation/HumanoidSkinBuilder.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/math/Pose.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

namespace chase {
namespace {

using engine::Vector3;

constexpr float TouchKillForce = 100.0f; // N, along up + the killer's facing

class RagdollArenaTest : public chase::testing::RuntimeTest {
protected:
    RagdollArenaTest()
    {
        RegisterChaseTypes();
        const auto arena = engine::Assets::LoadTemplate("Maps/Arena");
        EXPECT_NE(arena, nullptr);
        arena->Instantiate();
    }
    ~RagdollArenaTest() override
    {
        m_Runtime.GetWorld().DestroyAll();
        engine::Physics::ResetSettings();
    }

    // The player's character standing at `feet`, facing +z, in the skin at `skin`.
    BaseCharacter* Spawn(const Vector3& feet, const char* skin = "Skins/Sunny")
    {
        return Dress(SpawnBare(feet), skin);
    }
    BaseCharacter* Dress(BaseCharacter* character, const char* skin = "Skins/Sunny")
    {
        const auto skinTemplate = engine::Assets::LoadTemplate(skin);
        EXPECT_NE(skinTemplate, nullptr);
        character->SkinHandler->SetSkin(skinTemplate->Instantiate()->GetComponent<CharacterSkin>());
        return character;
    }
    BaseCharacter* SpawnBare(const Vector3& feet, const char* characterTemplate = "Templates/Player")
    {
        const auto player = engine::Assets::LoadTemplate(characterTemplate);
        EXPECT_NE(player, nullptr);
        return player->Instantiate(engine::Pose{feet, engine::Quaternion::Identity()})->GetComponent<BaseCharacter>();
    }

    // The scene's camera and its controller with every view, registered with the scene's
    // GameComponents (tests/fixtures/ragdoll).
    static CameraController& MakeSceneCamera()
    {
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/tests/fixtures/ragdoll");
        const auto made = engine::Assets::LoadTemplate("Templates/SceneCamera");
        EXPECT_NE(made, nullptr);
        engine::SceneObject* camera = made->Instantiate();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/assets");
        return *camera->GetComponent<CameraController>();
    }

    // The touch kill's arguments for a killer standing at `killer` and facing the victim.
    static Vector3 TouchForce(const BaseCharacter& victim, const Vector3& killer)
    {
        Vector3 facing = victim.GetTransform().Position() - killer;
        facing.y = 0.0f;
        return (Vector3::Up() + facing.Normalized()) * TouchKillForce;
    }
    static void TouchKill(BaseCharacter& victim, const Vector3& killer)
    {
        victim.Health->Die(killer, TouchForce(victim, killer));
    }

    static Ragdoll& RagdollOf(const BaseCharacter& character)
    {
        return *character.CharacterAbilities->GetAbility<Ragdoll>();
    }
    static std::vector<engine::PhysicsBody*> Bones(const BaseCharacter& character)
    {
        std::vector<engine::PhysicsBody*> bones;
        character.SkinHandler->CurrentSkin()->GetSceneObject().GetComponentsInChildren(bones);
        return bones;
    }
    static std::vector<engine::Collider*> BoneColliders(const BaseCharacter& character)
    {
        std::vector<engine::Collider*> colliders;
        character.SkinHandler->CurrentSkin()->GetSceneObject().GetComponentsInChildren(colliders);
        return colliders;
    }

    // A bone collider's centre inside the map's static geometry: the bone sank through the floor
    // or a wall by more than half its thickness.
    static bool InsideStatic(const engine::Collider& collider)
    {
        std::array<engine::Collider*, 4> found{};
        return engine::Physics::OverlapSphere(collider.WorldCenter(), 0.005f, found, 1u << LayerManager::DefaultLayer,
                                              engine::QueryTriggerInteraction::Ignore) > 0;
    }
    // The character's capsule, as it stands, overlaps the map or another character.
    static bool CapsuleBlocked(const BaseCharacter& character)
    {
        const auto* capsule = character.GetComponent<engine::CapsuleCollider>();
        const Vector3 feet = character.GetTransform().Position();
        std::array<engine::Collider*, 4> found{};
        const int count = engine::Physics::OverlapCapsule(
            feet + Vector3(0.0f, capsule->Radius() + 0.05f, 0.0f),
            feet + Vector3(0.0f, capsule->Height() - capsule->Radius(), 0.0f), capsule->Radius(), found,
            static_cast<std::uint32_t>(LayerManager::SolidObjectLayers()), engine::QueryTriggerInteraction::Ignore);
        for (int i = 0; i < count; ++i) {
            if (found[static_cast<std::size_t>(i)] != capsule) {
                return true;
            }
        }
        return false;
    }

    // The animated state of a fresh skin: what a revive must restore.
    static void ExpectAnimated(const BaseCharacter& character)
    {
        for (const engine::PhysicsBody* bone : Bones(character)) {
            EXPECT_TRUE(bone->IsKinematic()) << bone->GetSceneObject().Name();
        }
        for (const engine::Collider* collider : BoneColliders(character)) {
            EXPECT_FALSE(collider->Enabled()) << collider->GetSceneObject().Name();
        }
        EXPECT_TRUE(character.GetComponent<engine::CapsuleCollider>()->Enabled());
        EXPECT_FALSE(character.CharacterLocomotion->PhysicsBody()->IsKinematic());
        EXPECT_TRUE(character.AnimatorMonitor->Animator()->Enabled());
    }

    void RunSeconds(float seconds) { m_Runtime.RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    engine::PhysicsWorld m_Physics{m_Runtime};
};

TEST_F(RagdollArenaTest, ADeathInTheOpenAndOneAgainstAWallComeToRestOnTheFloorAndReviveStanding)
{
    // In the open, thrown towards +x; against the west wall (its face at x = -20), thrown into it.
    BaseCharacter* open = Spawn({6.0f, 0.0f, -2.0f}, "Skins/Sunny");
    BaseCharacter* walled = Spawn({-19.4f, 0.0f, -12.0f}, "Skins/Brute");
    const std::array<BaseCharacter*, 2> victims{open, walled};
    m_Runtime.RunFrames(30);
    TouchKill(*open, {5.3f, 0.0f, -2.0f});
    TouchKill(*walled, {-18.7f, 0.0f, -12.0f});

    // No bone goes through the floor or a wall on the way down: a hard landing may press a
    // limb a few centimetres in for a step or two, never more.
    constexpr float Give = 0.05f; // m
    for (int frame = 0; frame < 180; ++frame) {
        m_Runtime.RunFrame();
        for (const BaseCharacter* character : victims) {
            for (const engine::Collider* collider : BoneColliders(*character)) {
                const Vector3 center = collider->WorldCenter();
                ASSERT_GT(center.y, -Give) << collider->GetSceneObject().Name() << " at frame " << frame;
                ASSERT_GT(center.x, -20.0f - Give) << collider->GetSceneObject().Name() << " at frame " << frame;
            }
        }
    }
    for (const BaseCharacter* character : victims) {
        for (const engine::Collider* collider : BoneColliders(*character)) {
            EXPECT_FALSE(InsideStatic(*collider)) << collider->GetSceneObject().Name();
        }
    }

    // At rest within 3 s: nothing moves faster than a creep, and half a second later every bone
    // is within 2 cm of where it was.
    std::vector<Vector3> rested;
    for (const BaseCharacter* character : victims) {
        for (const engine::PhysicsBody* bone : Bones(*character)) {
            EXPECT_LT(bone->LinearVelocity().Magnitude(), 0.1f) << bone->GetSceneObject().Name();
            rested.push_back(bone->GetTransform().Position());
        }
    }
    RunSeconds(0.5f);
    std::size_t next = 0;
    for (const BaseCharacter* character : victims) {
        for (const engine::PhysicsBody* bone : Bones(*character)) {
            EXPECT_LT(Vector3::Distance(bone->GetTransform().Position(), rested[next++]), 0.02f)
                << bone->GetSceneObject().Name();
            EXPECT_LT(bone->WorldCenterOfMass().y, 0.5f) << "lying down: " << bone->GetSceneObject().Name();
        }
    }

    // Revived, each stands on the floor where its spine lay, clear of the wall, animated again.
    std::array<Vector3, 2> spines{};
    for (std::size_t i = 0; i < victims.size(); ++i) {
        spines[i] = victims[i]->AnimatorMonitor->Animator()->GetBoneTransform(engine::HumanBone::Spine)->Position();
        victims[i]->Health->Revive();
    }
    RunSeconds(1.0f);
    for (std::size_t i = 0; i < victims.size(); ++i) {
        const BaseCharacter& character = *victims[i];
        SCOPED_TRACE(character.SkinHandler->CurrentSkin()->GetSceneObject().Name());
        const Vector3 feet = character.GetTransform().Position();
        EXPECT_NEAR(feet.y, 0.0f, 0.05f);
        EXPECT_TRUE(character.CharacterLocomotion->IsGrounded());
        EXPECT_LT(Vector3::Distance({feet.x, 0.0f, feet.z}, {spines[i].x, 0.0f, spines[i].z}), 1.0f);
        EXPECT_FALSE(CapsuleBlocked(character));
        EXPECT_FALSE(RagdollOf(character).IsActive());
        ExpectAnimated(character);
        const Vector3 hips = character.AnimatorMonitor->Animator()->GetBoneTransform(engine::HumanBone::Hips)->Position();
        EXPECT_NEAR(hips.y, 1.0f, 0.2f) << "the skeleton stands on the feet again";
    }
}

TEST_F(RagdollArenaTest, APileOfBodiesComesToRestAndSleeps)
{
    // Twelve deaths on one spot, each thrown into the middle: the bodies fall onto each other.
    // Limbs caught in a pile shiver on the spot; a pile that never sleeps costs a full simulation
    // of every body in it, and of every body that falls onto it later, for the rest of the match.
    constexpr int Count = 12;
    std::vector<BaseCharacter*> victims;
    for (int i = 0; i < Count; ++i) {
        const float angle = 2.0f * engine::Mathf::Pi * static_cast<float>(i) / Count;
        const Vector3 at(6.0f + 1.2f * std::cos(angle), 0.0f, -2.0f + 1.2f * std::sin(angle));
        victims.push_back(Spawn(at, i % 2 == 0 ? "Skins/Sunny" : "Skins/Brute"));
    }
    m_Runtime.RunFrames(3);
    for (BaseCharacter* victim : victims) {
        const Vector3 at = victim->GetTransform().Position();
        TouchKill(*victim, at + (at - Vector3(6.0f, 0.0f, -2.0f)));
    }

    RunSeconds(8.0f);
    int awake = 0;
    for (const BaseCharacter* victim : victims) {
        EXPECT_TRUE(RagdollOf(*victim).IsAtRest());
        for (const engine::PhysicsBody* bone : Bones(*victim)) {
            awake += bone->IsSleeping() || bone->IsKinematic() ? 0 : 1;
        }
    }
    EXPECT_EQ(awake, 0) << "bones still simulated after 8 s";
}

TEST_F(RagdollArenaTest, ABodyAtRestLeavesTheSimulationWhereItLiesAndRevivesThere)
{
    BaseCharacter* victim = Spawn({6.0f, 0.0f, -2.0f});
    m_Runtime.RunFrames(30);
    const btDiscreteDynamicsWorld& bullet = m_Physics.Objects().World;
    const int livingObjects = bullet.getNumCollisionObjects();
    const int livingJoints = bullet.getNumConstraints();
    TouchKill(*victim, {5.3f, 0.0f, -2.0f});
    m_Runtime.RunFrame();
    EXPECT_GT(bullet.getNumCollisionObjects(), livingObjects);
    EXPECT_GT(bullet.getNumConstraints(), livingJoints);

    // Laid to rest in the step its last bone falls asleep, each bone exactly where it slept.
    const Ragdoll& ragdoll = RagdollOf(*victim);
    const std::vector<engine::PhysicsBody*> bones = Bones(*victim);
    std::vector<engine::Pose> asleep(bones.size());
    int frames = 0;
    while (!ragdoll.IsAtRest() && frames++ < 8 * 60) {
        for (std::size_t i = 0; i < bones.size(); ++i) {
            asleep[i] = {bones[i]->GetTransform().Position(), bones[i]->GetTransform().Rotation()};
        }
        m_Runtime.RunFrame();
    }
    ASSERT_TRUE(ragdoll.IsAtRest()) << "still limp after 8 s";
    EXPECT_TRUE(ragdoll.IsActive());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        SCOPED_TRACE(bones[i]->GetSceneObject().Name());
        EXPECT_TRUE(bones[i]->IsKinematic());
        EXPECT_LT(Vector3::Distance(bones[i]->GetTransform().Position(), asleep[i].Position), 1e-4f);
        EXPECT_GT(std::abs(engine::Quaternion::Dot(bones[i]->GetTransform().Rotation(), asleep[i].Rotation)), 1.0f - 1e-6f);
    }
    for (const engine::Collider* collider : BoneColliders(*victim)) {
        EXPECT_FALSE(collider->Enabled()) << collider->GetSceneObject().Name();
    }
    EXPECT_FALSE(victim->GetComponent<engine::CapsuleCollider>()->Enabled());
    EXPECT_FALSE(victim->AnimatorMonitor->Animator()->Enabled());
    RunSeconds(0.1f);
    EXPECT_EQ(bullet.getNumCollisionObjects(), livingObjects - 1) << "the bones and the capsule are gone";
    EXPECT_EQ(bullet.getNumConstraints(), livingJoints);

    // It stays as it lies.
    std::vector<Vector3> rested;
    for (const engine::PhysicsBody* bone : bones) {
        rested.push_back(bone->GetTransform().Position());
    }
    RunSeconds(2.0f);
    for (std::size_t i = 0; i < bones.size(); ++i) {
        EXPECT_EQ(bones[i]->GetTransform().Position(), rested[i]) << bones[i]->GetSceneObject().Name();
    }

    // A revive stands it up where its spine lies; a second death throws it again.
    const Vector3 spine = victim->AnimatorMonitor->Animator()->GetBoneTransform(engine::HumanBone::Spine)->Position();
    victim->Health->Revive();
    EXPECT_FALSE(ragdoll.IsAtRest());
    RunSeconds(1.0f);
    ExpectAnimated(*victim);
    const Vector3 feet = victim->GetTransform().Position();
    EXPECT_NEAR(feet.y, 0.0f, 0.05f);
    EXPECT_LT(Vector3::Distance({feet.x, 0.0f, feet.z}, {spine.x, 0.0f, spine.z}), 1.0f);
    EXPECT_TRUE(victim->CharacterLocomotion->IsGrounded());

    TouchKill(*victim, feet - Vector3(0.7f, 0.0f, 0.0f));
    m_Runtime.RunFrames(10);
    EXPECT_FALSE(ragdoll.IsAtRest());
    EXPECT_GT(bullet.getNumConstraints(), livingJoints);
    float speed = 0.0f;
    for (const engine::PhysicsBody* bone : bones) {
        EXPECT_FALSE(bone->IsKinematic()) << bone->GetSceneObject().Name();
        speed = std::max(speed, bone->LinearVelocity().Magnitude());
    }
    EXPECT_GT(speed, 0.5f) << "thrown again";
}

TEST_F(RagdollArenaTest, TheDeathForceTimesThreeThrowsEveryBoneInTheCallOfTheDeath)
{
    // High in the air, so that nothing but gravity and the throw acts in the step after the
    // death: the joints only pass momentum between the bones, so the skeleton's momentum grows
    // by every bone's share of the force over one step, plus gravity.
    BaseCharacter* victim = Spawn({0.0f, 10.0f, 0.0f});
    m_Runtime.RunFrames(3);
    const Vector3 force = TouchForce(*victim, {0.0f, 10.0f, -0.7f});
    victim->Health->Die({0.0f, 10.0f, -0.7f}, force);

    // At once, in the call: limp, the character's capsule off, its body carried.
    const Ragdoll& ragdoll = RagdollOf(*victim);
    EXPECT_TRUE(ragdoll.IsActive());
    EXPECT_EQ(ragdoll.Force(), force * 3.0f);
    EXPECT_EQ(ragdoll.Position(), Vector3(0.0f, 10.0f, -0.7f));
    const std::vector<engine::PhysicsBody*> bones = Bones(*victim);
    ASSERT_EQ(ragdoll.RigidbodyCount(), static_cast<int>(bones.size()));
    ASSERT_GT(bones.size(), 10u);
    float mass = 0.0f;
    for (const engine::PhysicsBody* bone : bones) {
        EXPECT_FALSE(bone->IsKinematic()) << bone->GetSceneObject().Name();
        mass += bone->Mass();
    }
    for (const engine::Collider* collider : BoneColliders(*victim)) {
        EXPECT_TRUE(collider->Enabled()) << collider->GetSceneObject().Name();
    }
    EXPECT_FALSE(victim->GetComponent<engine::CapsuleCollider>()->Enabled());
    EXPECT_TRUE(victim->CharacterLocomotion->PhysicsBody()->IsKinematic());
    EXPECT_FALSE(victim->AnimatorMonitor->Animator()->Enabled());

    m_Physics.SimulateStep(0.02f);
    Vector3 momentum;
    for (const engine::PhysicsBody* bone : bones) {
        momentum += bone->LinearVelocity() * bone->Mass();
    }
    const Vector3 expected = force * 3.0f * (0.02f * static_cast<float>(bones.size())) + Vector3(0.0f, -9.81f, 0.0f) * (mass * 0.02f);
    EXPECT_LT(Vector3::Distance(momentum, expected), 0.05f * expected.Magnitude())
        << "momentum " << momentum.x << " " << momentum.y << " " << momentum.z;
}

TEST_F(RagdollArenaTest, ASecondDeathWhileLimpIsIgnoredAndARevieUndoesEverything)
{
    BaseCharacter* victim = Spawn({0.0f, 0.0f, -6.0f});
    m_Runtime.RunFrames(3);
    ExpectAnimated(*victim);
    TouchKill(*victim, {0.0f, 0.0f, -6.7f});
    const Vector3 force = RagdollOf(*victim).Force();
    m_Runtime.RunFrames(10);

    EventHandler::Execute(&victim->GetSceneObject(), CharacterEvents::OnCharacterDeath, Vector3(5.0f, 0.0f, 0.0f),
                          Vector3(0.0f, 1000.0f, 0.0f));
    EXPECT_EQ(RagdollOf(*victim).Force(), force) << "the death already being played stays";
    EXPECT_TRUE(RagdollOf(*victim).IsActive());

    victim->Health->Revive();
    EXPECT_FALSE(RagdollOf(*victim).IsActive());
    ExpectAnimated(*victim);

    // Killed again, it falls again.
    TouchKill(*victim, victim->GetTransform().Position() - Vector3(0.7f, 0.0f, 0.0f));
    EXPECT_TRUE(RagdollOf(*victim).IsActive());
}

TEST_F(RagdollArenaTest, OnlyTheLocalPlayersDeathTurnsTheCameraToTheBodyAndTheReviveTurnsItBack)
{
    CameraController& camera = MakeSceneCamera();
    BaseCharacter* player = Spawn({0.0f, 0.0f, -6.0f});
    BaseCharacter* bot = Dress(SpawnBare({4.0f, 0.0f, -6.0f}, "Templates/Bot"));
    m_Runtime.RunFrames(3);
    camera.AttachCharacter(player->CharacterLocomotion);
    camera.SetViewType<Controller::Camera::ThirdPerson>();

    TouchKill(*bot, {4.0f, 0.0f, -6.7f});
    ASSERT_TRUE(RagdollOf(*bot).IsActive());
    EXPECT_EQ(typeid(*camera.GetViewType()), typeid(Controller::Camera::ThirdPerson)) << "a bot's death";

    TouchKill(*player, {0.0f, 0.0f, -6.7f});
    ASSERT_TRUE(RagdollOf(*player).IsActive());
    EXPECT_EQ(typeid(*camera.GetViewType()), typeid(Controller::Camera::Ragdoll));
    m_Runtime.RunFrames(30);

    player->Health->Revive();
    EXPECT_EQ(typeid(*camera.GetViewType()), typeid(Controller::Camera::ThirdPerson));
}

TEST_F(RagdollArenaTest, ASkinWithoutBoneBodiesOnlySwitchesTheAnimationTheCapsuleAndTheBody)
{
    BaseCharacter* victim = SpawnBare({0.0f, 0.0f, -6.0f});
    engine::SceneObject* skin = engine::SceneObject::Create("Plain");
    engine::HumanoidSkinBuilder::Build(engine::HumanoidSkinSettings{}, "Body", &skin->GetTransform());
    victim->SkinHandler->SetSkin(skin->AddComponent<CharacterSkin>());
    m_Runtime.RunFrames(3);
    EXPECT_EQ(RagdollOf(*victim).RigidbodyCount(), 0);
    EXPECT_EQ(RagdollOf(*victim).ColliderCount(), 0);

    TouchKill(*victim, {0.0f, 0.0f, -6.7f});
    EXPECT_FALSE(victim->AnimatorMonitor->Animator()->Enabled());
    EXPECT_FALSE(victim->GetComponent<engine::CapsuleCollider>()->Enabled());
    EXPECT_TRUE(victim->CharacterLocomotion->PhysicsBody()->IsKinematic());
    m_Runtime.RunFrames(30);

    victim->Health->Revive();
    EXPECT_TRUE(victim->AnimatorMonitor->Animator()->Enabled());
    EXPECT_TRUE(victim->GetComponent<engine::CapsuleCollider>()->Enabled());
    EXPECT_FALSE(victim->CharacterLocomotion->PhysicsBody()->IsKinematic());
}

} // namespace
} // namespace chase
