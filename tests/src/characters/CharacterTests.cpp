// Characters in a real match on a small fixture scene: a survivor player, a survivor bot and two
// enemy bots on four spawn points 10 m apart, two waypoints and a crate; bodies are dynamic
// capsules (radius 0.4 m) in a real physics world, so touches are real contacts.
#include "src/characters/BaseCharacter.h"
#include "src/characters/CharacterSkin.h"
#include "src/characters/CharacterSkinHandler.h"
#include "src/characters/Health.h"
#include "src/characters/NpcCharacter.h"
#include "src/characters/PlayerCharacter.h"
#include "src/characters/SkinManager.h"
#include "src/core/EventHandler.h"
#include "src/core/ObjectPool.h"
#include "src/game/CharacterEvents.h"
#include "src/game/DefaultMode.h"
#include "src/game/Events.h"
#include "src/game/GameComponents.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "app/chase/ChaseTypes.h"
#include "src/locomotion/AnimatorMonitor.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/animation/AnimationController.h"
#include "engine/assets/Assets.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioSource.h"
#include "engine/behavior/BehaviorTreeAsset.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using chase::BaseCharacter;
using chase::DeathCause;
using chase::EventHandler;
using chase::GameFinish;
using chase::GameManager;
using engine::Callback;
using engine::Vector3;
using ::testing::ElementsAre;

// Plays matches in the fixture scene and checks how characters kill, die, revive, change sides and
// dress. The constructor loads the scene, StartGame() starts a match and runs it until the enemy
// bots are active, and Touch() pushes one body into another so that the physics world reports a
// contact. Listeners on the death and game-finished events fill m_Deaths and m_Finishes, which the
// tests read. EndGame() finishes the match and empties both lists, so that a test can play several
// games in a row. Characters are reached through the current match by actor index, so a game must
// have been started first.
constexpr const char* Fixture = CHASE_SOURCE_DIR "/tests/fixtures/characters";

// Actor indices of the fixture's match (two survivors, two enemies, the player a survivor).
constexpr std::size_t Player = 0;
constexpr std::size_t SurvivorBot = 1;
constexpr std::size_t EnemyBot = 2;
constexpr std::size_t OtherEnemyBot = 3;

// What the death event reported. Both positions are copied when it is raised, because the bodies
// go on moving afterwards.
struct Death {
    const chase::Health* Victim;
    DeathCause Cause;
    const BaseCharacter* Killer;
    Vector3 Position;
    // Zero when the death had no killer.
    Vector3 KillerPosition;
};

class CharacterTest : public chase::testing::RuntimeTest {
protected:
    CharacterTest()
    {
        // The types must be known before the scene loads, since its objects are built from
        // registered component types.
        chase::RegisterChaseTypes();
        engine::TypeRegistry::RegisterComponent<engine::NavMeshAgent>("NavMeshAgent");
        // Scene assets and behaviour trees each have a root of their own, and both must point at
        // the fixture before LoadScene.
        engine::Assets::SetRoot(Fixture);
        engine::BehaviorTreeAsset::SetAssetsRoot(Fixture);
        // A fixed seed makes the random draws the same from run to run.
        engine::Random::Seed(5);
        EXPECT_TRUE(engine::SceneManager::LoadScene(0));
        chase::Health::Died().AddListener(DiedListener());
        EventHandler::Subscribe(chase::Events::OnGameFinished,
                                Callback<void(GameFinish)>::Bind<&CharacterTest::OnGameFinished>(this));
        // The first frame runs once both listeners are in place.
        m_Runtime.RunFrame();
    }
    ~CharacterTest() override
    {
        // Died() is static and outlives the fixture. A listener left there would be called on a
        // destroyed object by a later test.
        chase::Health::Died().RemoveListener(DiedListener());
        // The scene's objects are destroyed here, while the physics world and scene manager, which
        // are members, still exist.
        m_Runtime.GetWorld().DestroyAll();
        // The asset root is shared by the whole process, so later tests get the usual one back.
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/assets");
    }

