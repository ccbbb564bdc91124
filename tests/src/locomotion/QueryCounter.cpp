// The linker's --wrap=SYMBOL sends every call of SYMBOL from other object files to
// __wrap_SYMBOL, and __real_SYMBOL to the original. The symbols are the mangled names of the
// engine::Physics queries, so the wrappers are declared with C linkage under those names.
#include "QueryCounter.h"

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"

#include <span>

namespace {
// Shared by the four wrappers below and read through PhysicsQueryCount. It only goes up and is not
// set back between tests, so the cost of one step is the count after it minus the count before it.
// It is a plain integer without a lock, so the count is exact only while the queries run on one
// thread.
std::uint64_t g_Queries = 0;
}

std::uint64_t chase::testing::PhysicsQueryCount() { return g_Queries; }

using engine::Collider;
using engine::PhysicsBody;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;
using engine::Vector3;

extern "C" {

// Declared here without a body; the linker binds it to the engine's own Raycast. C linkage gives
// no check of the types against Physics.h, so the parameters must be kept the same by hand. A
// changed signature also changes the mangled symbol, which then has to change here and in the link
// options.
bool __real__ZN6engine7Physics7RaycastERKNS_7Vector3ES3_RNS_10RaycastHitEfjNS_23QueryTriggerInteractionEPKNS_11PhysicsBodyE(
    const Vector3&, const Vector3&, RaycastHit&, float, std::uint32_t, QueryTriggerInteraction, const PhysicsBody*);
// The origin is the first parameter, with no object pointer before it, which fits a namespace
// function or a static member only.
bool __wrap__ZN6engine7Physics7RaycastERKNS_7Vector3ES3_RNS_10RaycastHitEfjNS_23QueryTriggerInteractionEPKNS_11PhysicsBodyE(
    const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
    QueryTriggerInteraction triggers, const PhysicsBody* ignoredBody)
{
    // Counted before the call is passed on and whatever it returns, so a ray that hits nothing
    // costs one like a ray that hits.
    ++g_Queries;
    return __real__ZN6engine7Physics7RaycastERKNS_7Vector3ES3_RNS_10RaycastHitEfjNS_23QueryTriggerInteractionEPKNS_11PhysicsBodyE(
        origin, direction, hit, maxDistance, layerMask, triggers, ignoredBody);
}

bool __real__ZN6engine7Physics10SphereCastERKNS_7Vector3EfS3_RNS_10RaycastHitEfjNS_23QueryTriggerInteractionEPKNS_11PhysicsBodyE(
    const Vector3&, float, const Vector3&, RaycastHit&, float, std::uint32_t, QueryTriggerInteraction, const PhysicsBody*);
// The radius stands between origin and direction, unlike the raycast, and is passed on in that
// place.
bool __wrap__ZN6engine7Physics10SphereCastERKNS_7Vector3EfS3_RNS_10RaycastHitEfjNS_23QueryTriggerInteractionEPKNS_11PhysicsBodyE(
    const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit, float maxDistance,
    std::uint32_t layerMask, QueryTriggerInteraction triggers, const PhysicsBody* ignoredBody)
{
    ++g_Queries;
    return __real__ZN6engine7Physics10SphereCastERKNS_7Vector3EfS3_RNS_10RaycastHitEfjNS_23QueryTriggerInteractionEPKNS_11PhysicsBodyE(
        origin, radius, direction, hit, maxDistance, layerMask, triggers, ignoredBody);
}

// The long number in the symbol is 2^64 - 1, the extent of a span of dynamic size where size_t has
// 64 bits. The name therefore holds for 64-bit targets, and for a standard library that puts span
// directly in std.
int __real__ZN6engine7Physics13OverlapSphereERKNS_7Vector3EfSt4spanIPNS_8ColliderELm18446744073709551615EEjNS_23QueryTriggerInteractionEPKNS_11PhysicsBodyE(
    const Vector3&, float, std::span<Collider*>, std::uint32_t, QueryTriggerInteraction, const PhysicsBody*);
int __wrap__ZN6engine7Physics13OverlapSphereERKNS_7Vector3EfSt4spanIPNS_8ColliderELm18446744073709551615EEjNS_23QueryTriggerInteractionEPKNS_11PhysicsBodyE(
    const Vector3& center, float radius, std::span<Collider*> results, std::uint32_t layerMask,
    QueryTriggerInteraction triggers, const PhysicsBody* ignoredBody)
{
    // One overlap adds one, however many colliders it finds. The span still refers to the caller's
    // array, so the engine writes the results straight into it.
    ++g_Queries;
    return __real__ZN6engine7Physics13OverlapSphereERKNS_7Vector3EfSt4spanIPNS_8ColliderELm18446744073709551615EEjNS_23QueryTriggerInteractionEPKNS_11PhysicsBodyE(
        center, radius, results, layerMask, triggers, ignoredBody);
}

int __real__ZN6engine7Physics14OverlapCapsuleERKNS_7Vector3ES3_fSt4spanIPNS_8ColliderELm18446744073709551615EEjNS_23QueryTriggerInteractionEPKNS_11PhysicsBodyE(
    const Vector3&, const Vector3&, float, std::span<Collider*>, std::uint32_t, QueryTriggerInteraction, const PhysicsBody*);
int __wrap__ZN6engine7Physics14OverlapCapsuleERKNS_7Vector3ES3_fSt4spanIPNS_8ColliderELm18446744073709551615EEjNS_23QueryTriggerInteractionEPKNS_11PhysicsBodyE(
    const Vector3& point0, const Vector3& point1, float radius, std::span<Collider*> results, std::uint32_t layerMask,
    QueryTriggerInteraction triggers, const PhysicsBody* ignoredBody)
{
    ++g_Queries;
    return __real__ZN6engine7Physics14OverlapCapsuleERKNS_7Vector3ES3_fSt4spanIPNS_8ColliderELm18446744073709551615EEjNS_23QueryTriggerInteractionEPKNS_11PhysicsBodyE(
        point0, point1, radius, results, layerMask, triggers, ignoredBody);
}

} // extern "C"
