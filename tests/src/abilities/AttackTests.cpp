// The attack's detection and kill on a character whose overlap query returns a scripted list of
// colliders, in a chosen order, and whose network role can be the server or not.
#include "src/abilities/Attack.h"
#include "src/abilities/CharacterAbilities.h"
#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"
#include "src/characters/PlayerCharacter.h"
#include "src/network/INetworkCharacter.h"
#include "src/network/INetworkPhysicsObject.h"
#include "app/chase/ChaseTypes.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Pose.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

namespace chase {
namespace {

using engine::Vector3;

// Hands back Colliders, as many as the caller's buffer holds, and notes what was asked.
class ScriptedOverlap : public engine::Component, public INetworkPhysicsObject {
public:
    // Borrowed pointers, handed out in exactly this order; a test sets the list before it asks the
    // attack to look for a target.
    std::vector<engine::Collider*> Colliders;
    // The radius and mask of the latest query only: each call overwrites both, and they stay 0
    // until the first.
    float Radius = 0.0f;
    int LayerMask = 0;

    bool Raycast(const Vector3&, const Vector3&, float, NetworkRaycastHit&, int) override { return false; }
    // The centre is ignored and no distance is tested, so where a test places its characters has
    // no effect on what is found; only their order in Colliders does.
    int OverlapSphere(const Vector3&, float radius, std::span<engine::Collider*> results, int layerMask) override
    {
        Radius = radius;
        LayerMask = layerMask;
        // The smaller size bounds the copy, so the buffer is never overrun: 12 colliders against a
        // buffer of 10 give the first 10 and a return value of 10. An empty list gives 0 and
        // leaves the buffer as it was.
        const std::size_t count = std::min(Colliders.size(), results.size());
        std::copy_n(Colliders.begin(), count, results.begin());
        return static_cast<int>(count);
    }
};

// The server or not, as the test says; the owner, so no one else's attack.
class TestNetworkCharacter : public engine::Component, public INetworkCharacter {
public:
    bool Server = true;

    engine::SceneObject& SceneObject() const override { return GetSceneObject(); }
    bool IsOwner() const override { return true; }
    bool IsServer() const override { return Server; }
    INetworkPhysicsObject* PhysicsObject() const override { return nullptr; }
    engine::Notification<>& OnSpawned() override { return m_OnSpawned; }
    engine::Notification<>& OnDespawned() override { return m_OnDespawned; }
    bool IsEnemy() const override { return false; }
    void Initialize(bool) override {}
    void Deinitialize() override {}

private:
    // Members because the accessors return references, which must stay valid as long as the
    // component does.
    engine::Notification<> m_OnSpawned;
    engine::Notification<> m_OnDespawned;
};

class AttackTest : public chase::testing::RuntimeTest {
public:
    // Bound to the static Health::Died(), which is not tied to one character, so the victim is
    // recorded along with the rest.
    void OnDied(Health& victim, Vector3 position, DeathCause cause, BaseCharacter* killer)
    {
        m_Deaths.push_back({&victim, position, cause, killer});
    }
    // Bound to a single victim's own death event; keeps only the latest force.
    void OnDeathEvent(Vector3 /*position*/, Vector3 force) { m_Force = force; }

protected:
    AttackTest()
    {
        RegisterChaseTypes();
        // Both types must be registered before the template is loaded: the attacker's
        // ScriptedOverlap and TestNetworkCharacter are fetched from the instance and never added
        // in code, so they have to come from the template.
        engine::TypeRegistry::RegisterComponent<ScriptedOverlap>("ScriptedOverlap");
        engine::TypeRegistry::RegisterComponent<TestNetworkCharacter>("TestNetworkCharacter");
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/tests/fixtures/abilities");
        const auto attacker = engine::Assets::LoadTemplate("Templates/Attacker");
        EXPECT_NE(attacker, nullptr);
        m_Attacker = attacker->Instantiate(engine::Pose{{0.0f, 0.0f, 0.0f}, engine::Quaternion::Identity()})
                         ->GetComponent<BaseCharacter>();
        m_Attacker->IsEnemy = true;
        m_Attack = m_Attacker->CharacterAbilities->GetAbility<Attack>();
        m_Overlap = m_Attacker->GetComponent<ScriptedOverlap>();
        // The listener holds a raw pointer to this fixture in a static event that outlives it, so
        // the destructor has to remove the same binding.
        Health::Died().AddListener(Health::DeathListener::Listener::Bind<&AttackTest::OnDied>(this));
    }
    ~AttackTest() override
    {
        Health::Died().RemoveListener(Health::DeathListener::Listener::Bind<&AttackTest::OnDied>(this));
        // Done in the destructor's body, while m_Physics still exists: members are destroyed only
        // after the body ends.
        m_Runtime.GetWorld().DestroyAll();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/assets");
    }

