// One frame of a humanoid skin's locomotion cycle (its parameters read, the cycle advanced, every
// bone posed) while it walks and steers, next to the baseline of giving the same seventeen bones a
// new local pose without any of the cycle's work, measured in the same run.
#include "engine/animation/AnimationController.h"
#include "engine/animation/HumanoidSkinBuilder.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "support/AllocationScope.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using engine::AnimationController;
using engine::HumanBone;
using engine::Quaternion;
using engine::Vector3;

constexpr float Frame = 1.0f / 60.0f;

// A runtime with one skin; the controller is switched off so that only the benchmark poses it.
struct Skin {
    Skin()
        : Object(engine::HumanoidSkinBuilder::Build(engine::HumanoidSkinSettings{}, "Skin")),
          Controller(*Object->GetComponent<AnimationController>())
    {
        Controller.SetEnabled(false);
        Controller.SetBool("IsMoving", true);
    }

    // A bot's smoothed input: a walk that slowly turns and now and then speeds up to a run.
    void Steer(int frame)
    {
        const float angle = 0.01f * static_cast<float>(frame);
        const float amount = frame % 600 < 400 ? 1.0f : 2.0f;
        Controller.SetFloat("Horizontal", amount * std::sin(angle));
        Controller.SetFloat("Forward", amount * std::cos(angle));
    }

    engine::Runtime Runtime{engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0}};
    engine::SceneObject* Object;
    AnimationController& Controller;
};

void BM_LocomotionCycleFrame(benchmark::State& state)
{
    Skin skin;
    int frame = 0;
    chase::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        skin.Steer(frame++);
        skin.Controller.Locomotion().Evaluate(skin.Controller, Frame);
    }
}

void BM_PoseBonesDirectly(benchmark::State& state)
{
    Skin skin;
    engine::Transform* bones[engine::HumanBoneCount] = {};
    for (int i = 0; i < engine::HumanBoneCount; ++i) {
        bones[i] = skin.Controller.GetBoneTransform(static_cast<HumanBone>(i));
    }
    int frame = 0;
    chase::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        const float angle = 0.01f * static_cast<float>(frame++);
        const Quaternion turn{0.0f, std::sin(angle), 0.0f, std::cos(angle)};
        for (engine::Transform* bone : bones) {
            if (bone != nullptr) {
                bone->SetLocalPosition(bone->LocalPosition());
                bone->SetLocalRotation(turn);
            }
        }
    }
}

BENCHMARK(BM_LocomotionCycleFrame)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PoseBonesDirectly)->Unit(benchmark::kNanosecond);

} // namespace
