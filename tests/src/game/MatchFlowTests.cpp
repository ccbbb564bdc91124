// A game from StartGame to its end on a small fixture scene: two survivors and two enemies, a
// map with three usable spawn points, the default mode (3 s countdown, 60 s game, 30 s revive).
#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"
#include "src/characters/PlayerCharacter.h"
#include "src/core/EventHandler.h"
#include "src/game/BaseModeData.h"
#include "src/game/CollectionUtils.h"
#include "src/game/DefaultMode.h"
#include "src/game/Events.h"
#include "src/game/GameComponents.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "app/chase/ChaseTypes.h"
#include "src/game/Map.h"
#include "src/game/SpawnPoint.h"
#include "src/game/UITimer.h"
#include "src/game/Waypoint.h"
#include "src/network/NetworkMatch.h"

#include "engine/assets/Assets.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

using chase::BaseCharacter;
using chase::EventHandler;
using chase::Events;
using chase::GameFinish;
using chase::GameManager;
using engine::Callback;
using ::testing::ElementsAre;

// Keeps a journal of four match events in the order they arrive. Tests compare the whole journal,
// which checks the order and also that nothing came twice. One frame has run before a test body
// begins, so a game started first thing starts in frame 1.
class MatchFlowTest : public chase::testing::RuntimeTest {
protected:
    MatchFlowTest()
    {
        chase::RegisterChaseTypes();
        // Must come before LoadScene, which finds scene 0 under this root.
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/tests/fixtures/game");
        EXPECT_TRUE(engine::SceneManager::LoadScene(0));
        EventHandler::Subscribe(Events::OnMatchStarted, Callback<void()>::Bind<&MatchFlowTest::OnMatchStarted>(this));
        EventHandler::Subscribe(Events::OnMatchEnded, Callback<void()>::Bind<&MatchFlowTest::OnMatchEnded>(this));
        EventHandler::Subscribe(Events::OnMatchPaused, Callback<void(bool)>::Bind<&MatchFlowTest::OnMatchPaused>(this));
        EventHandler::Subscribe(Events::OnGameFinished,
                                Callback<void(GameFinish)>::Bind<&MatchFlowTest::OnGameFinished>(this));
        m_Runtime.RunFrame(); // frame 1
    }
    ~MatchFlowTest() override
    {
        // Destroys the objects while the journal their events write to still exists, and before
        // the root changes. The root is shared by the whole process, so it is put back for later
        // tests.
        m_Runtime.GetWorld().DestroyAll();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/assets");
    }

    void OnMatchStarted()
    {
        m_Journal.push_back("started");
        // Taken inside the callback, because the match is already active by the time the test can
        // look.
        m_ActiveDuringStart = Match()->IsActive();
    }
    void OnMatchEnded() { m_Journal.push_back("ended"); }
    void OnMatchPaused(bool isPause) { m_Journal.push_back(isPause ? "paused" : "resumed"); }
    void OnGameFinished(GameFinish type) { m_Journal.push_back(std::string(chase::GameFinishName(type))); }

    GameManager& Manager() { return *GameManager::Instance(); }
    // Null again once OnPlayerLose has ended the game, so the helpers that go through it need a
    // game that is on.
    chase::GameMatch* Match() { return Manager().CurrentMatch(); }
    chase::DefaultMode& Mode()
    {
        chase::DefaultMode* mode = nullptr;
        EXPECT_TRUE(Match()->TryGetMode(mode));
        return *mode;
    }
    // The index follows the match description. With the player as a survivor, 0 is the player, 1
    // the other survivor, 2 and 3 the enemies. With the player as an enemy, 0 is the player, 1 and
    // 2 the survivors, 3 the other enemy.
    BaseCharacter& Character(std::size_t index) { return *Match()->Characters()[index].Get(); }
    // Takes effect at once: the tests read the journal right after it without running a frame.
    void Kill(BaseCharacter& character) { character.Health->Die({}, {}); }
    // Starts a game and runs until every character has spawned (four actors: five frames).
    void StartAndSpawn(bool isEnemy)
    {
        Manager().StartGame(isEnemy);
        // StartGame makes the player itself. From frame 1, frames 2 to 4 make the other three
        // characters and frame 5 sends the start event.
        m_Runtime.RunFrames(4);
        // A failure here leaves this helper but not the test that called it.
        ASSERT_TRUE(Match()->HasCharacters());
    }
    // Runs 60 frames to the second; adding 0.5 before the cast rounds to the nearest frame instead
    // of cutting off.
    void RunSeconds(double seconds) { m_Runtime.RunFrames(static_cast<int>(seconds * 60.0 + 0.5)); }

    // As a member it exists before the constructor body loads the first scene.
    engine::SceneManager m_Scenes{m_Runtime};
    std::vector<std::string> m_Journal;
    // Starts as true so that a check for false fails if the start listener never ran.
    bool m_ActiveDuringStart = true;
};