    // A character body standing at `feet`: its capsule is what the overlap finds, on a child
    // object, as a character's colliders may be.
    engine::Collider* Character(const Vector3& feet, bool isEnemy)
    {
        engine::SceneObject* object = nullptr;
        engine::SceneObject* body = nullptr;
        {
            // Covers the building of the parent and its child up to the end of the block; the side
            // is set and the capsule added once the hold is over.
            engine::World::HookHold hold(engine::World::Current());
            object = engine::SceneObject::Create(isEnemy ? "Enemy" : "Survivor");
            object->GetTransform().SetPosition(feet);
            object->AddComponent<PlayerCharacter>();
            object->AddComponent<CharacterHealth>();
            body = engine::SceneObject::Create("Body", &object->GetTransform());
        }
        object->GetComponent<BaseCharacter>()->IsEnemy = isEnemy;
        return body->AddComponent<engine::CapsuleCollider>();
    }
    static BaseCharacter* CharacterOf(const engine::Collider* collider)
    {
        // The capsule sits on the child "Body" and the BaseCharacter on its parent, hence the
        // search upwards.
        return collider->GetSceneObject().GetComponentInParent<BaseCharacter>();
    }

    struct Death {
        Health* Victim;
        Vector3 Position;
        DeathCause Cause;
        BaseCharacter* Killer;
    };

