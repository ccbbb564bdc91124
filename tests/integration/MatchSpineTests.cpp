// Whole games in one process, as the headless runner plays them: the game scene, the director
// answering the finish windows, and checks that a game leaves nothing of itself behind.
#include "app/chase/HeadlessDirector.h"
#include "src/core/EventHandler.h"
#include "src/game/GameManager.h"
#include "app/chase/ChaseTypes.h"
#include "src/ui/UIFinishWindow.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using chase::EventHandler;
using chase::HeadlessDirector;

std::size_t Subscriptions()
{
    std::size_t count = 0;
    for (const auto& [name, actions] : EventHandler::GlobalEventTable()) {
        count += actions->Count();
    }
    for (const auto& [key, names] : EventHandler::EventTable()) {
        for (const auto& [name, actions] : names) {
            count += actions->Count();
        }
    }
    return count;
}

class MatchSpineTest : public ::testing::Test {
protected:
    MatchSpineTest()
    {
        engine::StartupHooks::RunAll();
        chase::RegisterChaseTypes();
        engine::Random::Seed(12);
        m_Navigation.emplace(m_Runtime);
    }

    // Plays matches until the director is done (at most maxFrames), in a freshly loaded game
    // scene unless asked to play in the one loaded.
    HeadlessDirector& Play(HeadlessDirector::Settings settings, int maxFrames = 60 * 60 * 30, bool loadScene = true)
    {
        if (loadScene) {
            EXPECT_TRUE(engine::SceneManager::LoadScene(1));
        }
        engine::SceneObject* object = engine::SceneObject::Create("Director");
        object->SetSurvivesSceneLoads(true);
        auto* director = object->AddComponent<HeadlessDirector>();
        director->Configure(settings);
        for (int frame = 0; frame < maxFrames && !director->Finished(); ++frame) {
            m_Runtime.RunFrame();
        }
        EXPECT_TRUE(director->Finished());
        return *director;
    }

    engine::Runtime m_Runtime{engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0}};
    engine::PhysicsWorld m_Physics{m_Runtime};
    // The game's navigation: bots chase along the arena's mesh. Without it the map gets no mesh
    // and the bots stand still.
    std::optional<engine::NavMeshSystem> m_Navigation;
    engine::SceneManager m_Scenes{m_Runtime};
};

TEST_F(MatchSpineTest, TheGamesScenesLoadCleanly)
{
    const engine::LogCapture log;
    EXPECT_EQ(engine::SceneManager::SceneCount(), 2);
    EXPECT_TRUE(engine::SceneManager::LoadScene(0));
    EXPECT_TRUE(engine::SceneManager::LoadScene(1));
    for (const engine::LogLine& line : log.Lines()) {
        EXPECT_EQ(line.Level, engine::LogLevel::Info) << line.Message;
    }
}

TEST_F(MatchSpineTest, SurvivorWinsWhenTheTimerRunsOutAndEnemyTimesUp)
{
    struct Case {
        bool PlayAsEnemy;
        int Revives;
        const char* Outcome;
        double FinishTime;
    };
    // 3 s of countdown, then 50 s of game; an extra time restarts the timer at 30 s one frame
    // after the time-up window opened. The timer decides only while nobody is caught, and the
    // player stands still: these games run without navigation, so the bots stand still too.
    m_Navigation.reset();
    const Case cases[] = {
        {false, 0, "Win", 53.0},
        {true, 0, "TimeUp", 53.0},
        {true, 1, "TimeUp", 53.0 + 1.0 / 60.0 + 30.0},
    };
    for (const Case& c : cases) {
        engine::StartupHooks::RunAll();
        HeadlessDirector& director = Play({.PlayAsEnemy = c.PlayAsEnemy, .Matches = 1, .Revives = c.Revives, .TracePath = {}});
        const nlohmann::json match = director.Summary()["matches"][0];
        EXPECT_EQ(match["outcome"], c.Outcome) << match.dump();
        EXPECT_NEAR(match["finish_time"].get<double>(), c.FinishTime, 0.002) << match.dump();
        EXPECT_EQ(match["side"], c.PlayAsEnemy ? "enemy" : "survivor");
        engine::SceneObject::DestroyImmediate(&director.GetSceneObject());
    }
}

TEST_F(MatchSpineTest, TenGamesLeaveNoSubscriptionAndNoObjectBehind)
{
    HeadlessDirector& first = Play({.PlayAsEnemy = false, .Matches = 1, .Revives = 0, .TracePath = {}});
    m_Runtime.RunFrame();
    const std::size_t objects = engine::World::Current().ObjectCount();
    const std::size_t subscriptions = Subscriptions();
    engine::SceneObject::DestroyImmediate(&first.GetSceneObject());

    HeadlessDirector& ten = Play({.PlayAsEnemy = false, .Matches = 10, .Revives = 0, .TracePath = {}});
    m_Runtime.RunFrame();
    const nlohmann::json summary = ten.Summary();
    EXPECT_EQ(summary["matches"].size(), 10u);
    // The player stands still and the hunters catch it: every game ends with its death.
    for (const nlohmann::json& match : summary["matches"]) {
        EXPECT_EQ(match["outcome"], "Death");
        ASSERT_FALSE(match["deaths"].empty());
        EXPECT_EQ(match["deaths"].back()["local"], true);
    }
    EXPECT_EQ(chase::GameManager::Instance()->CurrentMatch(), nullptr);
    EXPECT_EQ(engine::World::Current().ObjectCount(), objects);
    EXPECT_EQ(Subscriptions(), subscriptions);
}

// The director answers through the HUD's own windows: each revive is a press of the death
// window's revive button, and the game goes on until the player is caught once more.
TEST_F(MatchSpineTest, RevivesGoThroughTheDeathWindowsButton)
{
    struct Presses {
        int Count = 0;
        void OnClick() { ++Count; }
    } presses;
    ASSERT_TRUE(engine::SceneManager::LoadScene(1));
    auto* window = engine::World::Current().FindComponent<chase::UIDeathWindow>(true);
    ASSERT_NE(window, nullptr) << "the game scene's HUD has a death window";
    window->ReviveButton()->OnClick.AddListener(engine::Callback<void()>::Bind<&Presses::OnClick>(&presses));

    HeadlessDirector& director = Play({.PlayAsEnemy = false, .Matches = 1, .Revives = 2, .TracePath = {}}, 60 * 60 * 30, false);
    const nlohmann::json match = director.Summary()["matches"][0];
    int localDeaths = 0;
    for (const nlohmann::json& death : match["deaths"]) {
        localDeaths += death["local"].get<bool>() ? 1 : 0;
    }
    EXPECT_EQ(presses.Count, 2);
    EXPECT_EQ(localDeaths, 3) << match.dump();
    EXPECT_EQ(match["outcome"], "Death");
}

} // namespace