    // Builds the callback anew for both adding and removing. The removal works because a callback
    // bound to the same method and object counts as the same listener.
    chase::Health::DeathListener::Listener DiedListener()
    {
        return chase::Health::DeathListener::Listener::Bind<&CharacterTest::OnDied>(this);
    }
    void OnDied(chase::Health& victim, Vector3 position, DeathCause cause, BaseCharacter* killer)
    {
        // The killer is null for a death that nobody caused, so its position is read only when
        // there is one.
        m_Deaths.push_back({&victim, cause, killer, position,
                            killer != nullptr ? killer->GetTransform().Position() : Vector3::Zero()});
    }
    void OnGameFinished(GameFinish type) { m_Finishes.push_back(type); }

    GameManager& Manager() { return *GameManager::Instance(); }
    chase::GameMatch* Match() { return Manager().CurrentMatch(); }
    BaseCharacter& Character(std::size_t index) { return *Match()->Characters()[index].Get(); }
    // The cast to a reference throws std::bad_cast when the actor at that index is not an
    // NpcCharacter.
    chase::NpcCharacter& Bot(std::size_t index) { return dynamic_cast<chase::NpcCharacter&>(Character(index)); }
    chase::CharacterSkin* Skin(std::size_t index) { return Character(index).SkinHandler->CurrentSkin(); }
    // Counts the plays of the character's audio source, so a count of 0 also says that nothing
    // else was played through it.
    int KillSounds(std::size_t index) { return Character(index).GetComponent<engine::AudioSource>()->PlayCount(); }
    // At 60 frames a second, rounded to the nearest frame: 3.2 s gives 192. Without the 0.5, a
    // product just below a whole number would lose a frame.
    void RunSeconds(double seconds) { m_Runtime.RunFrames(static_cast<int>(seconds * 60.0 + 0.5)); }

    // Starts a game and runs until every character has spawned and the enemy bots are active.
    void StartGame()
    {
        Manager().StartGame(false);
        // The enemy bots are activated with a delay. 3.2 s is past it, as the assertions below
        // confirm.
        RunSeconds(3.2);
        ASSERT_TRUE(Match()->IsActive());
        ASSERT_TRUE(Character(EnemyBot).GetSceneObject().ActiveSelf());
    }
    void EndGame()
    {
        Manager().OnPlayerLose();
        m_Runtime.RunFrame();
        // Cleared after the frame, so that what ending the match reports is not counted in the
        // next game.
        m_Deaths.clear();
        m_Finishes.clear();
    }
    // Puts the mover's body 0.7 m behind the target (closer than the two radii) and runs a few
    // physics steps.
    void Touch(engine::SceneObject& mover, const engine::SceneObject& target)
    {
        // Moves the physics body, not the transform. Two radii of 0.4 m make 0.8, so at 0.7 m the
        // capsules overlap by 0.1 m and the next steps find a contact.
        mover.GetComponent<engine::PhysicsBody>()->SetPosition(target.GetTransform().Position() + Vector3(0, 0, -0.7f));
        m_Runtime.RunFrames(3);
    }
    void Touch(std::size_t mover, std::size_t target)
    {
        Touch(Character(mover).GetSceneObject(), Character(target).GetSceneObject());
    }

    // The members are built before the constructor's body runs, so the physics world and scene
    // manager already exist when the scene loads.
    engine::PhysicsWorld m_Physics{m_Runtime};
    engine::SceneManager m_Scenes{m_Runtime};
    std::vector<Death> m_Deaths;
    std::vector<GameFinish> m_Finishes;
};

