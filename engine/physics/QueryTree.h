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
// Each tree's copy is made again at the first query after anything it was made from may have
// changed: a proxy made, removed or moved in it, the broadphase's pass at each step (which
// reshapes the dynamic set's tree, and the fixed set's when proxies settle into it or it is
// rebalanced), any object's layer, or a flush of the world's pending changes (colliders placed,
// triggers switched: both trees).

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

    // The ray's signs, bit n set when it runs towards -n (x, y, z).
    unsigned Signs() const { return m_Signs; }

    bool Reaches(const btDbvtAabbMm& volume) const
    {
        switch (m_Signs) {
        case 0: return ReachesWith<0>(volume);
        case 1: return ReachesWith<1>(volume);
        case 2: return ReachesWith<2>(volume);
        case 3: return ReachesWith<3>(volume);
        case 4: return ReachesWith<4>(volume);
        case 5: return ReachesWith<5>(volume);
        case 6: return ReachesWith<6>(volume);
        default: return ReachesWith<7>(volume);
        }
    }

    // Reaches() for a ray with these signs (`Signs()`), the choice of sides made when compiled.
    template <unsigned RaySigns>
    bool ReachesWith(const btDbvtAabbMm& volume) const
    {
        btScalar near[3];
        btScalar far[3];
        Slab<(RaySigns & 1u) != 0>(volume, 0, near[0], far[0]);
        Slab<(RaySigns & 2u) != 0>(volume, 1, near[1], far[1]);
        Slab<(RaySigns & 4u) != 0>(volume, 2, near[2], far[2]);
        const btScalar enter = std::max(std::max(near[0], near[1]), near[2]);
        const btScalar leave = std::min(std::min(far[0], far[1]), far[2]);
        return enter <= leave && enter < m_LambdaMax && leave > 0.0f;
    }

private:
    // Where the ray enters and leaves the slab of one axis, as btRayAabb2 works it out.
    template <bool Negative>
    void Slab(const btDbvtAabbMm& volume, int axis, btScalar& near, btScalar& far) const
    {
        const btScalar low = volume.Mins()[axis] - m_GrowMax[axis];
        const btScalar high = volume.Maxs()[axis] - m_GrowMin[axis];
        near = ((Negative ? high : low) - m_From[axis]) * m_Inverse[axis];
        far = ((Negative ? low : high) - m_From[axis]) * m_Inverse[axis];
    }

    btScalar m_From[3];
    btScalar m_Inverse[3];
    btScalar m_GrowMin[3];
    btScalar m_GrowMax[3];
    btScalar m_LambdaMax;
    unsigned m_Signs = 0;
    bool m_Infinite = false;
};

class QueryTree {
public:
    // Both trees out of date (the colliders behind the proxies may have changed): made again at
    // the next query.
    void Invalidate() { m_Current[0] = m_Current[1] = false; }
    // One of the broadphase's trees out of date: 0 the dynamic set's, 1 the fixed set's.
    void Invalidate(int set) { m_Current[set] = false; }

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

    // How many times the copy was brought up to date, and how many times each tree was copied
    // (for tests).
    std::uint64_t Builds() const { return m_Builds; }
    std::uint64_t TreeCopies(int set) const { return m_TreeCopies[set]; }

private:
    struct Node {
        btDbvtVolume Volume;
        const btBroadphaseProxy* Proxy; // a leaf's; null for an inner node
        std::uint32_t Solid;             // layers of the solid colliders below
        std::uint32_t Trigger;           // and of the triggers
        std::uint32_t End;               // the index just past this node's subtree
    };

    void Refresh(const btDbvtBroadphase& broadphase);
    // The walk of both trees, with the ray's test of a node.
    template <class Reaches>
    void Walk(btBroadphaseRayCallback& callback, QueryLayers layers, const Reaches& reaches) const;
    void Copy(const btDbvtNode* root, std::vector<Node>& nodes);

    static bool Wanted(const Node& node, QueryLayers layers)
    {
        return ((node.Solid & layers.Solid) | (node.Trigger & layers.Trigger)) != 0;
    }

    // A node still to be copied, and the index its parent got.
    struct Pending {
        const btDbvtNode* Node;
        std::uint32_t Parent;
    };

    // The dynamic set's tree, then the fixed set's, as Bullet's walks take them. They are kept
    // apart because the fixed set's (the map, and whatever has settled) mostly stays as it is
    // while the dynamic set's changes at every step.
    std::vector<Node> m_Trees[2];
    std::vector<std::uint32_t> m_Parents; // while copying: each node's parent's index (the root its own)
    std::vector<Pending> m_Stack;         // while copying
    bool m_Current[2] = {false, false};
    std::uint64_t m_LayerRevision = 0;
    std::uint64_t m_Builds = 0;
    std::uint64_t m_TreeCopies[2] = {0, 0};
};

} // namespace engine::bullet
