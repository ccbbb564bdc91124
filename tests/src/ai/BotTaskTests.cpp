// The bots' own tasks in a real match on a small fixture field: the local player and three
// survivor bots, two enemy bots, on a 40 x 40 m floor with three waypoints. The fixture's bots
// have no motor: their navigation agents move them (position updating on), so the trees are
// seen walking without the locomotion stack. Trees are the game's own assets.
//
// Target choice is driven by hand on a FindTarget of the test's own whose owner is enemy 4:
// characters are placed at chosen distances from it and the task is ticked without running
// frames (each tick adds the last frame's 1/60 s), so no other code draws from the generator.
#include "src/ai/FindTarget.h"
#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"
#include "src/characters/NpcCharacter.h"
#include "src/characters/PlayerCharacter.h"
#include "src/game/BehaviorVariables.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "app/chase/ChaseTypes.h"

#include "engine/assets/Assets.h"
#include "engine/assets/SceneManager.h"
#include "engine/behavior/BehaviorTree.h"
#include "engine/behavior/BehaviorTreeAsset.h"
#include "engine/behavior/FieldBinder.h"
#include "engine/behavior/TreeNodeFields.h"
#include "engine/behavior/VariableTable.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/RuntimeFixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using chase::BaseCharacter;
using chase::FindTarget;
using engine::TaskStatus;
using engine::Vector3;
using Json = nlohmann::json;

// Actor indices: the player first, then the survivor bots, then the enemy bots.
constexpr int Player = 0;
constexpr int Enemy = 4;
constexpr int OtherEnemy = 5;
constexpr int Characters = 6;

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A FindTarget run by hand for enemy 4, its fields from JSON as a tree file gives them.
struct TargetProbe {
    FindTarget Task;
    engine::TreeContext Context;
    engine::VariableTable Variables;

    TargetProbe(engine::SceneObject& owner, const Json& fields)
    {
        std::vector<std::string> errors;
        const engine::TreeNodeFields node{fields};
        engine::FieldBinder binder(node, Variables, "FindTarget", errors);
        Task.BindFields(binder);
        EXPECT_TRUE(errors.empty());
        Context.Owner = &owner;
        Task.SetContext(Context);
        Task.Awake();
    }
    // The task starts (and is updated once), as a sequence starts it.
    TaskStatus Start() { return Task.Execute(); }
    // `count` more updates, as a self-aborting sequence re-checks it while its chase runs.
    TaskStatus Tick(int count = 1)
    {
        TaskStatus status = TaskStatus::Success;
        for (int i = 0; i < count; ++i) {
            status = Task.Reevaluate();
        }
        return status;
    }
};

class BotTaskTest : public chase::testing::RuntimeTest {
protected:
    BotTaskTest()
    {
        chase::RegisterChaseTypes();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/tests/fixtures/bots");
        engine::BehaviorTreeAsset::SetAssetsRoot(CHASE_SOURCE_DIR "/assets");
        engine::Random::Seed(3);
        EXPECT_TRUE(engine::SceneManager::LoadScene(0));
        m_Runtime.RunFrame();
        FindTarget::TargetChanged().AddListener(
            FindTarget::TargetListener::Listener::Bind<&BotTaskTest::OnTargetChanged>(this));
    }
    ~BotTaskTest() override
    {
        FindTarget::TargetChanged().RemoveListener(
            FindTarget::TargetListener::Listener::Bind<&BotTaskTest::OnTargetChanged>(this));
        m_Runtime.GetWorld().DestroyAll();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/assets");
    }

    // Notes, with each change, which living survivor other than the bot's previous target was
    // nearest to the bot at that moment.
    void OnTargetChanged(BaseCharacter& bot, BaseCharacter* target)
    {
        BaseCharacter* previous = m_LastTargets[&bot];
        m_LastTargets[&bot] = target;
        const Vector3 at = bot.GetTransform().Position();
        const auto distance = [&](const BaseCharacter* character) {
            return Vector3::Distance(at, character->GetTransform().Position());
        };
        BaseCharacter* nearest = nullptr;
        for (const auto& handle : Match().Characters()) {
            BaseCharacter* character = handle.Get();
            const bool candidate = character != nullptr && character != previous && !character->IsEnemy &&
                                   character->Health->IsAlive();
            if (candidate && (nearest == nullptr || distance(character) < distance(nearest))) {
                nearest = character;
            }
        }
        m_Changes.push_back({&bot, target, nearest});
    }

