#pragma once

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

#include <cstdint>
#include <span>

namespace engine {

class Collider;
class PhysicsBody;

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction {
    UseGlobal, // Physics::QueriesHitTriggers decides
    Ignore,
    Collide,
};

// Queries and collision rules of the current physics world (PhysicsWorld::Current). Main thread
// only. Every query first brings pending component changes into the world, so a collider added
// or changed a moment ago is seen; transforms moved by game code since the last step are seen
// after the next step (or after SyncTransforms).
//
// Layers are the scene objects' layers 0-31. A query sees a collider when the bit of the
// collider's own object's layer is set in the query's mask. Casts and rays never report colliders
// they start inside of. A query asked on behalf of a body (ignoredBody, such as a character probing
// from inside its own capsule) passes over that body's colliders and triggers altogether. Both
// rules are applied before Bullet looks at a shape, so what a query will not report costs it
// next to nothing.
class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr std::uint32_t AllLayers = 0xFFFFFFFFu;
    // Every layer except the ignore-raycast layer.
    static constexpr std::uint32_t DefaultQueryLayers = ~(1u << IgnoreRaycastLayer);
    // Rays and casts are cut to this length (m): beyond it float hit distances lose millimetres.
    static constexpr float MaxQueryDistance = 10000.0f;

    // The closest hit of a ray from origin along direction (any length, normalised here) within
    // maxDistance (m). False, with hit untouched, when nothing is hit.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, std::uint32_t layerMask = DefaultQueryLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                        const PhysicsBody* ignoredBody = nullptr);

    // The first collider touched by a sphere of radius (m) swept from origin along direction
    // over maxDistance (m). hit.Distance is how far the centre travelled.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = Mathf::Infinity, std::uint32_t layerMask = DefaultQueryLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                           const PhysicsBody* ignoredBody = nullptr);

    // Writes the colliders that overlap (or touch) the sphere into results, at most
    // results.size() of them, and returns how many were written. Allocates nothing.
    static int OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results,
                             std::uint32_t layerMask = DefaultQueryLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                             const PhysicsBody* ignoredBody = nullptr);
    // The same for the capsule around the segment point0-point1 with the given radius (m).
    static int OverlapCapsule(const Vector3& point0, const Vector3& point1, float radius,
                              std::span<Collider*> results, std::uint32_t layerMask = DefaultQueryLayers,
                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                              const PhysicsBody* ignoredBody = nullptr);

    // The collision matrix: whether objects on two layers collide (and touch each other's
    // triggers). Every pair collides until told otherwise. It applies to every world; for a body
    // the layer of the body's own object counts, for a static or trigger collider its own.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // The layers that `layer` collides with, one bit per layer.
    static std::uint32_t LayerCollisionMask(int layer);
    // Objects on two layers (or on one layer with itself) that collide by the matrix collide only
    // when they are in one hierarchy (under the same root object): the bones of one ragdoll meet
    // each other and the map, but a pile of ragdolls may overlap, and Bullet never makes pairs of
    // the bones of different ones. Off for every pair until told otherwise; it applies to triggers
    // as to solids.
    static void IgnoreLayerCollisionBetweenHierarchies(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollisionBetweenHierarchies(int layer1, int layer2);
    // The layers that `layer` collides with only within its own hierarchy, one bit per layer.
    static std::uint32_t LayerHierarchyOnlyMask(int layer);
    // Bumped whenever either rule changes (worlds re-filter their objects then).
    static std::uint32_t LayerCollisionRevision();

    // The trigger choice of queries asked with QueryTriggerInteraction::UseGlobal (default true).
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // Makes the current world follow transforms moved by game code right away instead of at the
    // next step.
    static void SyncTransforms();

    // Back to the start-up state: every layer pair collides, across hierarchies too, queries hit
    // triggers.
    static void ResetSettings();
};

} // namespace engine