TEST_F(CharacterTest, AnEnemyThatRunsIntoALivingSurvivorKillsIt)
{
    StartGame();
    Vector3 force;
    // Copies the force out of the victim's own death event, because the static Died() event does
    // not carry it.
    struct ForceProbe {
        Vector3* Out;
        void OnDeath(Vector3 /*position*/, Vector3 value) { *Out = value; }
    } probe{&force};
    Character(Player).Health->OnDeathEvent().AddListener(
        Callback<void(Vector3, Vector3)>::Bind<&ForceProbe::OnDeath>(&probe));

    Touch(EnemyBot, Player);
    // Exactly one, although Touch() runs three frames with the bodies in contact.
    ASSERT_EQ(m_Deaths.size(), 1u);
    const Death& death = m_Deaths[0];
    EXPECT_EQ(death.Victim, Character(Player).Health);
    EXPECT_EQ(death.Cause, DeathCause::Touch);
    EXPECT_EQ(death.Killer, &Character(EnemyBot));
    EXPECT_EQ(death.Position, death.KillerPosition) << "the victim dies at the enemy's position";
    // (0, 1, 0) + (0, 0, 1), times 100. The length is 100 times the square root of 2.
    EXPECT_EQ(force, Vector3(0, 100, 100)) << "up plus the enemy's forward (+z), times 100";
    EXPECT_NEAR(force.Magnitude(), 141.42f, 0.01f);
    EXPECT_EQ(KillSounds(EnemyBot), 1);
    EXPECT_FALSE(Character(Player).Health->IsAlive());
    EXPECT_THAT(m_Finishes, ElementsAre(GameFinish::Death)) << "the survivor player's death ends the game";
    EXPECT_FALSE(Match()->IsActive());
    // The probe is a local, so its listener must go before the test returns.
    Character(Player).Health->OnDeathEvent().RemoveListener(
        Callback<void(Vector3, Vector3)>::Bind<&ForceProbe::OnDeath>(&probe));
}

TEST_F(CharacterTest, TouchesThatKillNobody)
{
    struct Case {
        const char* Name;
        std::size_t Mover;
        std::size_t Target; // an actor index, or the crate when past the actors
        bool KillTargetFirst;
        bool PauseFirst;
    };
    // Larger than the actor indices 0 to 3, so it cannot be mistaken for a character.
    constexpr std::size_t Crate = 99;
    const Case cases[] = {
        {"a survivor touches a survivor", SurvivorBot, Player, false, false},
        {"an enemy touches an enemy", EnemyBot, OtherEnemyBot, false, false},
        {"an enemy touches a dead survivor", EnemyBot, SurvivorBot, true, false},
        {"an enemy touches while the match is paused", EnemyBot, Player, false, true},
        {"an enemy touches a crate", EnemyBot, Crate, false, false},
    };
    for (const Case& c : cases) {
        StartGame();
        if (c.KillTargetFirst) {
            // Kills the target directly, with a zero position and force, before the mover comes
            // near it.
            Character(c.Target).Health->Die({}, {});
        }
        if (c.PauseFirst) {
            // The pause is announced through the event, so the match takes it as it would any
            // other.
            EventHandler::Execute(chase::Events::OnMatchPaused, true);
        }
        // Taken after the setup, so that a death caused by the setup is not counted against the
        // touch.
        const std::size_t deathsBefore = m_Deaths.size();
        if (c.Target == Crate) {
            const engine::Transform& map = chase::GameComponents::Instance()->DebugMap()->GetTransform();
            Touch(Character(c.Mover).GetSceneObject(), map.Find("Crate")->GetSceneObject());
        } else {
            Touch(c.Mover, c.Target);
        }
        EXPECT_EQ(m_Deaths.size(), deathsBefore) << c.Name;
        EXPECT_EQ(KillSounds(c.Mover), 0) << c.Name;
        // Looks at all four actors, so the death of the mover or of a bystander would fail the
        // case too.
        for (std::size_t i = 0; i < 4; ++i) {
            const bool killedFirst = c.KillTargetFirst && i == c.Target;
            EXPECT_EQ(Character(i).Health->IsAlive(), !killedFirst) << c.Name << ", actor " << i;
        }
        // Each case plays a game of its own. This ends the current one and empties the recorded
        // lists.
        EndGame();
    }
}

