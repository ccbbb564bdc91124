// The touch kill in the real game: the game scene, the real character templates and skins, a
// real physics world and the headless director. An enemy bot is pushed into the survivor player.
#include "app/chase/HeadlessDirector.h"
#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"
#include "src/characters/ReviveGraceGlow.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "app/chase/ChaseTypes.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using chase::BaseCharacter;
using engine::Vector3;

// Drives its body towards a target every physics step, after the character's own step hooks.
class Pusher : public engine::Component {
public:
    engine::SceneObject* Target = nullptr;
    float Speed = 3.0f; // m/s

protected:
    void OnStep() override
    {
        auto* body = GetComponent<engine::PhysicsBody>();
        Vector3 toTarget = Target->GetTransform().Position() - body->Position();
        toTarget.y = 0.0f;
        body->MovePosition(body->Position() + toTarget.Normalized() * (Speed * engine::Time::FixedDeltaTime()));
    }
};

// What the probe and the listeners saw; kept by the test, since the director ends the game (and
// destroys the characters) in the frame of the death.
struct Record {
    int Steps = 0;
    int FirstContactStep = -1;
    int DeathStep = -1;
    int Deaths = 0;
    // Deaths of one character only, when Watched is set.
    const chase::Health* Watched = nullptr;
    int WatchedDeaths = 0;
    const chase::Health* Victim = nullptr;
    chase::DeathCause Cause = chase::DeathCause::Other;
    const BaseCharacter* Killer = nullptr;
    Vector3 DeathPosition;
    Vector3 KillerPosition;
    Vector3 Force;
};

// Counts physics steps and notes the step of the first contact with one collider.
class ContactProbe : public engine::Component {
public:
    const engine::SceneObject* Watched = nullptr;
    Record* Out = nullptr;

protected:
    void OnStep() override { ++Out->Steps; }
    void OnContactBegin(engine::Collider& other) override
    {
        if (Out->FirstContactStep < 0 && &other.GetSceneObject() == Watched) {
            Out->FirstContactStep = Out->Steps;
        }
    }
};

class TouchKillTest : public ::testing::Test {
public:
    chase::Health::DeathListener::Listener DiedListener()
    {
        return chase::Health::DeathListener::Listener::Bind<&TouchKillTest::OnDied>(this);
    }
    void OnDied(chase::Health& victim, Vector3 position, chase::DeathCause cause, BaseCharacter* killer)
    {
        ++m_Record.Deaths;
        if (&victim != m_Record.Watched && m_Record.Watched != nullptr) {
            return;
        }
        ++m_Record.WatchedDeaths;
        m_Record.Victim = &victim;
        m_Record.DeathPosition = position;
        m_Record.Cause = cause;
        m_Record.Killer = killer;
        m_Record.KillerPosition = killer != nullptr ? killer->GetTransform().Position() : Vector3::Zero();
        m_Record.DeathStep = m_Record.Steps;
    }
    void OnDeathEvent(Vector3 /*position*/, Vector3 force) { m_Record.Force = force; }

protected:
    TouchKillTest()
    {
        engine::StartupHooks::RunAll();
        chase::RegisterChaseTypes();
        engine::Random::Seed(21);
        chase::Health::Died().AddListener(DiedListener());
    }
    ~TouchKillTest() override
    {
        chase::Health::Died().RemoveListener(DiedListener());
    }

    engine::Runtime m_Runtime{engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0}};
    engine::PhysicsWorld m_Physics{m_Runtime};
    engine::SceneManager m_Scenes{m_Runtime};
    Record m_Record;
};

