// Bots in the real game: the arena with its navigation mesh, the real templates, trees and
// abilities, a real physics world. A bot is walked over the arena's ramp and ledges; whole
// matches are played headless and read back from the director's trace.
#include "app/chase/HeadlessDirector.h"
#include "src/ai/NavMeshAgentMovement.h"
#include "src/characters/NpcCharacter.h"
#include "app/chase/ChaseTypes.h"

#include "engine/assets/Assets.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/Template.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/behavior/BehaviorTree.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Transform.h"
#include "engine/math/Pose.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/physics/PhysicsWorld.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using engine::Vector3;
using Json = nlohmann::json;

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class BotChaseTest : public ::testing::Test {
protected:
    BotChaseTest()
    {
        engine::StartupHooks::RunAll();
        chase::RegisterChaseTypes();
        engine::Random::Seed(5);
        m_Runtime.AddSystem(m_Input);
    }
    ~BotChaseTest() override
    {
        engine::Input::ClearScripted();
        m_Runtime.RemoveSystem(m_Input);
    }

    // Plays headless matches with the given settings (a trace file of the test's own) and
    // returns the trace's lines.
    std::vector<Json> Play(chase::HeadlessDirector::Settings settings, Json& summary)
    {
        // Tests of this file may run at once, each in a process of its own.
        settings.TracePath = ::testing::TempDir() + "bot-chase-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                             std::to_string(::getpid()) + ".jsonl";
        EXPECT_TRUE(engine::SceneManager::LoadScene(1));
        engine::SceneObject* object = engine::SceneObject::Create("Director");
        object->SetSurvivesSceneLoads(true);
        auto* director = object->AddComponent<chase::HeadlessDirector>();
        director->Configure(settings);
        const int frames = 60 * (70 + 35 * settings.Revives) * settings.Matches;
        for (int frame = 0; frame < frames && !director->Finished(); ++frame) {
            m_Runtime.RunFrame();
        }
        EXPECT_TRUE(director->Finished());
        summary = director->Summary();
        engine::SceneObject::DestroyImmediate(object); // closes the trace
        std::vector<Json> lines;
        std::ifstream trace(settings.TracePath);
        for (std::string line; std::getline(trace, line);) {
            lines.push_back(Json::parse(line));
        }
        std::filesystem::remove(settings.TracePath);
        return lines;
    }

    engine::Runtime m_Runtime{engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0}};
    engine::PhysicsWorld m_Physics{m_Runtime};
    engine::NavMeshSystem m_Navigation{m_Runtime};
    engine::SceneManager m_Scenes{m_Runtime};
    // The autopilot plays through the scripted input, which this publishes each frame.
    engine::InputSystem m_Input;
};

TEST_F(BotChaseTest, ABotCrossesEveryLinkOfTheArena)
{
    ASSERT_TRUE(engine::SceneManager::LoadScene(1));
    ASSERT_NE(engine::NavMesh::Current(), nullptr);
    const auto botTemplate = engine::Assets::LoadTemplate("Templates/Bot");
    ASSERT_NE(botTemplate, nullptr);
    struct Leg {
        const char* Name;
        Vector3 To;
    };
    struct Route {
        Vector3 From;
        std::vector<Leg> Legs;
    };
    // From the north platform (reached only over the gap) down each of its ledges; from the
    // floor up the ramp, over the gap to the north platform and back, and down each of the
    // platform's ledges: every link of the arena.
    const Route routes[] = {
        {{10, 2, 16}, {{"drop from the north platform's east ledge", {17, 0, 16}}}},
        {{10, 2, 16}, {{"drop from the north platform's north ledge", {10, 0, 19.2f}}}},
        {{-2, 0, 8},
         {{"up the ramp", {10, 2, 7}},
          {"jump across the gap to the north platform", {10, 2, 16}},
          {"back to the platform", {10, 2, 7}},
          {"drop from the platform's east ledge", {17, 0, 8}},
          {"up the ramp again", {10, 2, 7}},
          {"drop from the platform's south ledge", {10, 0, 2}}}},
    };
    for (const Route& route : routes) {
        // A survivor bot from the game's template, its tree off: the test gives the destinations.
        engine::SceneObject* bot = botTemplate->Instantiate(engine::Pose{route.From, engine::Quaternion::Identity()});
        bot->GetComponent<engine::BehaviorTree>()->SetEnabled(false);
        auto* agent = bot->GetComponent<engine::NavMeshAgent>();
        m_Runtime.RunFrames(5);
        for (const Leg& leg : route.Legs) {
            SCOPED_TRACE(leg.Name);
            ASSERT_TRUE(agent->SetDestination(leg.To));
            bool arrived = false;
            for (int frame = 0; frame < 60 * 20 && !arrived; ++frame) {
                m_Runtime.RunFrame();
                const Vector3 at = bot->GetTransform().Position();
                arrived = Flat(at, leg.To) < 0.5f && std::fabs(at.y - leg.To.y) < 0.2f;
            }
            const Vector3 at = bot->GetTransform().Position();
            ASSERT_TRUE(arrived) << "stuck at " << at.x << ", " << at.y << ", " << at.z;
        }
        engine::SceneObject::DestroyImmediate(bot);
    }
}