TEST_F(MatchFlowTest, TheMatchDescriptionPutsThePlayerFirst)
{
    struct Actor {
        int Id;
        bool Bot;
        bool Enemy;
        bool operator==(const Actor&) const = default;
    };
    const auto actors = [this](bool isEnemy) {
        std::vector<Actor> out;
        const chase::NetworkMatch match = Manager().GenerateDebugNetworkMatch(isEnemy);
        for (const chase::NetworkActor& actor : *match.Actors) {
            out.push_back({actor.ActorId, actor.IsBot, actor.IsEnemy});
        }
        return out;
    };
    // Two survivors and two enemies in all, the player counted on its side.
    EXPECT_EQ(actors(false), (std::vector<Actor>{{0, false, false}, {1, true, false}, {0, true, true}, {1, true, true}}));
    // Ids count separately on each side: the player takes enemy id 0, the survivor bots 0 and 1,
    // the other enemy bot 1. An id therefore names one actor only together with its side.
    EXPECT_EQ(actors(true), (std::vector<Actor>{{0, false, true}, {0, true, false}, {1, true, false}, {1, true, true}}));
}

TEST_F(MatchFlowTest, CharactersSpawnOnePerFrameAtPointsDrawnWithoutRepetition)
{
    Manager().StartGame(false);
    Manager().StartGame(false); // ignored: a match is on
    ASSERT_NE(chase::PlayerCharacter::Local(), nullptr) << "the player is made inside StartGame";
    EXPECT_FALSE(Match()->HasCharacters());

    m_Runtime.RunFrames(3);
    EXPECT_THAT(m_Journal, ::testing::IsEmpty()) << "the callback comes the frame after the last character";
    m_Runtime.RunFrame();
    EXPECT_THAT(m_Journal, ElementsAre("started"));
    EXPECT_FALSE(m_ActiveDuringStart) << "OnMatchStarted listeners see an inactive match";
    EXPECT_TRUE(Match()->IsActive());

    // Four characters share three usable points, so the fourth must repeat one and only the first
    // three can be compared.
    std::set<float> firstThree;
    for (std::size_t i = 0; i < 4; ++i) {
        const engine::Vector3 position = Character(i).GetTransform().Position();
        EXPECT_TRUE(position.x == 1.0f || position.x == 2.0f || position.x == 3.0f) << "the hidden point is not used";
        EXPECT_EQ(Character(i).GetTransform().Rotation(), engine::Quaternion::Identity());
        if (i < 3) {
            firstThree.insert(position.x);
        }
    }
    EXPECT_EQ(firstThree.size(), 3u) << "every point once before any twice";
    EXPECT_EQ(Match()->GetCharacter(1), &Character(1));
    EXPECT_EQ(Match()->GetCharacter(9), nullptr);
}

TEST_F(MatchFlowTest, EnemyBotsAreHeldBackForTheActivationDelay)
{
    StartAndSpawn(false);
    BaseCharacter& enemy = Character(2); // made in frame 3, at 3/60 s
    EXPECT_TRUE(enemy.IsEnemy);
    EXPECT_FALSE(enemy.GetSceneObject().ActiveSelf());
    EXPECT_TRUE(Character(0).GetSceneObject().ActiveSelf());
    // Due at 3/60 + 3 s: frame 183. Frame 5 has run.
    m_Runtime.RunFrames(177);
    // 5 + 177 = 182, the last frame before the bot is due.
    EXPECT_FALSE(enemy.GetSceneObject().ActiveSelf());
    m_Runtime.RunFrame();
    EXPECT_TRUE(enemy.GetSceneObject().ActiveSelf());
}

TEST_F(MatchFlowTest, EndingBeforeEveryoneSpawnedStillEndsTheMatch)
{
    Manager().StartGame(true);
    m_Runtime.RunFrame();
    Manager().OnPlayerLose();
    EXPECT_EQ(Match(), nullptr);
    // Longer than the rest of the spawning would take, so a spawn routine that was still running
    // would add "started" to the journal and leave characters behind.
    m_Runtime.RunFrames(10);
    EXPECT_THAT(m_Journal, ElementsAre("ended"));
    EXPECT_EQ(m_Runtime.GetWorld().FindComponent<BaseCharacter>(true), nullptr) << "both spawned characters are gone";

    EventHandler::Execute(Events::OnMatchPaused, true); // reaches no dropped match
    Manager().StartGame(false);
    EXPECT_NE(Match(), nullptr) << "a new game can start";
}

TEST_F(MatchFlowTest, ASurvivorsOwnDeathEndsTheGameAndBotDeathsDoNot)
{
    StartAndSpawn(false);
    Kill(Character(1));
    EXPECT_THAT(m_Journal, ElementsAre("started"));
    Kill(Character(0));
    EXPECT_THAT(m_Journal, ElementsAre("started", "paused", "Death")) << "the pause comes before the finish";
    EXPECT_FALSE(Match()->IsActive());
}