TEST_F(TouchKillTest, AnEnemyPushedIntoTheSurvivorPlayerKillsItInTheStepOfTheContact)
{
    const std::string tracePath = ::testing::TempDir() + "touch-kill-trace.jsonl";
    ASSERT_TRUE(engine::SceneManager::LoadScene(1));
    engine::SceneObject* object = engine::SceneObject::Create("Director");
    object->SetSurvivesSceneLoads(true);
    auto* director = object->AddComponent<chase::HeadlessDirector>();
    director->Configure({.PlayAsEnemy = false, .Matches = 1, .Revives = 0, .TracePath = tracePath});

    // Survivors 0-3 (the player first), enemy bots 4-7, held back for 3 s.
    chase::GameMatch* match = nullptr;
    for (int frame = 0; frame < 60 * 4; ++frame) {
        m_Runtime.RunFrame();
        match = chase::GameManager::Instance()->CurrentMatch();
        if (match != nullptr && match->IsActive() && match->Characters()[4]->GetSceneObject().ActiveSelf()) {
            break;
        }
    }
    ASSERT_NE(match, nullptr);
    BaseCharacter& player = *match->Characters()[0].Get();
    BaseCharacter& enemy = *match->Characters()[4].Get();
    ASSERT_TRUE(enemy.IsEnemy);
    ASSERT_TRUE(enemy.GetSceneObject().ActiveSelf());

    const chase::Health* playerHealth = player.Health;
    const BaseCharacter* enemyCharacter = &enemy;
    player.Health->OnDeathEvent().AddListener(
        engine::Callback<void(Vector3, Vector3)>::Bind<&TouchKillTest::OnDeathEvent>(this));
    auto* probe = player.GetSceneObject().AddComponent<ContactProbe>();
    probe->Watched = &enemy.GetSceneObject();
    probe->Out = &m_Record;
    // Start 2 m away so that the push, not the placement, makes the contact.
    enemy.GetComponent<engine::PhysicsBody>()->SetPosition(player.GetTransform().Position() + Vector3(-2, 0, 0));
    enemy.GetSceneObject().AddComponent<Pusher>()->Target = &player.GetSceneObject();

    // The player and its listeners go with the game, which the director ends in the frame of
    // the death; nothing of the player is read after this loop.
    for (int frame = 0; frame < 120 && m_Record.Deaths == 0; ++frame) {
        m_Runtime.RunFrame();
    }
    ASSERT_EQ(m_Record.Deaths, 1);
    EXPECT_EQ(m_Record.Victim, playerHealth);
    EXPECT_EQ(m_Record.Cause, chase::DeathCause::Touch);
    EXPECT_EQ(m_Record.Killer, enemyCharacter);
    EXPECT_GT(m_Record.FirstContactStep, 0);
    EXPECT_EQ(m_Record.DeathStep, m_Record.FirstContactStep) << "the survivor dies in the step of the first contact";
    EXPECT_EQ(m_Record.DeathPosition, m_Record.KillerPosition) << "at the enemy's position";
    EXPECT_FLOAT_EQ(m_Record.Force.y, 100.0f);
    EXPECT_NEAR(m_Record.Force.Magnitude(), 141.42f, 0.01f) << "100 x |up + a level forward|";

    for (int frame = 0; frame < 600 && !director->Finished(); ++frame) {
        m_Runtime.RunFrame();
    }
    ASSERT_TRUE(director->Finished());
    const nlohmann::json summary = director->Summary()["matches"][0];
    EXPECT_EQ(summary["outcome"], "Death");
    ASSERT_EQ(summary["deaths"].size(), 1u);
    const nlohmann::json& death = summary["deaths"][0];
    EXPECT_EQ(death["event"], "death");
    EXPECT_EQ(death["victim"], 0);
    EXPECT_EQ(death["victim_enemy"], false);
    EXPECT_EQ(death["local"], true);
    EXPECT_EQ(death["cause"], "touch");
    EXPECT_EQ(death["killer"], 4);
    EXPECT_NEAR(death["position"][0].get<double>(), m_Record.DeathPosition.x, 1e-4);
    EXPECT_NEAR(death["position"][2].get<double>(), m_Record.DeathPosition.z, 1e-4);

    engine::SceneObject::DestroyImmediate(object); // closes the trace
    std::ifstream trace(tracePath);
    std::string line;
    std::vector<std::string> events;
    double gameStart = 0.0;
    while (std::getline(trace, line)) {
        nlohmann::json record = nlohmann::json::parse(line);
        events.push_back(record["event"]);
        if (record["event"] == "OnMatchWillStart") {
            gameStart = record["time"].get<double>();
        }
        if (record["event"] == "death") {
            // The trace keeps the run's clock; the summary counts from the game's start.
            EXPECT_NEAR(record["time"].get<double>() - gameStart, death["time"].get<double>(), 0.0015);
            record["time"] = death["time"];
            EXPECT_EQ(record, death) << "the trace line and the summary hold the same record";
        }
    }
    const auto deathLine = std::find(events.begin(), events.end(), "death");
    ASSERT_NE(deathLine, events.end());
    ASSERT_LE(deathLine + 3, events.end());
    EXPECT_EQ(*(deathLine + 1), "OnMatchPaused") << "the death is reported before the game it ends";
    EXPECT_EQ(*(deathLine + 2), "OnGameFinished");
    std::filesystem::remove(tracePath);
}