    chase::GameMatch& Match() { return *chase::GameManager::Instance()->CurrentMatch(); }
    BaseCharacter& Character(int index) { return *Match().Characters()[static_cast<std::size_t>(index)].Get(); }
    chase::NpcCharacter& Bot(int index) { return dynamic_cast<chase::NpcCharacter&>(Character(index)); }
    Vector3 PositionOf(int index) { return Character(index).GetTransform().Position(); }

    // Starts a game (as a survivor unless asked) and runs until the enemy bots are active.
    void StartGame(bool asEnemy = false)
    {
        chase::GameManager::Instance()->StartGame(asEnemy);
        m_Runtime.RunFrames(12);
        for (int i = 0; i < Characters; ++i) {
            m_SpawnPositions.push_back(PositionOf(i));
        }
        m_Runtime.RunFrames(180);
        ASSERT_EQ(Match().Characters().size(), static_cast<std::size_t>(Characters));
        ASSERT_TRUE(Character(Enemy).GetSceneObject().ActiveSelf());
    }

    // Every bot stands still from now on (tree and agent off), so characters stay where placed.
    void Freeze()
    {
        for (int i = 1; i < Characters; ++i) {
            Bot(i).DisableBehavior();
        }
    }
    // Enemy 4 at the origin, the others where given (metres along +x unless a vector is given);
    // the rest far away.
    void Place(int index, const Vector3& position) { Character(index).GetTransform().SetPosition(position); }
    void PlaceEveryoneFar()
    {
        Place(Enemy, {0, 0, 0});
        for (int i = 0; i < Characters; ++i) {
            if (i != Enemy) {
                Place(i, {-18.0f + 3.0f * static_cast<float>(i), 0, 18});
            }
        }
    }
    void Kill(int index) { Character(index).Health->Die(PositionOf(index), {}); }

    engine::PhysicsWorld m_Physics{m_Runtime};
    engine::NavMeshSystem m_Navigation{m_Runtime};
    engine::SceneManager m_Scenes{m_Runtime};
    std::vector<Vector3> m_SpawnPositions;
    struct Change {
        BaseCharacter* Bot;
        BaseCharacter* Target;
        BaseCharacter* Nearest;
    };
    std::vector<Change> m_Changes;
    std::map<BaseCharacter*, BaseCharacter*> m_LastTargets;
};

