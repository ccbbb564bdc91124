// The contact of a capsule and a box in closed form (engine/physics/CapsuleBox.cpp), against what
// Bullet's convex pair runs for the same pair: GJK, and EPA when the cores overlap. The poses are
// limbs near a trunk and on a floor, from 10 cm into them to 5 cm apart: the pairs that pass the
// gap bound and reach the narrow phase in a match.
#include "engine/physics/CapsuleBox.h"
#include "support/AllocationScope.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct Pose {
    const btBoxShape* Box;
    btTransform CapsulePose;
    btTransform BoxPose;
};

struct Poses {
    btCapsuleShape Limb{0.06f, 0.3f};
    btBoxShape Trunk{btVector3(0.15f, 0.12f, 0.1f)};
    btBoxShape Floor{btVector3(20.0f, 0.5f, 20.0f)};
    std::vector<Pose> All;

    Poses()
    {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> place(-0.4f, 0.4f);
        std::uniform_real_distribution<float> turn(-3.14159f, 3.14159f);
        while (All.size() < 256) {
            const bool floor = All.size() % 2 == 1;
            btQuaternion rotation;
            rotation.setEulerZYX(turn(random), turn(random), turn(random));
            const btTransform capsulePose(rotation, btVector3(place(random), place(random), place(random)));
            const btTransform boxPose(btQuaternion::getIdentity(), floor ? btVector3(0.0f, -0.6f, 0.0f) : btVector3(0.0f, 0.0f, 0.0f));
            const btBoxShape& box = floor ? Floor : Trunk;
            const btScalar distance = engine::bullet::ClosestCapsuleBox(Limb, capsulePose, box, boxPose).Distance;
            if (distance > -0.1f && distance < 0.05f) {
                All.push_back({&box, capsulePose, boxPose});
            }
        }
    }
};

const Poses& ThePoses()
{
    static const Poses poses;
    return poses;
}

// Reports the deepest point Bullet's detector finds.
struct Deepest final : btDiscreteCollisionDetectorInterface::Result {
    void setShapeIdentifiersA(int /*partId*/, int /*index*/) override {}
    void setShapeIdentifiersB(int /*partId*/, int /*index*/) override {}
    void addContactPoint(const btVector3& /*normal*/, const btVector3& /*point*/, btScalar depth) override
    {
        Distance = depth;
    }
    btScalar Distance = BT_LARGE_FLOAT;
};

void BM_CapsuleBoxGjkEpa(benchmark::State& state)
{
    const Poses& poses = ThePoses();
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    chase::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        for (const Pose& pose : poses.All) {
            Deepest deepest;
            btGjkPairDetector detector(&poses.Limb, pose.Box, &simplex, &penetration);
            btGjkPairDetector::ClosestPointInput input;
            input.m_transformA = pose.CapsulePose;
            input.m_transformB = pose.BoxPose;
            detector.getClosestPoints(input, deepest, nullptr);
            benchmark::DoNotOptimize(deepest.Distance);
        }
    }
    state.counters["pairs"] = static_cast<double>(poses.All.size());
}

void BM_CapsuleBoxClosedForm(benchmark::State& state)
{
    const Poses& poses = ThePoses();
    chase::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        for (const Pose& pose : poses.All) {
            const engine::bullet::CapsuleBoxContact contact =
                engine::bullet::ClosestCapsuleBox(poses.Limb, pose.CapsulePose, *pose.Box, pose.BoxPose);
            benchmark::DoNotOptimize(contact.Distance);
        }
    }
    state.counters["pairs"] = static_cast<double>(poses.All.size());
}

BENCHMARK(BM_CapsuleBoxGjkEpa)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CapsuleBoxClosedForm)->Unit(benchmark::kMicrosecond);

} // namespace
