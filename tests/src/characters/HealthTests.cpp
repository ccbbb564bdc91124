// Alive or dead: the death chain's order, its single raise, and the revive.
#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/network/INetworkHealthMonitor.h"
#include "src/network/NetworkCharacter.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using chase::CharacterEvents;
using chase::CharacterHealth;
using chase::DeathCause;
using chase::EventHandler;
using engine::Callback;
using engine::Vector3;
using ::testing::ElementsAre;

// Checks that one death reaches its four receivers in a fixed order, and only once per life. The
// fixture builds a single character, and each receiver appends its own name to one shared journal,
// so a test reads the order of the calls straight from the strings. The monitor probe is a
// component with no link to the fixture, so it finds the journal through this pointer, which is
// set before the probe exists and cleared after the world is destroyed.
std::vector<std::string>* g_Journal = nullptr;

class MonitorProbe : public engine::Component, public chase::INetworkHealthMonitor {
public:
    void Die(const Vector3& /*position*/, const Vector3& /*force*/) override { g_Journal->push_back("monitor"); }
};

class HealthTest : public chase::testing::RuntimeTest {
protected:
    HealthTest()
    {
        g_Journal = &m_Journal;
        {
            // The hold lasts until the inner brace closes, so it covers the adding of all three
            // components and ends before any listener is attached.
            const engine::World::HookHold hold(engine::World::Current());
            m_Object = engine::SceneObject::Create("Character");
            m_Object->AddComponent<chase::NetworkCharacter>();
            m_Object->AddComponent<MonitorProbe>();
            m_Health = m_Object->AddComponent<CharacterHealth>();
        }
        m_Health->OnDeathEvent().AddListener(Callback<void(Vector3, Vector3)>::Bind<&HealthTest::OnDeathEvent>(this));
        m_Health->OnReviveEvent().AddListener(Callback<void()>::Bind<&HealthTest::OnReviveEvent>(this));
        EventHandler::Subscribe(m_Object, CharacterEvents::OnCharacterDeath,
                                Callback<void(Vector3, Vector3)>::Bind<&HealthTest::OnCharacterDeath>(this));
        // Died() is reached through the class, not through m_Health, so this listener isn't tied
        // to the one character and the destructor has to take it off.
        chase::Health::Died().AddListener(chase::Health::DeathListener::Listener::Bind<&HealthTest::OnDied>(this));
    }
    ~HealthTest() override
    {
        // The callback points at this fixture, so it must go before the fixture does. It is bound
        // afresh here, and removal relies on it matching the one that was added.
        chase::Health::Died().RemoveListener(chase::Health::DeathListener::Listener::Bind<&HealthTest::OnDied>(this));
        m_Runtime.GetWorld().DestroyAll();
        g_Journal = nullptr;
    }

    void OnDeathEvent(Vector3 position, Vector3 force)
    {
        m_Journal.push_back("OnDeathEvent");
        m_Position = position;
        m_Force = force;
        // Sampled during the callback, because a check after Die returns couldn't tell whether the
        // state changed before or after the listeners ran.
        m_AliveInListener = m_Health->IsAlive();
    }
    void OnCharacterDeath(Vector3 /*position*/, Vector3 /*force*/) { m_Journal.push_back("OnCharacterDeath"); }
    void OnReviveEvent() { m_Journal.push_back("OnReviveEvent"); }
    void OnDied(chase::Health& victim, Vector3 /*position*/, DeathCause cause, chase::BaseCharacter* killer)
    {
        m_Journal.push_back("Died");
        EXPECT_EQ(&victim, m_Health);
        m_Cause = cause;
        m_Killer = killer;
    }

    std::vector<std::string> m_Journal;
    engine::SceneObject* m_Object = nullptr;
    CharacterHealth* m_Health = nullptr;
    Vector3 m_Position;
    Vector3 m_Force;
    // Starts true, so the false expected after a death can only come from a listener that ran.
    bool m_AliveInListener = true;
    DeathCause m_Cause = DeathCause::Touch;
    chase::BaseCharacter* m_Killer = nullptr;
};

TEST_F(HealthTest, DeathRunsTheMonitorThenTheHealthListenersThenTheSceneObjectListeners)
{
    EXPECT_TRUE(m_Health->IsAlive());
    m_Health->Die({1, 2, 3}, {0, 100, 100});
    EXPECT_THAT(m_Journal, ElementsAre("monitor", "Died", "OnDeathEvent", "OnCharacterDeath"));
    EXPECT_FALSE(m_AliveInListener) << "listeners already see the character dead";
    EXPECT_EQ(m_Position, Vector3(1, 2, 3));
    EXPECT_EQ(m_Force, Vector3(0, 100, 100));
    EXPECT_EQ(m_Cause, DeathCause::Other) << "no killer named it";
    EXPECT_EQ(m_Killer, nullptr);
}

TEST_F(HealthTest, ASecondDeathChangesAndRaisesNothing)
{
    m_Health->Die({}, {});
    // Drops the four entries of the first death, so whatever is left would come from the second.
    m_Journal.clear();
    m_Health->Die({5, 5, 5}, {});
    EXPECT_TRUE(m_Journal.empty());
    EXPECT_FALSE(m_Health->IsAlive());
}

TEST_F(HealthTest, ReviveMakesTheCharacterAliveAndMortalAgain)
{
    m_Health->Die({}, {});
    m_Health->Revive();
    EXPECT_TRUE(m_Health->IsAlive());
    m_Health->Die({}, {});
    // The journal isn't cleared between the lives: four entries, one for the revive, then four
    // more.
    EXPECT_THAT(m_Journal, ElementsAre("monitor", "Died", "OnDeathEvent", "OnCharacterDeath", "OnReviveEvent",
                                       "monitor", "Died", "OnDeathEvent", "OnCharacterDeath"));
}

TEST_F(HealthTest, AKillerScopeNamesTheCauseOfTheDeathsInsideIt)
{
    auto* killer = engine::SceneObject::Create("Enemy")->AddComponent<chase::BaseCharacter>();
    {
        // The cause and killer apply to deaths raised while this object lives, so Die has to be
        // called before the brace.
        const chase::Health::KillerScope scope(DeathCause::Touch, killer);
        m_Health->Die({}, {});
    }
    EXPECT_EQ(m_Cause, DeathCause::Touch);
    EXPECT_EQ(m_Killer, killer);
    // Without the revive the next Die would raise nothing, and m_Cause would keep the Touch of the
    // first death.
    m_Health->Revive();
    m_Health->Die({}, {});
    EXPECT_EQ(m_Cause, DeathCause::Other) << "the scope closed";
    EXPECT_EQ(m_Killer, nullptr);
}

} // namespace