TEST_F(BotTaskTest, ANewTargetIsTheNearestLivingSurvivorButNotTheLastOne)
{
    StartGame();
    Freeze();
    struct Case {
        const char* Name;
        // Distances (m, along +x) of survivors 1, 2, 3 and the player; negative: dead.
        float Survivors[4];
        // The target held before (-1: none), and the one chosen.
        int Current;
        int Expected;
        // Enemy 5's distance.
        float OtherEnemyAt = 30.0f;
    };
    const Case cases[] = {
        {"survivors at 4, 6 and 9 m, the one at 4 m held: 6 m", {4, 6, 9, 15}, 1, 2},
        {"only the one at 4 m alive: it again", {4, -6, -9, -15}, 1, 1},
        {"equal distances: the earlier in the match's order", {5, 5, 8, 12}, -1, 1},
        {"enemies and the dead never count, however near", {-2, 7, 12, 15}, -1, 2, 1.0f},
        {"no living survivor: the target stays", {-4, -6, -9, -15}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PlaceEveryoneFar();
        Place(OtherEnemy, {0, 0, c.OtherEnemyAt});
        const int survivors[4] = {1, 2, 3, Player};
        for (int i = 0; i < 4; ++i) {
            // Alternate sides, so that equal distances are different places.
            const float side = i % 2 == 0 ? 1.0f : -1.0f;
            Place(survivors[i], {side * std::fabs(c.Survivors[i]), 0, 0});
        }
        TargetProbe probe(Character(Enemy).GetSceneObject(), Json::object());
        if (c.Current >= 0) {
            probe.Task.SetTarget(&Character(c.Current));
        }
        for (int i = 0; i < 4; ++i) {
            if (c.Survivors[i] < 0) {
                Kill(survivors[i]);
            }
        }
        probe.Task.FindNewTarget();
        EXPECT_EQ(probe.Task.CurrentTarget(), &Character(c.Expected));
        for (int i = 0; i < Characters; ++i) {
            if (!Character(i).Health->IsAlive()) {
                Character(i).Health->Revive();
            }
        }
        Freeze();
    }
}

TEST_F(BotTaskTest, TheSwitchToThePlayerNeedsThePlayerStrictlyInsideTheRadius)
{
    StartGame();
    Freeze();
    PlaceEveryoneFar();
    Place(1, {3, 0, 0});
    struct Case {
        float PlayerAt;
        bool Switches;
    };
    for (const Case c : {Case{9.9f, true}, Case{10.0f, false}}) {
        SCOPED_TRACE(c.PlayerAt);
        Place(Player, {0, 0, c.PlayerAt});
        TargetProbe probe(Character(Enemy).GetSceneObject(),
                          {{"m_SwitchToPlayerTime", 0.5}, {"m_SwitchToPlayerChance", 1.0}});
        probe.Start();
        ASSERT_EQ(probe.Task.CurrentTarget(), &Character(1));
        probe.Tick(25); // 0.42 s: no attempt yet
        EXPECT_EQ(probe.Task.CurrentTarget(), &Character(1));
        probe.Tick(10); // 0.58 s: one attempt
        EXPECT_EQ(probe.Task.IsTargetPlayer(), c.Switches);
        EXPECT_LT(probe.Task.SwitchToPlayerCounter(), 0.15f) << "an attempt restarts the count, switch or not";
    }
}

// The player is a switch target only as a living survivor: never a team-mate, never a body.
TEST_F(BotTaskTest, TheSwitchToThePlayerNeedsALivingSurvivor)
{
    StartGame();
    Freeze();
    PlaceEveryoneFar();
    Place(1, {3, 0, 0});
    Place(Player, {0, 0, 5});
    Kill(Player);
    TargetProbe probe(Character(Enemy).GetSceneObject(),
                      {{"m_SwitchToPlayerTime", 0.5}, {"m_SwitchToPlayerChance", 1.0}});
    probe.Start();
    probe.Tick(35);
    EXPECT_FALSE(probe.Task.IsTargetPlayer()) << "the player is dead";
    Character(Player).Health->Revive();
    probe.Tick(35);
    EXPECT_TRUE(probe.Task.IsTargetPlayer()) << "the player is alive again";
}

TEST_F(BotTaskTest, AHunterBotNeverSwitchesToAHunterPlayer)
{
    // As a hunter: the player, four survivor bots, and one enemy bot (the last).
    StartGame(true);
    Freeze();
    const int hunter = Characters - 1;
    ASSERT_TRUE(Character(hunter).IsEnemy);
    ASSERT_TRUE(Character(Player).IsEnemy);
    for (int i = 0; i < Characters; ++i) {
        Place(i, {-18.0f + 3.0f * static_cast<float>(i), 0, 18});
    }
    Place(hunter, {0, 0, 0});
    Place(1, {3, 0, 0});
    Place(Player, {0, 0, 5});
    TargetProbe probe(Character(hunter).GetSceneObject(),
                      {{"m_SwitchToPlayerTime", 0.5}, {"m_SwitchToPlayerChance", 1.0}});
    probe.Start();
    probe.Tick(120);
    EXPECT_EQ(probe.Task.CurrentTarget(), &Character(1));
}

TEST_F(BotTaskTest, TheSwitchAttemptIsAGeneratorDraw)
{
    StartGame();
    Freeze();
    PlaceEveryoneFar();
    Place(1, {3, 0, 0});
    Place(Player, {0, 0, 5});
    int switches = 0;
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        engine::Random::Seed(seed);
        const bool expected = engine::Random::Value() <= 0.5f;
        engine::Random::Seed(seed);
        TargetProbe probe(Character(Enemy).GetSceneObject(), {{"m_SwitchToPlayerTime", 0.5}});
        probe.Start();
        probe.Tick(35);
        EXPECT_EQ(probe.Task.IsTargetPlayer(), expected);
        switches += probe.Task.IsTargetPlayer() ? 1 : 0;
    }
    EXPECT_GT(switches, 0);
    EXPECT_LT(switches, 8);
}