    engine::PhysicsWorld m_Physics{m_Runtime};
    BaseCharacter* m_Attacker = nullptr;
    Attack* m_Attack = nullptr;
    ScriptedOverlap* m_Overlap = nullptr;
    std::vector<Death> m_Deaths;
    Vector3 m_Force;
};

TEST_F(AttackTest, TheFirstSurvivorOfTheFirstTenCollidersReturnedIsTheTarget)
{
    engine::Collider* self = m_Attacker->GetComponent<engine::CapsuleCollider>();
    engine::Collider* enemy = Character({1.0f, 0.0f, 0.0f}, true);
    // This survivor and the next are both 2 m from the attacker and the enemy is only 1 m away, so
    // choosing by distance would not give the expected results.
    engine::Collider* survivor = Character({2.0f, 0.0f, 0.0f}, false);
    engine::Collider* other = Character({0.0f, 0.0f, 2.0f}, false);
    // The same collider repeated is enough, since these lists only have to fill places ahead of
    // the survivor.
    std::vector<engine::Collider*> nineEnemies(9, enemy);
    std::vector<engine::Collider*> tenEnemies(10, enemy);
    struct Case {
        const char* Name;
        std::vector<engine::Collider*> Returned;
        engine::Collider* Target; // null: no start
    };
    // The last two cases sit on either side of the capacity of 10: after nine enemies the survivor
    // takes index 9, the last slot, while after ten it has index 10 and OverlapSphere never copies
    // it.
    const Case cases[] = {
        {"an enemy before the survivor", {enemy, survivor}, survivor},
        {"the attacker itself before the survivor", {self, survivor, other}, survivor},
        {"only enemies and the attacker", {self, enemy, enemy}, nullptr},
        {"nothing", {}, nullptr},
        {"the survivor tenth", [&] { auto v = nineEnemies; v.push_back(survivor); return v; }(), survivor},
        {"the survivor eleventh of twelve", [&] { auto v = tenEnemies; v.push_back(survivor); v.push_back(other); return v; }(),
         nullptr},
    };
    EXPECT_EQ(m_Attack->OverlapCapacity(), 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        m_Overlap->Colliders = c.Returned;
        // The cases share one attack and run in order, so a target carries over: the third and
        // fourth find nobody and must still show the survivor found by the second.
        const BaseCharacter* before = m_Attack->TargetCharacter();
        EXPECT_EQ(m_Attack->CheckForTarget(), c.Target != nullptr);
        EXPECT_EQ(m_Attack->TargetCharacter(), c.Target != nullptr ? CharacterOf(c.Target) : before)
            << "a failed detection keeps the earlier target";
    }
    EXPECT_EQ(m_Overlap->Radius, 5.0f);
    EXPECT_EQ(m_Overlap->LayerMask, 1 << 20);
}

TEST_F(AttackTest, StartingItKillsTheTargetAwayFromTheAttackerOnlyOnTheServer)
{
    engine::Collider* survivor = Character({0.0f, 0.0f, 1.5f}, false);
    BaseCharacter* victim = CharacterOf(survivor);
    m_Overlap->Colliders = {survivor};
    auto* network = m_Attacker->GetComponent<TestNetworkCharacter>();

    network->Server = false;
    EXPECT_TRUE(m_Attack->CheckForTarget()) << "detection works without the server role";
    // The true gets the attack started although no match is running, a state in which
    // CanStartAbility refuses.
    ASSERT_TRUE(m_Attacker->CharacterAbilities->TryStartAbility(m_Attack, true));
    EXPECT_TRUE(victim->Health->IsAlive());
    // Ends the first run so that the next start begins from an inactive ability.
    m_Attacker->CharacterAbilities->TryStopAbility(m_Attack, true);

    network->Server = true;
    victim->Health->OnDeathEvent().AddListener(engine::Callback<void(Vector3, Vector3)>::Bind<&AttackTest::OnDeathEvent>(this));
    ASSERT_TRUE(m_Attacker->CharacterAbilities->TryStartAbility(m_Attack, true));
    EXPECT_FALSE(victim->Health->IsAlive());
    // The listener has been on since the constructor, so a count of one also shows that the start
    // without the server role reported no death.
    ASSERT_EQ(m_Deaths.size(), 1u);
    EXPECT_EQ(m_Deaths[0].Victim, victim->Health);
    EXPECT_EQ(m_Deaths[0].Cause, DeathCause::Attack);
    EXPECT_EQ(m_Deaths[0].Killer, m_Attacker);
    EXPECT_EQ(m_Deaths[0].Position, Vector3(0.0f, 0.0f, 1.5f));
    // Victim's position minus attacker's, not normalised: (0, 0, 1.5) - (0, 0, 0).
    EXPECT_EQ(m_Force, Vector3(0.0f, 0.0f, 1.5f)) << "away from the attacker, as long as the distance";
    victim->Health->OnDeathEvent().RemoveListener(
        engine::Callback<void(Vector3, Vector3)>::Bind<&AttackTest::OnDeathEvent>(this));
}

TEST_F(AttackTest, OnlyAHunterInAMatchInPlayMayStartIt)
{
    // A valid target is on offer, so the refusals below do not come from an empty overlap.
    m_Overlap->Colliders = {Character({0.0f, 0.0f, 1.5f}, false)};
    // No match is running here.
    EXPECT_FALSE(m_Attack->CanStartAbility());
    m_Attacker->IsEnemy = false;
    EXPECT_FALSE(m_Attack->CanStartAbility());
    // Detection depends neither on a match nor on the attacker's own side: the survivor is found
    // even now that both have IsEnemy false.
    EXPECT_TRUE(m_Attack->CheckForTarget());
}

} // namespace
} // namespace chase
