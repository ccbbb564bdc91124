// A running match allocates nothing: after its first second (spawns, the first query of every
// kind, the pools warming up) a whole headless match, as either side, with kills, a ragdoll for
// each, finish windows and revives, runs to its end without one heap allocation. The counter sees
// operator new and the C allocator alike, so growth inside Bullet, Detour or the standard library
// counts too.
#include "app/chase/ChaseTypes.h"
#include "app/chase/HeadlessDirector.h"
#include "src/core/EventHandler.h"
#include "src/game/Events.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Callback.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using chase::EventHandler;
using chase::Events;
using chase::HeadlessDirector;
using chase::testing::AllocationCount;

// Counts the allocations between one second after the match started and its end.
class MatchWatch {
public:
    MatchWatch()
    {
        EventHandler::Subscribe(Events::OnMatchStarted, engine::Callback<void()>::Bind<&MatchWatch::OnStarted>(this));
        EventHandler::Subscribe(Events::OnMatchEnded, engine::Callback<void()>::Bind<&MatchWatch::OnEnded>(this));
        EventHandler::Subscribe(Events::OnGameFinished,
                                engine::Callback<void(chase::GameFinish)>::Bind<&MatchWatch::OnFinished>(this));
    }
    ~MatchWatch()
    {
        EventHandler::Unsubscribe(Events::OnMatchStarted, engine::Callback<void()>::Bind<&MatchWatch::OnStarted>(this));
        EventHandler::Unsubscribe(Events::OnMatchEnded, engine::Callback<void()>::Bind<&MatchWatch::OnEnded>(this));
        EventHandler::Unsubscribe(Events::OnGameFinished,
                                  engine::Callback<void(chase::GameFinish)>::Bind<&MatchWatch::OnFinished>(this));
    }

    // Called once a frame, after it.
    void AfterFrame()
    {
        if (m_FramesSinceStart >= 0 && ++m_FramesSinceStart == WarmUpFrames) {
            m_Start = AllocationCount();
        }
    }

    bool Counting() const { return m_FramesSinceStart >= WarmUpFrames && !m_Ended; }
    bool Ended() const { return m_Ended; }
    int Finishes() const { return m_Finishes; }
    std::uint64_t Allocations() const { return m_End - m_Start; }
    int CountedFrames() const { return m_FramesSinceStart - WarmUpFrames; }

private:
    static constexpr int WarmUpFrames = 60; // one second

    void OnStarted() { m_FramesSinceStart = 0; }
    void OnEnded()
    {
        if (Counting()) {
            m_End = AllocationCount();
        }
        m_Ended = true;
    }
    void OnFinished(chase::GameFinish) { ++m_Finishes; }

    int m_FramesSinceStart = -1;
    std::uint64_t m_Start = 0;
    std::uint64_t m_End = 0;
    bool m_Ended = false;
    int m_Finishes = 0;
};

class MatchAllocationTest : public ::testing::Test {
protected:
    MatchAllocationTest()
    {
        engine::Log::SetPrintEnabled(false);
        engine::StartupHooks::RunAll();
        chase::RegisterChaseTypes();
        m_Runtime.AddSystem(m_Input);
    }

    engine::Runtime m_Runtime{engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0}};
    engine::InputSystem m_Input;
    engine::PhysicsWorld m_Physics{m_Runtime};
    engine::NavMeshSystem m_Navigation{m_Runtime};
    engine::SceneManager m_Scenes{m_Runtime};
};

TEST_F(MatchAllocationTest, AWholeMatchAllocatesNothingAfterItsFirstSecond)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer owns the C allocator, so the counter sees operator new alone, and Bullet's
    // free lists and the routines' frame lists give way to it: the count would mean nothing.
    GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#endif
    struct Case {
        bool PlayAsEnemy;
        bool Autopilot;
        int Revives;
        unsigned Seed;
    };
    // A survivor who stands still is caught and revived twice; a hunter on autopilot catches.
    for (const Case& c : {Case{false, false, 2, 3}, Case{true, true, 0, 5}}) {
        SCOPED_TRACE(c.PlayAsEnemy ? "enemy" : "survivor");
        engine::Random::Seed(c.Seed);
        ASSERT_TRUE(engine::SceneManager::LoadScene(1));
        engine::SceneObject* object = engine::SceneObject::Create("Director");
        object->SetSurvivesSceneLoads(true);
        auto* director = object->AddComponent<HeadlessDirector>();
        ASSERT_TRUE(director->Configure(
            {.PlayAsEnemy = c.PlayAsEnemy, .Matches = 1, .Revives = c.Revives, .TracePath = {}, .Autopilot = c.Autopilot}));
        MatchWatch watch;
        for (int frame = 0; frame < 60 * 60 * 10 && !watch.Ended(); ++frame) {
            m_Runtime.RunFrame();
            watch.AfterFrame();
        }
        ASSERT_TRUE(watch.Ended());
        EXPECT_GE(watch.CountedFrames(), 300) << "the match is long enough to say something";
        EXPECT_GE(watch.Finishes(), 1 + c.Revives);
        const nlohmann::json summary = director->Summary();
        EXPECT_FALSE(summary["matches"][0]["deaths"].empty()) << "somebody was caught";
        EXPECT_EQ(watch.Allocations(), 0u) << "over " << watch.CountedFrames() << " frames";
        engine::SceneObject::DestroyImmediate(object);
    }
}

} // namespace
