#pragma once

// The broadphase's trees laid out for queries (internal to engine/physics).
//
// Bullet's broadphase walk meets every proxy whose bounds a ray (or a swept box, or an overlap
// box) reaches, and the query's filter then throws most of them away: in a crowded match the
// dead's ragdoll bones and the characters' capsules, which a probe for the floor never wants.
// This copy keeps Bullet's two trees flat, in the order Bullet's walk visits them, with the
// layers of the colliders below each node (solid and trigger apart), so that a query steps over
// every subtree it could accept nothing from. The rest is visited in Bullet's own order with
// Bullet's own box tests, so a query finds exactly what it found through Bullet's walk, ties
// between equal hits included.
//
// The copy is made again at the first query after anything it was made from may have changed:
// a proxy made, removed or moved, the broadphase's pass at each step (which reshapes the trees),
// any object's layer, or a flush of the world's pending changes (colliders placed, triggers
// switched).

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::bullet {

// The colliders a query accepts: one bit per layer for solid colliders, one for triggers.
struct QueryLayers {
    std::uint32_t Solid;
    std::uint32_t Trigger;
};

// Bullet's test of a ray against a box (btRayAabb2 of the box's bounds grown by the query's
// box), with the same arithmetic and so the same answer to the bit, but laid out for a walk that
// makes it at every node: what depends only on the ray is worked out once, the near and far side
// of each axis are chosen by the ray's signs instead of by an index into a stack array, and the
// slabs are met in one comparison of the latest entry with the earliest exit instead of one
// branch each. Bullet's answer is the same: each axis's entry comes no later than its exit, so
// "no entry after another axis's exit" is "the latest entry no later than the earliest exit".
// Not for rays with an infinite inverse direction (a direction component below the smallest
// normal float): there a product may be NaN, where Bullet's branches give another answer.
struct RaySlabs {
    RaySlabs(const btVector3& from, const btBroadphaseRayCallback& ray, const btVector3& aabbMin,
             const btVector3& aabbMax);

    // Whether any inverse direction is infinite (then use btRayAabb2 itself).
    bool NeedsBullet() const { return m_Infinite; }

    bool Reaches(const btDbvtAabbMm& volume) const
    {
        btScalar enter = 0.0f;
        btScalar leave = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            const btScalar low = volume.Mins()[axis] - m_GrowMax[axis];
            const btScalar high = volume.Maxs()[axis] - m_GrowMin[axis];
            const btScalar near = ((m_Negative[axis] ? high : low) - m_From[axis]) * m_Inverse[axis];
            const btScalar far = ((m_Negative[axis] ? low : high) - m_From[axis]) * m_Inverse[axis];
            enter = axis == 0 ? near : std::max(enter, near);
            leave = axis == 0 ? far : std::min(leave, far);
        }
        return enter <= leave && enter < m_LambdaMax && leave > 0.0f;
    }

private:
    btVector3 m_From;
    btVector3 m_Inverse;
    btVector3 m_GrowMin;
    btVector3 m_GrowMax;
    bool m_Negative[3];
    btScalar m_LambdaMax;
    bool m_Infinite = false;
};

class QueryTree {
public:
    // Out of date: made again at the next query.
    void Invalidate() { m_Current = false; }

    // Room for the trees of this many proxies, so that remaking the copy allocates nothing.
    void Reserve(std::size_t proxies);

    // What btDbvtBroadphase::rayTest does, over the subtrees that hold a collider `layers`
    // accepts: the callback's process() for each leaf whose bounds, grown by the box
    // aabbMin-aabbMax, the callback's ray reaches.
    void RayTest(const btDbvtBroadphase& broadphase, const btVector3& from, btBroadphaseRayCallback& callback,
                 const btVector3& aabbMin, const btVector3& aabbMax, QueryLayers layers);

    // What btDbvtBroadphase::aabbTest does, over the same subtrees.
    void AabbTest(const btDbvtBroadphase& broadphase, const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback, QueryLayers layers);

    // How many times the copy was made (for tests).
    std::uint64_t Builds() const { return m_Builds; }

private:
    struct Node {
        btDbvtVolume Volume;
        const btBroadphaseProxy* Proxy; // a leaf's; null for an inner node
        std::uint32_t Solid;             // layers of the solid colliders below
        std::uint32_t Trigger;           // and of the triggers
        std::uint32_t End;               // the index just past this node's subtree
    };

    void Refresh(const btDbvtBroadphase& broadphase);
    void Append(const btDbvtNode* root);

    static bool Wanted(const Node& node, QueryLayers layers)
    {
        return ((node.Solid & layers.Solid) | (node.Trigger & layers.Trigger)) != 0;
    }

    // A node still to be copied, and the index its parent got.
    struct Pending {
        const btDbvtNode* Node;
        std::uint32_t Parent;
    };

    std::vector<Node> m_Nodes;            // set 0's tree, then set 1's
    std::vector<std::uint32_t> m_Parents; // each node's parent's index (a root its own)
    std::vector<Pending> m_Stack;         // while copying
    bool m_Current = false;
    std::uint64_t m_LayerRevision = 0;
    std::uint64_t m_Builds = 0;
};

} // namespace engine::bullet
