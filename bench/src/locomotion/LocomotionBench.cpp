// The character motor's physics step, per character, next to baselines measured in the same run:
// the four physics queries the step issues, made directly from the character and in the open; and
// a world step with the same bodies standing still without motors. Characters walk in circles on a large floor.
#include "app/chase/ChaseTypes.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/math/Pose.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/AllocationScope.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using chase::CharacterLocomotion;
using engine::Vector3;

constexpr float Step = 0.02f;

// A runtime, a physics world with a 200 m floor, and `count` walkers 3 m apart.
struct Scene {
    explicit Scene(int count)
    {
        engine::StartupHooks::RunAll();
        chase::RegisterChaseTypes();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/tests/fixtures/locomotion");
        engine::SceneObject* floor = engine::SceneObject::Create("Floor");
        floor->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        floor->AddComponent<engine::BoxCollider>()->SetSize({200.0f, 1.0f, 200.0f});
        const auto walker = engine::Assets::LoadTemplate("Templates/Walker");
        for (int i = 0; i < count; ++i) {
            const Vector3 at{3.0f * static_cast<float>(i % 8), 0.0f, 3.0f * static_cast<float>(i / 8)};
            engine::SceneObject* object = walker->Instantiate(engine::Pose{at, engine::Quaternion::Identity()});
            Motors.push_back(object->GetComponent<CharacterLocomotion>());
        }
    }
    ~Scene() { engine::Assets::SetRoot(CHASE_SOURCE_DIR "/assets"); }

    // One physics step of every walker, as the locomotion handler runs it, turning 2 degrees a
    // step; then the world's step when asked.
    void StepMotors()
    {
        Yaw += 2.0f;
        for (CharacterLocomotion* motor : Motors) {
            motor->Move(0.0f, 1.0f, Yaw, Step);
            motor->UpdateLocomotion();
        }
    }

    std::unique_ptr<engine::Runtime> Runtime =
        std::make_unique<engine::Runtime>(engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0});
    engine::PhysicsWorld Physics{*Runtime};
    std::vector<CharacterLocomotion*> Motors;
    float Yaw = 0.0f;
};

// The motor's four queries (two grounded sphere casts, the wall ray, the stickiness cast) for one
// standing character, made as the motor makes them: from inside its capsule and among its parts,
// on behalf of its body. Where the query starts, relative to the character, is `origin` (the
// character's feet, or 50 m away from anyone: the baseline).
void FourQueries(benchmark::State& state, bool fromTheCharacter)
{
    Scene scene(1);
    scene.Physics.SimulateStep(Step);
    CharacterLocomotion& motor = *scene.Motors.front();
    const Vector3 feet = fromTheCharacter ? motor.Position() : motor.Position() + Vector3{50.0f, 0.0f, 50.0f};
    const engine::PhysicsBody* body = motor.PhysicsBody();
    const auto usual = engine::QueryTriggerInteraction::UseGlobal;
    const auto ignore = engine::QueryTriggerInteraction::Ignore;
    const std::uint32_t all = engine::Physics::DefaultQueryLayers;
    engine::RaycastHit hit;
    chase::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        const Vector3 centre = feet + Vector3{0.0f, 0.9f, 0.0f};
        const Vector3 knee = feet + Vector3{0.0f, 0.4f, 0.0f};
        using engine::Physics;
        benchmark::DoNotOptimize(Physics::SphereCast(centre, 0.24f, Vector3::Down(), hit, 0.98f, all, usual, body));
        benchmark::DoNotOptimize(Physics::Raycast(knee, Vector3::Forward(), hit, 0.45f, 1u, ignore, body));
        benchmark::DoNotOptimize(Physics::SphereCast(centre, 0.24f, Vector3::Down(), hit, 0.74f, all, usual, body));
        benchmark::DoNotOptimize(Physics::SphereCast(knee, 0.4f, Vector3::Down(), hit, 0.2f, 1u, ignore, body));
    }
}

void BM_FourQueriesFromTheCharacter(benchmark::State& state) { FourQueries(state, true); }

// Baseline: the same casts on the same floor, away from any character.
void BM_FourQueriesInTheOpen(benchmark::State& state) { FourQueries(state, false); }

// The motor's step for one walking character (no world step in the timed loop but every 50th).
void BM_MotorStep(benchmark::State& state)
{
    Scene scene(1);
    for (int i = 0; i < 10; ++i) {
        scene.StepMotors();
        scene.Physics.SimulateStep(Step);
    }
    chase::bench::AllocationScope allocations(state);
    int steps = 0;
    for (auto _ : state) {
        scene.StepMotors();
        if (++steps % 50 == 0) {
            state.PauseTiming();
            scene.Physics.SimulateStep(Step);
            state.ResumeTiming();
        }
    }
}

// Baseline: the world's step with the walkers' bodies standing, no motors.
void BM_WorldStepStanding(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    scene.Physics.SimulateStep(Step);
    chase::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        scene.Physics.SimulateStep(Step);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every walker's motor step, then the world's step: a whole physics step of a match's crowd.
void BM_WorldStepWalking(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    for (int i = 0; i < 10; ++i) {
        scene.StepMotors();
        scene.Physics.SimulateStep(Step);
    }
    chase::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        scene.StepMotors();
        scene.Physics.SimulateStep(Step);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_FourQueriesInTheOpen);
BENCHMARK(BM_FourQueriesFromTheCharacter);
BENCHMARK(BM_MotorStep);
BENCHMARK(BM_WorldStepStanding)->Arg(1)->Arg(8);
BENCHMARK(BM_WorldStepWalking)->Arg(1)->Arg(8);

} // namespace