TEST_F(BotTaskTest, ChaseTimeOnThePlayerAddsUpAcrossPeriodsAndThenAnotherTargetIsTaken)
{
    StartGame();
    Freeze();
    PlaceEveryoneFar();
    Place(1, {3, 0, 0});
    Place(2, {6, 0, 0});
    Place(Player, {0, 0, 5});
    TargetProbe probe(Character(Enemy).GetSceneObject(),
                      {{"m_PlayerFollowTime", 0.5}, {"m_SwitchToPlayerChance", 0.0}});
    probe.Start();
    probe.Task.SetTarget(&Character(Player));
    EXPECT_EQ(probe.Task.SwitchToPlayerCounter(), 0.0f) << "a new target restarts the switch count";
    probe.Tick(20); // 0.33 s on the player
    probe.Task.SetTarget(&Character(2));
    probe.Tick(10);
    probe.Task.SetTarget(&Character(Player));
    probe.Tick(9); // 0.48 s in all: still on the player
    EXPECT_TRUE(probe.Task.IsTargetPlayer());
    probe.Tick(2); // 0.52 s
    EXPECT_EQ(probe.Task.CurrentTarget(), &Character(1)) << "the nearest other survivor";
    EXPECT_EQ(probe.Task.PlayerFollowCounter(), 0.0f);
}

TEST_F(BotTaskTest, ADeadTargetIsReplacedInTheSameTickWhoseSwitchAttemptIsThenSkipped)
{
    StartGame();
    Freeze();
    struct Case {
        bool TargetDies;
        int Expected;
    };
    // The tick that brings the switch count to 0.5 s: with the target alive it switches to the
    // player (chance 1); with the target dead that tick picks survivor 2 (nearer than the player)
    // and the fresh count skips the attempt.
    for (const Case c : {Case{false, Player}, Case{true, 2}}) {
        SCOPED_TRACE(c.TargetDies);
        PlaceEveryoneFar();
        Place(1, {3, 0, 0});
        Place(2, {4, 0, 0});
        Place(Player, {0, 0, 5});
        TargetProbe probe(Character(Enemy).GetSceneObject(),
                          {{"m_SwitchToPlayerTime", 0.5}, {"m_SwitchToPlayerChance", 1.0}});
        probe.Start();
        probe.Tick(28); // 0.48 s counted with the start's update
        ASSERT_EQ(probe.Task.CurrentTarget(), &Character(1));
        if (c.TargetDies) {
            Kill(1);
        }
        probe.Tick(2);
        EXPECT_EQ(probe.Task.CurrentTarget(), &Character(c.Expected));
        if (c.TargetDies) {
            Character(1).Health->Revive();
            Freeze();
        }
    }
}

TEST_F(BotTaskTest, WithoutATargetTheTaskFailsAndCountsNothing)
{
    StartGame();
    Freeze();
    PlaceEveryoneFar();
    for (const int survivor : {Player, 1, 2, 3}) {
        Kill(survivor);
    }
    TargetProbe probe(Character(Enemy).GetSceneObject(), Json::object());
    EXPECT_EQ(probe.Start(), TaskStatus::Failure);
    EXPECT_EQ(probe.Tick(30), TaskStatus::Failure);
    EXPECT_EQ(probe.Task.SwitchToPlayerCounter(), 0.0f);
}

TEST_F(BotTaskTest, AliveTestsSucceedOnlyForALivingCharacter)
{
    StartGame();
    Freeze();
    engine::SceneObject* plain = engine::SceneObject::Create("Plain");
    engine::BehaviorTree& tree = *engine::SceneObject::Create("Checker")->AddComponent<engine::BehaviorTree>();
    tree.SetExternalTree(engine::BehaviorTreeAsset::Parse(
        {{"variables", {{"T", {{"type", "SceneObject"}}}}},
         {"root",
          {{"type", "Sequence"},
           {"children", {{{"type", "IsPlayerAlive"}}, {{"type", "IsAlive"}, {"m_Target", {{"shared", "T"}}}}}}}}},
        "alive checks"));
    ASSERT_TRUE(tree.HasTree());
    struct Case {
        const char* Name;
        engine::SceneObject* Target;
        bool KillPlayer;
        TaskStatus Status;
    };
    const Case cases[] = {
        {"nothing held", nullptr, false, TaskStatus::Failure},
        {"an object without a character", plain, false, TaskStatus::Failure},
        {"a living survivor", &Character(1).GetSceneObject(), false, TaskStatus::Success},
        {"the player dead", &Character(1).GetSceneObject(), true, TaskStatus::Failure},
        {"a dead survivor", &Character(2).GetSceneObject(), false, TaskStatus::Failure},
    };
    Kill(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.KillPlayer) {
            Kill(Player);
        }
        tree.SetVariable("T", engine::WeakHandle<engine::SceneObject>(c.Target));
        m_Runtime.RunFrame();
        EXPECT_EQ(tree.LastStatus(), c.Status);
        if (c.KillPlayer) {
            Character(Player).Health->Revive();
        }
    }
}