// A revive buys the player its grace: the enemy that caught it keeps pushing into it, and for the
// grace's two seconds the touch kills nobody while the character glows; when the grace runs out the
// enemy still touching it catches it again at once.
TEST_F(TouchKillTest, ARevivedPlayerIsNotCaughtDuringItsGraceAndGlowsMeanwhile)
{
    ASSERT_TRUE(engine::SceneManager::LoadScene(1));
    engine::SceneObject* object = engine::SceneObject::Create("Director");
    object->SetSurvivesSceneLoads(true);
    auto* director = object->AddComponent<chase::HeadlessDirector>();
    director->Configure({.PlayAsEnemy = false, .Matches = 1, .Revives = 1, .TracePath = {}});

    chase::GameMatch* match = nullptr;
    for (int frame = 0; frame < 60 * 4; ++frame) {
        m_Runtime.RunFrame();
        match = chase::GameManager::Instance()->CurrentMatch();
        if (match != nullptr && match->IsActive() && match->Characters()[4]->GetSceneObject().ActiveSelf()) {
            break;
        }
    }
    ASSERT_NE(match, nullptr);
    BaseCharacter& player = *match->Characters()[0].Get();
    BaseCharacter& enemy = *match->Characters()[4].Get();
    chase::Health& health = *player.Health;
    m_Record.Watched = &health;
    const auto* glow = player.GetComponent<chase::ReviveGraceGlow>();
    ASSERT_NE(glow, nullptr);
    ASSERT_FLOAT_EQ(health.ReviveGrace(), 2.0f) << "the character template's grace";
    enemy.GetComponent<engine::PhysicsBody>()->SetPosition(player.GetTransform().Position() + Vector3(-2, 0, 0));
    enemy.GetSceneObject().AddComponent<Pusher>()->Target = &player.GetSceneObject();

    // Caught, then revived by the death window's button.
    for (int frame = 0; frame < 600 && (m_Record.WatchedDeaths == 0 || !health.IsAlive()); ++frame) {
        m_Runtime.RunFrame();
    }
    ASSERT_EQ(m_Record.WatchedDeaths, 1);
    ASSERT_TRUE(health.IsAlive());
    ASSERT_TRUE(match->IsActive());
    const double revivedAt = engine::Time::GameTimeExact();
    EXPECT_TRUE(health.IsProtected());

    // The skin's meshes pulse during the grace and get their own colours back after it.
    std::vector<engine::MeshRenderer*> meshes;
    player.GetSceneObject().GetComponentsInChildren(meshes, true);
    ASSERT_FALSE(meshes.empty());
    bool glowed = false;
    bool changedColour = false;
    double caughtAt = -1.0;
    std::vector<engine::Color> colours;
    for (int frame = 0; frame < 60 * 3 && m_Record.WatchedDeaths == 1; ++frame) {
        m_Runtime.RunFrame();
        if (m_Record.WatchedDeaths > 1) {
            caughtAt = engine::Time::GameTimeExact();
            break;
        }
        glowed = glowed || glow->IsGlowing();
        if (frame == 0) {
            for (const engine::MeshRenderer* mesh : meshes) {
                colours.push_back(mesh->GetColor());
            }
        } else if (frame < 60) {
            for (std::size_t i = 0; i < meshes.size(); ++i) {
                changedColour = changedColour || !(meshes[i]->GetColor() == colours[i]);
            }
        }
        EXPECT_TRUE(health.IsAlive()) << "caught during the grace, " << engine::Time::GameTimeExact() - revivedAt
                                      << " s after the revive";
    }
    EXPECT_TRUE(glowed);
    EXPECT_TRUE(changedColour) << "the glow shows on the skin";
    ASSERT_EQ(m_Record.WatchedDeaths, 2) << "the enemy still touching it catches it when the grace ends";
    EXPECT_NEAR(caughtAt - revivedAt, 2.0, 0.1);
    EXPECT_EQ(m_Record.Cause, chase::DeathCause::Touch);
    EXPECT_EQ(m_Record.Killer, &enemy);
    engine::SceneObject::DestroyImmediate(object);
}

} // namespace