TEST_F(CharacterTest, SurvivorsWearPooledSkinsAndEnemiesFreshOnesUntilTheGameEnds)
{
    StartGame();
    // Weak handles, because the objects are destroyed by the end of the game and are asked about
    // afterwards.
    std::vector<engine::WeakHandle<engine::SceneObject>> enemySkins;
    for (std::size_t i = 0; i < 4; ++i) {
        chase::CharacterSkin* skin = Skin(i);
        ASSERT_NE(skin, nullptr) << "actor " << i;
        const engine::Transform* parent = Character(i).GetTransform().Find("Skin");
        EXPECT_EQ(skin->GetTransform().Parent(), parent);
        // The skin is the first child of its visual root.
        EXPECT_EQ(skin->GetTransform().SiblingIndex(), 0);
        EXPECT_EQ(skin->GetTransform().LocalPosition(), Vector3(0, 0.05f, 0)) << "its template's local pose";
        const bool enemy = Character(i).IsEnemy;
        EXPECT_EQ(chase::ObjectPool::IsPoolObject(skin->GetSceneObject()), !enemy) << "actor " << i;
        // In the fixture, names of enemy skins begin with E and those of survivor skins with P.
        EXPECT_EQ(skin->GetSceneObject().Name()[0], enemy ? 'E' : 'P');
        if (enemy) {
            enemySkins.emplace_back(&skin->GetSceneObject());
        }
    }
    EXPECT_NE(Skin(Player)->GetSceneObject().Name(), Skin(SurvivorBot)->GetSceneObject().Name())
        << "two survivors, five preloaded skins: counts 1, 1, 0, 0, 0";

    // Taken before the game ends, since Skin() goes through the match's characters. The pointer
    // stays usable because a pooled skin is put away, not destroyed.
    const engine::SceneObject* playerSkin = &Skin(Player)->GetSceneObject();
    EndGame();
    EXPECT_EQ(playerSkin->GetTransform().Parent(), &chase::ObjectPool::Instance()->GetTransform())
        << "back in the pool";
    EXPECT_FALSE(playerSkin->ActiveSelf());
    // Two skins were preloaded, one of each of two kinds, and both are back under the pool.
    EXPECT_EQ(chase::ObjectPool::Instance()->GetTransform().ChildCount(), 2);
    for (const auto& skin : enemySkins) {
        EXPECT_FALSE(skin) << "enemy skins die with their character";
    }
}

TEST_F(CharacterTest, SetEnemyDressesTheCharacterAndTellsItsComponentKey)
{
    StartGame();
    BaseCharacter& bot = Character(SurvivorBot);
    struct Probe {
        std::vector<bool> Flags;
        std::vector<chase::CharacterSkin*> Skins;
        void OnEnemyChanged(bool isEnemy) { Flags.push_back(isEnemy); }
        void OnSkinChanged(chase::CharacterSkin* skin) { Skins.push_back(skin); }
    } probe;
    const auto enemyChanged = Callback<void(bool)>::Bind<&Probe::OnEnemyChanged>(&probe);
    const auto skinChanged = Callback<void(chase::CharacterSkin*)>::Bind<&Probe::OnSkinChanged>(&probe);
    // The two events use different keys: the change of side is raised on the character component,
    // the change of skin on its scene object. A subscription under the other key would hear
    // nothing.
    EventHandler::Subscribe(&bot, chase::CharacterEvents::OnCharacterIsEnemyChanged, enemyChanged);
    EventHandler::Subscribe(&bot.GetSceneObject(), chase::CharacterEvents::OnCharacterSkinChanged, skinChanged);

    bot.SetEnemy(true);
    EXPECT_TRUE(bot.IsEnemy);
    EXPECT_THAT(probe.Flags, ElementsAre(true));
    // Stops the test here if no skin was announced, because the next line reads the first entry.
    ASSERT_EQ(probe.Skins.size(), 1u);
    EXPECT_EQ(probe.Skins[0], Skin(SurvivorBot));
    // A new skin was put on: the survivor's, with its P, has been replaced by an enemy's.
    EXPECT_EQ(probe.Skins[0]->GetSceneObject().Name()[0], 'E');

    // The motor's parameter writes now reach the new skin's controller.
    auto* controller = Skin(SurvivorBot)->GetSceneObject().GetComponentInChildren<engine::AnimationController>();
    ASSERT_NE(bot.AnimatorMonitor, nullptr);
    EXPECT_EQ(bot.AnimatorMonitor->Animator(), controller);
    // Written through the character's monitor and read back from the new skin's controller. A
    // monitor still bound to the old skin would leave this value unchanged.
    bot.AnimatorMonitor->SetForwardMovementParameter(0.5f);
    EXPECT_FLOAT_EQ(controller->GetFloat("Forward"), 0.5f);

    EventHandler::Unsubscribe(&bot, chase::CharacterEvents::OnCharacterIsEnemyChanged, enemyChanged);
    EventHandler::Unsubscribe(&bot.GetSceneObject(), chase::CharacterEvents::OnCharacterSkinChanged, skinChanged);
}