TEST_F(BotChaseTest, EnemyBotsChaseAndCatchSurvivors)
{
    // Four games as a survivor on autopilot (survivor bots that flee are caught in about two
    // games of three). Actors: the player 0, survivor bots 1-3, enemy bots
    // 4-7 (active 3 s after their spawn in frames 5 to 8 of each game).
    constexpr int Games = 4;
    Json summary;
    const std::vector<Json> trace =
        Play({.PlayAsEnemy = false, .Matches = Games, .Revives = 0, .TracePath = {}, .Autopilot = true}, summary);
    ASSERT_EQ(summary["matches"].size(), static_cast<std::size_t>(Games));
    int game = -1;
    int gameStart = 0;
    double gameStartTime = 0.0;
    std::vector<std::map<int, int>> firstTargetFrames(Games);
    std::vector<std::vector<Json>> deaths(Games);
    for (const Json& line : trace) {
        if (line["event"] == "OnMatchWillStart") {
            ++game;
            gameStart = line["frame"];
            gameStartTime = line["time"];
        }
        ASSERT_GE(game, 0);
        if (line["event"] == "target") {
            EXPECT_GE(line["bot"].get<int>(), 4) << "only enemies choose targets";
            ASSERT_FALSE(line["target"].is_null());
            EXPECT_LT(line["target"].get<int>(), 4) << "targets are survivors";
            firstTargetFrames[game].try_emplace(line["bot"].get<int>(), line["frame"].get<int>() - gameStart);
        }
        if (line["event"] == "death") {
            EXPECT_EQ(line["cause"], "touch");
            EXPECT_GE(line["killer"].get<int>(), 4) << "caught by an enemy bot";
            // The summary counts from the game's start; the trace keeps the run's clock.
            Json summaryForm = line;
            summaryForm["time"] = line["time"].get<double>() - gameStartTime;
            deaths[game].push_back(summaryForm);
        }
    }
    int botDeaths = 0;
    for (int i = 0; i < Games; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(firstTargetFrames[i].size(), 4u) << "every enemy bot chose a target";
        for (const auto& [bot, frame] : firstTargetFrames[i]) {
            EXPECT_LE(frame, 190) << "bot " << bot << " chose as soon as it was active";
        }
        // The outcome as the trace tells it: a survivor player who is caught loses at once.
        const Json& match = summary["matches"][i];
        ASSERT_EQ(match["deaths"].size(), deaths[i].size());
        for (std::size_t d = 0; d < deaths[i].size(); ++d) {
            Json expected = deaths[i][d];
            EXPECT_NEAR(match["deaths"][d]["time"].get<double>(), expected["time"].get<double>(), 0.0015);
            expected["time"] = match["deaths"][d]["time"];
            EXPECT_EQ(match["deaths"][d], expected);
        }
        const bool playerCaught = !deaths[i].empty() && deaths[i].back()["local"] == true;
        EXPECT_EQ(match["outcome"], playerCaught ? "Death" : "Win");
        for (const Json& death : deaths[i]) {
            botDeaths += death["local"] == true ? 0 : 1;
        }
    }
    EXPECT_GE(botDeaths, 1) << "enemy bots caught survivor bots";
}

TEST_F(BotChaseTest, ADeadTargetIsReplacedAtOnce)
{
    Json summary;
    // Extra time once if the timer runs out first, so that the hunters catch everyone.
    const std::vector<Json> trace =
        Play({.PlayAsEnemy = true, .Matches = 1, .Revives = 1, .TracePath = {}, .Autopilot = true}, summary);
    // The player hunts too; each survivor's death makes every enemy bot that chased it choose
    // another survivor in the frame of the death, while one is left.
    std::map<int, int> targets;
    int survivorsLeft = 4;
    int replaced = 0;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        const Json& line = trace[i];
        if (line["event"] == "target") {
            targets[line["bot"]] = line["target"];
        }
        if (line["event"] != "death" || line["victim_enemy"] == true) {
            continue;
        }
        --survivorsLeft;
        const int victim = line["victim"];
        const int frame = line["frame"];
        for (const auto& [bot, target] : targets) {
            if (target != victim || survivorsLeft == 0) {
                continue;
            }
            bool found = false;
            for (std::size_t j = i + 1; j < trace.size() && trace[j]["frame"].get<int>() <= frame && !found; ++j) {
                found = trace[j]["event"] == "target" && trace[j]["bot"] == bot;
            }
            EXPECT_TRUE(found) << "bot " << bot << " after the death of " << victim << " in frame " << frame;
            replaced += found ? 1 : 0;
        }
    }
    EXPECT_EQ(survivorsLeft, 0) << "the hunters caught every survivor";
    EXPECT_EQ(summary["matches"][0]["outcome"], "Win");
    EXPECT_GE(replaced, 1);
}

} // namespace