TEST_F(BotTaskTest, SurvivorBotsRoamTheMapsWaypoints)
{
    StartGame();
    chase::NpcCharacter& survivor = Bot(1);
    const auto waypoints = survivor.GetVariableValue<engine::SceneObjectList>(chase::BehaviorVariables::Waypoints);
    ASSERT_EQ(waypoints.size(), 3u) << "the map's waypoints, in its order";
    EXPECT_EQ(waypoints[0].Get()->Name(), "W0");
    EXPECT_EQ(waypoints[2].Get()->Name(), "W2");

    std::vector<int> arrivals;
    for (int frame = 0; frame < 60 * 30 && arrivals.size() < 4; ++frame) {
        m_Runtime.RunFrame();
        for (int i = 0; i < 3; ++i) {
            const Vector3 waypoint = waypoints[i].Get()->GetTransform().Position();
            const bool here = Flat(survivor.GetTransform().Position(), waypoint) < 0.3f;
            if (here && (arrivals.empty() || arrivals.back() != i)) {
                arrivals.push_back(i);
            }
        }
    }
    ASSERT_EQ(arrivals.size(), 4u) << "from waypoint to waypoint";
}

// With a hunter within its alert distance a survivor bot runs for the waypoint with the best lead
// over it: from (2, 0, 0) with the hunter standing at (6, 0, 0), W0 at (-10, 0, 0) (a lead of 4 m),
// not W2 behind the hunter, nor W1 (a lead of 1.5 m, and nearer to the hunter).
TEST_F(BotTaskTest, ASurvivorBotRunsFromAHunterNearby)
{
    StartGame();
    Freeze();
    PlaceEveryoneFar();
    Place(1, {2, 0, 0});
    Place(Enemy, {6, 0, 0});
    m_Runtime.RunFrame();
    Bot(1).EnableBehavior();
    const Vector3 w0(-10, 0, 0);
    const float before = Flat(PositionOf(1), w0);
    m_Runtime.RunFrames(90);
    EXPECT_LT(Flat(PositionOf(1), w0), before - 2.0f) << "on its way to W0";
    EXPECT_GT(Flat(PositionOf(1), PositionOf(Enemy)), 6.0f) << "away from the hunter";
}

TEST_F(BotTaskTest, EnemyBotsChaseTheNearestSurvivorAndGoHomeWhenNoneIsLeft)
{
    StartGame();
    // The enemy's first choice, when its tree started, was the survivor nearest to it then.
    const Change* first = nullptr;
    for (const Change& change : m_Changes) {
        if (change.Bot == &Character(Enemy) && first == nullptr) {
            first = &change;
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Target, first->Nearest);

    // With the others standing still it catches up with its target (the fixture has no touch
    // kill: it only gets there) and goes on to the next.
    for (int i = 1; i < Characters; ++i) {
        if (i != Enemy) {
            Bot(i).DisableBehavior();
        }
    }
    m_Changes.clear();
    bool caughtUp = false;
    for (int frame = 0; frame < 60 * 20 && !caughtUp; ++frame) {
        m_Runtime.RunFrame();
        using Handle = engine::WeakHandle<engine::SceneObject>;
        const engine::SceneObject* held = Bot(Enemy).GetVariableValue<Handle>("Target").Get();
        const BaseCharacter* target = held != nullptr ? held->GetComponent<BaseCharacter>() : nullptr;
        caughtUp = target != nullptr && Flat(PositionOf(Enemy), target->GetTransform().Position()) < 1.0f;
    }
    EXPECT_TRUE(caughtUp);
    for (int frame = 0; frame < 300 && m_Changes.empty(); ++frame) {
        m_Runtime.RunFrame();
    }
    ASSERT_FALSE(m_Changes.empty()) << "a reached target is left for another";
    EXPECT_EQ(m_Changes.front().Target, m_Changes.front().Nearest) << "the nearest of the others";
    ASSERT_GT(Flat(PositionOf(Enemy), m_SpawnPositions[Enemy]), 1.0f);

    for (const int survivor : {Player, 1, 2, 3}) {
        Kill(survivor);
    }
    bool home = false;
    for (int frame = 0; frame < 60 * 20 && !home; ++frame) {
        m_Runtime.RunFrame();
        home = Flat(PositionOf(Enemy), m_SpawnPositions[Enemy]) < 0.3f;
    }
    EXPECT_TRUE(home) << "back at its spawn point";
}

} // namespace