TEST_F(CharacterTest, TheSkinsAnimationEventsReachTheCharacterWearingIt)
{
    StartGame();
    int jumps = 0;
    struct Probe {
        int* Count;
        void OnJump() { ++*Count; }
    } probe{&jumps};
    const auto jumpListener = Callback<void()>::Bind<&Probe::OnJump>(&probe);
    // The listener is on the character, while the event is raised below on the controller inside
    // the skin. It is heard only if the skin passes the event on to its wearer.
    EventHandler::Subscribe<>(&Character(SurvivorBot).GetSceneObject(), "OnAnimatorJump", jumpListener);
    Skin(SurvivorBot)->GetSceneObject().GetComponentInChildren<engine::AnimationController>()->RaiseEvent(
        "OnAnimatorJump");
    EXPECT_EQ(jumps, 1);
    EventHandler::Unsubscribe<>(&Character(SurvivorBot).GetSceneObject(), "OnAnimatorJump", jumpListener);
}

TEST_F(CharacterTest, ARevivedPlayerStandsWhereTheSkeletonsSpineLay)
{
    StartGame();
    BaseCharacter& player = Character(Player);
    int revives = 0;
    struct Probe {
        int* Count;
        void OnRevive() { ++*Count; }
    } probe{&revives};
    const auto reviveListener = Callback<void()>::Bind<&Probe::OnRevive>(&probe);
    EventHandler::Subscribe(&player.GetSceneObject(), chase::CharacterEvents::OnCharacterRevive, reviveListener);

    // The revive below needs a dead player.
    player.Health->Die({}, {});
    Skin(Player)->GetTransform().SetLocalPosition({1, 0, 0}); // the body lies a metre to the side
    const engine::AnimationController* controller =
        Skin(Player)->GetSceneObject().GetComponentInChildren<engine::AnimationController>();
    // Read before the revive, which moves both the character and the skin and so the bone as well.
    const Vector3 spine = controller->GetBoneTransform(engine::HumanBone::Spine)->Position();
    const Vector3 before = player.GetTransform().Position();
    // Confirms the setup: the spine is a metre from where the character stands, so staying in
    // place cannot pass for standing up at the spine.
    EXPECT_FLOAT_EQ(spine.x, before.x + 1.0f);

    chase::DefaultMode* mode = nullptr;
    ASSERT_TRUE(Match()->TryGetMode(mode));
    mode->RevivePlayer();
    EXPECT_TRUE(player.Health->IsAlive());
    EXPECT_EQ(player.GetTransform().Position(), spine);
    // The physics body must move along with the transform, otherwise the two would disagree about
    // where the player is.
    EXPECT_LT((player.GetComponent<engine::PhysicsBody>()->Position() - spine).Magnitude(), 1e-5f);
    // The character has moved to the body, so the skin's sideways offset is dropped. It is reset
    // to zero, not to the 0.05 m height of its template.
    EXPECT_EQ(Skin(Player)->GetTransform().LocalPosition(), Vector3::Zero());
    EXPECT_EQ(revives, 1);
    EventHandler::Unsubscribe(&player.GetSceneObject(), chase::CharacterEvents::OnCharacterRevive, reviveListener);
}

