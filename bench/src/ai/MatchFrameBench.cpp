// One frame of a running match on the arena with 8, 64 and 256 bots (half of them hunters, the
// player a hunter too, so that the game goes on while survivors fall), next to the baseline of an
// engine frame with the same systems and an empty scene, measured in the same run.
//
// The figure is the mean over the same stretch of play at every size: the ten seconds of game time
// after the last hunter is let loose. A match is no steady state (survivors fall, their bodies
// fly and come to rest), so a run of as many frames as the timer asks for would measure another
// part of the match at each size and on each machine; a fixed stretch measures the same part.
#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"
#include "src/game/GameComponents.h"
#include "app/chase/ChaseTypes.h"
#include "src/game/MapManager.h"
#include "src/network/NetworkManager.h"
#include "src/network/NetworkMatch.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/StartupHooks.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/AllocationScope.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The systems of a headless run of the game.
struct HeadlessGame {
    HeadlessGame()
    {
        engine::Log::SetPrintEnabled(false);
        engine::StartupHooks::RunAll();
        chase::RegisterChaseTypes();
        engine::Random::Seed(1);
    }

    engine::Runtime Runtime{engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0}};
    engine::PhysicsWorld Physics{Runtime};
    engine::NavMeshSystem Navigation{Runtime};
    engine::SceneManager Scenes{Runtime};
};

// The characters of the match as they spawn, to count the fallen.
struct Roster {
    void Add(int /*index*/, const chase::NetworkActor& /*actor*/, chase::BaseCharacter* character)
    {
        Characters.emplace_back(character);
    }
    int Dead() const
    {
        int dead = 0;
        for (const engine::WeakHandle<chase::BaseCharacter>& handle : Characters) {
            const chase::BaseCharacter* character = handle.Get();
            dead += character != nullptr && character->Health != nullptr && !character->Health->IsAlive() ? 1 : 0;
        }
        return dead;
    }
    std::vector<engine::WeakHandle<chase::BaseCharacter>> Characters;
};

void BM_EmptyFrame(benchmark::State& state)
{
    HeadlessGame game;
    game.Runtime.RunFrame();
    for (auto _ : state) {
        game.Runtime.RunFrame();
    }
}

void BM_MatchFrame(benchmark::State& state)
{
    const int bots = static_cast<int>(state.range(0));
    HeadlessGame game;
    if (!engine::SceneManager::LoadScene(1)) {
        state.SkipWithError("the game scene did not load");
        return;
    }
    chase::MapManager::Instance()->StartMap(chase::GameComponents::Instance()->DebugMap());
    auto actors = std::make_shared<chase::NetworkMatch::ActorList>();
    actors->emplace_back(0, false, true);
    for (int i = 0; i < bots; ++i) {
        actors->emplace_back(i, true, i % 2 == 0);
    }
    Roster roster;
    chase::NetworkManager* network = chase::NetworkManager::Instance();
    network->CharacterSpawned.AddListener(
        engine::Callback<void(int, const chase::NetworkActor&, chase::BaseCharacter*)>::Bind<&Roster::Add>(&roster));
    network->StartNetworkMatch(chase::NetworkMatch(0, actors));
    // Every character spawned (one a frame) and the hunters let loose (3 s after their spawn).
    game.Runtime.RunFrames(bots + 200);

    const int deadBefore = roster.Dead();
    const btCollisionDispatcher& dispatcher = game.Physics.Objects().Dispatcher;
    const btAlignedObjectArray<btRigidBody*>& bodies = game.Physics.Objects().World.getNonStaticRigidBodies();
    double manifolds = 0.0;
    double awake = 0.0;
    {
        // Only the frames: setting the counters below allocates.
        chase::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            game.Runtime.RunFrame();
            manifolds += dispatcher.getNumManifolds();
            for (int i = 0; i < bodies.size(); ++i) {
                awake += bodies[i]->isActive() ? 1.0 : 0.0;
            }
        }
    }
    state.counters["characters"] = bots + 1;
    // The sizes do not measure the same play: the arena stays the same, so the more bots, the
    // sooner and the more often survivors fall, and each fallen body is simulated until it comes
    // to rest. Those down when the stretch begins, and those who fell during it:
    state.counters["down"] = deadBefore;
    state.counters["deaths"] = roster.Dead() - deadBefore;
    // What the physics step works on, in the mean frame: contact manifolds (pairs of objects
    // whose bounds meet) and awake bodies (the living characters' capsules, and the dead's bones
    // until they come to rest).
    state.counters["manifolds"] = benchmark::Counter(manifolds, benchmark::Counter::kAvgIterations);
    state.counters["awake"] = benchmark::Counter(awake, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
constexpr int MeasuredFrames = 600; // 10 s at 60 frames a second

BENCHMARK(BM_MatchFrame)->Arg(8)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(MeasuredFrames);

} // namespace