TEST_F(MatchFlowTest, AnEnemyPlayerWinsWhenTheLastSurvivorFalls)
{
    StartAndSpawn(true);
    // One survivor is still standing, so the game goes on.
    Kill(Character(1));
    EXPECT_THAT(m_Journal, ElementsAre("started"));
    Kill(Character(2));
    EXPECT_THAT(m_Journal, ElementsAre("started", "paused", "Win"));
}

TEST_F(MatchFlowTest, ReviveRestartsAt30OrResumesWithAnImmediateTick)
{
    struct Case {
        int SecondsLeft;
        int ValueAfterRevive;
    };
    // With less than 30 s left the revive lifts the timer to 30, so 12 becomes 30. With more left
    // it keeps the value and resumes, and resuming ticks at once, so 40 becomes 39.
    for (const Case c : {Case{12, 30}, Case{40, 39}}) {
        StartAndSpawn(false);
        RunSeconds(4.0); // past the countdown
        // Stepping by single frames stops in the very frame in which the timer reaches the wanted
        // value.
        while (Mode().Timer()->Value() != c.SecondsLeft) {
            m_Runtime.RunFrame();
        }
        // Death and revive fall in the same frame as the tick to 40, so the step to 39 comes from
        // resuming and not from time passing.
        Kill(Character(0));
        Mode().RevivePlayer();
        EXPECT_EQ(Mode().Timer()->Value(), c.ValueAfterRevive) << c.SecondsLeft << " s left";
        EXPECT_TRUE(Character(0).Health->IsAlive());
        EXPECT_TRUE(Match()->IsActive());
        // Drops the match so that the next case can start one; StartGame is ignored while a match
        // is on.
        Manager().OnPlayerLose();
        m_Runtime.RunFrame();
    }
}

TEST_F(MatchFlowTest, ExtraTimeAfterATimeUpFinishesOnce30SecondsLater)
{
    StartAndSpawn(true);
    // The countdown and the game take 3 + 60 = 63 s, so the time is up by now.
    RunSeconds(64.0);
    EXPECT_THAT(m_Journal, ElementsAre("started", "paused", "TimeUp"));
    Mode().RevivePlayer();
    EXPECT_EQ(Mode().Timer()->Value(), 30);
    RunSeconds(29.0);
    // After 29 of the 30 extra seconds the fourth and last entry is "resumed"; two more seconds
    // carry the timer past its end.
    EXPECT_EQ(m_Journal.size(), 4u);
    RunSeconds(2.0);
    EXPECT_THAT(m_Journal, ElementsAre("started", "paused", "TimeUp", "resumed", "paused", "TimeUp"))
        << "the timer's end listener is registered exactly once";
}

TEST_F(MatchFlowTest, TheMapGathersActiveMarkersInSceneOrder)
{
    const chase::Map* map = chase::GameComponents::Instance()->DebugMap();
    ASSERT_NE(map, nullptr);
    std::vector<std::string> names;
    for (const chase::SpawnPoint* point : map->SpawnPoints()) {
        names.push_back(point->GetSceneObject().Name());
    }
    // The hidden point is left out, which is why the spawn tests count on three.
    EXPECT_THAT(names, ElementsAre("A", "B", "C"));
    ASSERT_EQ(map->Waypoints().size(), 1u);
    EXPECT_EQ(map->Waypoints()[0]->GetSceneObject().Name(), "W");
}

TEST_F(MatchFlowTest, ModesAreFoundByIndex)
{
    // The index is a key and not a position: 7 finds a mode while 3 finds none.
    ASSERT_NE(chase::BaseModeData::LoadMode(7), nullptr);
    EXPECT_EQ(chase::BaseModeData::LoadMode(7)->PlayerCount(), 1);
    EXPECT_EQ(chase::BaseModeData::LoadMode(3), nullptr);
}

TEST(CollectionUtilsTest, ShuffleLeavesShortArraysAndMakesEveryOrder)
{
    // A fixed seed makes the counts below the same on every run.
    engine::Random::Seed(5);
    std::array<int, 1> one{7};
    chase::CollectionUtils::Shuffle(std::span<int>(one));
    EXPECT_EQ(one[0], 7);
    std::vector<int> none;
    // Passes by returning: an empty span has nothing to swap.
    chase::CollectionUtils::Shuffle(std::span<int>(none));

    int swapped = 0;
    for (int i = 0; i < 2000; ++i) {
        std::array<int, 2> two{0, 1};
        chase::CollectionUtils::Shuffle(std::span<int>(two));
        // The first element is 1 exactly when the pair was swapped, so the sum counts the swaps.
        swapped += two[0];
    }
    // A fair shuffle of 2000 pairs has a standard deviation of about 22, so 100 leaves wide room
    // for chance and still catches a clear bias.
    EXPECT_NEAR(swapped, 1000, 100) << "both orders about equally often";
}

} // namespace