TEST_F(CharacterTest, BotsTakeTheirBehaviourFromTheFlagTheyHoldWhenActivated)
{
    StartGame();
    chase::NpcCharacter& survivor = Bot(SurvivorBot);
    chase::NpcCharacter& enemy = Bot(EnemyBot);
    ASSERT_NE(survivor.BehaviorTree, nullptr);
    ASSERT_NE(survivor.Agent, nullptr);
    // Both bots are of the same class. The tree and the agent's radius differ by the side each was
    // on when it was activated.
    EXPECT_EQ(survivor.BehaviorTree->ExternalTree()->Name(), "Trees/Roam");
    EXPECT_EQ(enemy.BehaviorTree->ExternalTree()->Name(), "Trees/Hunt");
    EXPECT_FLOAT_EQ(survivor.Agent->Radius(), 0.4f);
    EXPECT_FLOAT_EQ(enemy.Agent->Radius(), 2.0f);
    std::vector<std::string> waypoints;
    // The list is read from the bot's variable of that name, so this shows that the map's
    // waypoints were handed over to the bot.
    for (const auto& waypoint : survivor.GetVariableValue<engine::SceneObjectList>("Waypoints")) {
        waypoints.push_back(waypoint->Name());
    }
    EXPECT_THAT(waypoints, ElementsAre("W1", "W2")) << "the map's waypoints, in the map's order";
}

TEST_F(CharacterTest, BotSpeedFactorsCompoundOnTheMotorsAcceleration)
{
    // The template's (0.2, 0, 0.4), the survivor factor 1.5 and the enemy factor 2.
    StartGame();
    ASSERT_NE(Bot(SurvivorBot).CharacterLocomotion, nullptr);
    // (0.2, 0, 0.4) times 1.5.
    EXPECT_EQ(Bot(SurvivorBot).CharacterLocomotion->MotorAcceleration(), Vector3(0.3f, 0, 0.6f));
    // The enemy bot keeps the survivor factor and is multiplied again: 0.2 * 1.5 * 2 = 0.6 and 0.4
    // * 1.5 * 2 = 1.2.
    EXPECT_EQ(Bot(EnemyBot).CharacterLocomotion->MotorAcceleration(), Vector3(0.6f, 0, 1.2f))
        << "survivor factor at creation, enemy factor at the delayed activation";
}

TEST_F(CharacterTest, ADeadBotStopsItsTreeAndAgentAndARevivedOneResumes)
{
    StartGame();
    chase::NpcCharacter& bot = Bot(SurvivorBot);
    bot.Health->Die({}, {});
    // Death disables both components but leaves them on the bot, so the revive below can enable
    // the same ones again.
    EXPECT_FALSE(bot.BehaviorTree->Enabled());
    EXPECT_FALSE(bot.Agent->Enabled());
    bot.Health->Revive();
    EXPECT_TRUE(bot.BehaviorTree->Enabled());
    EXPECT_TRUE(bot.Agent->Enabled());
}

TEST_F(CharacterTest, EveryCharacterTakesANicknameFromTheTable)
{
    EXPECT_EQ(BaseCharacter::NicknameTable.size(), 30u);
    EXPECT_EQ(BaseCharacter::NicknameTable[0], "Cedric");
    EXPECT_EQ(BaseCharacter::NicknameTable[3], "Awesome2005");
    EXPECT_EQ(BaseCharacter::NicknameTable[27], "How are you?");
    EXPECT_EQ(BaseCharacter::NicknameTable[29], "lol");
    StartGame();
    const auto& table = BaseCharacter::NicknameTable;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NE(std::find(table.begin(), table.end(), Character(i).Nickname), table.end()) << Character(i).Nickname;
    }
    std::set<std::string> drawn;
    // If the draws are even, the chance that 1000 of them miss a given one of the 30 names is
    // (29/30)^1000, about 2 in 10^15.
    for (int i = 0; i < 1000; ++i) {
        drawn.insert(BaseCharacter::GetRandomNickname());
    }
    // The set drops repeats, so a size of 30 also means that no name is in the table twice.
    EXPECT_EQ(drawn.size(), 30u) << "every entry can be drawn";
}

} // namespace
