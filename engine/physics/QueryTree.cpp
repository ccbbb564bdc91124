/*
 * Keeps flat copies of Bullet's two broadphase trees and runs ray and box queries over them. A
 * query first goes through Refresh, which recopies whichever tree has been marked out of date,
 * then scans each array from front to back. Copy stores with each node the union of the collider
 * layers below it and the index just past its subtree, so a rejected node is left behind by one
 * jump. The copies hold pointers to Bullet's proxies, so a tree must be invalidated before a query
 * could meet a proxy that has gone.
 */
#include "engine/physics/QueryTree.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"

#include <LinearMath/btAabbUtil2.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace engine::bullet {

namespace {

// The layers of the colliders a broadphase proxy stands for, as the queries' filter sees them:
// a standalone collider or a body's lone shape, or each child of a body's compound.
void AddLayers(const btBroadphaseProxy& proxy, std::uint32_t& solid, std::uint32_t& trigger)
{
    const auto* object = static_cast<const btCollisionObject*>(proxy.m_clientObject);
    auto add = [&](const Collider* collider) {
        if (collider == nullptr) {
            return;
        }
        // Layer 5 sets bit 5, the value 32. The shift is defined only for layers 0 to 31.
        const std::uint32_t bit = 1u << collider->GetSceneObject().Layer();
        (collider->IsTrigger() ? trigger : solid) |= bit;
    };
    const btCollisionShape* shape = object->getCollisionShape();
    // Each child of a compound may be on its own layer, so the one proxy gathers the bits of them
    // all. It is then only a candidate: some of its colliders may still be unwanted.
    if (object->getUserIndex() == BodyObjectKind && shape != nullptr && shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            add(ColliderOf(object, i));
        }
        return;
    }
    add(ColliderOf(object, -1));
}

} // namespace

RaySlabs::RaySlabs(const btVector3& from, const btBroadphaseRayCallback& ray, const btVector3& aabbMin,
                   const btVector3& aabbMax)
    : m_LambdaMax(ray.m_lambda_max)
{
    for (int axis = 0; axis < 3; ++axis) {
        m_From[axis] = from[axis];
        m_Inverse[axis] = ray.m_rayDirectionInverse[axis];
        m_GrowMin[axis] = aabbMin[axis];
        m_GrowMax[axis] = aabbMax[axis];
        // Signs of 1, 0, 1 for x, y, z give 1 + 4 = 5, the value that picks the ReachesWith
        // instance.
        m_Signs |= ray.m_signs[axis] != 0 ? 1u << axis : 0u;
        m_Infinite = m_Infinite || std::isinf(ray.m_rayDirectionInverse[axis]);
    }
}

void QueryTree::Reserve(std::size_t proxies)
{
    // A tree of n leaves has 2n - 1 nodes, and either tree may come to hold every proxy.
    const std::size_t nodes = 2 * proxies;
    // The stack's capacity stands for that of the other arrays, as they are reserved together. For
    // 100 proxies this asks for 200 nodes and reserves 300, so nothing grows again until there are
    // more than 150 proxies.
    if (m_Stack.capacity() < nodes) {
        for (std::vector<Node>& tree : m_Trees) {
            tree.reserve(nodes + nodes / 2);
        }
        m_Stack.reserve(nodes + nodes / 2);
        m_Parents.reserve(nodes + nodes / 2);
    }
}

void QueryTree::Refresh(const btDbvtBroadphase& broadphase)
{
    // The layer bits are baked into the nodes of both trees, so a layer change makes both stale
    // even when no proxy moved.
    if (m_LayerRevision != SceneObject::LayerRevision()) {
        Invalidate();
    }
    if (m_Current[0] && m_Current[1]) {
        return;
    }
    for (int set = 0; set < 2; ++set) {
        if (!m_Current[set]) {
            Copy(broadphase.m_sets[set].m_root, m_Trees[set]);
            m_Current[set] = true;
            ++m_TreeCopies[set];
        }
    }
    m_LayerRevision = SceneObject::LayerRevision();
    ++m_Builds;
}

// Copies one tree in the order Bullet's walks visit it: a node, then its second child's subtree,
// then its first's (they take nodes off a stack onto which the first child went first).
void QueryTree::Copy(const btDbvtNode* root, std::vector<Node>& nodes)
{
    nodes.clear();
    m_Parents.clear();
    if (root == nullptr) {
        return;
    }
    m_Stack.clear();
    m_Stack.push_back({root, 0u});
    do {
        // Taken by value, because pop_back ends the life of the element.
        const Pending pending = m_Stack.back();
        m_Stack.pop_back();
        const btDbvtNode& node = *pending.Node;
        const auto index = static_cast<std::uint32_t>(nodes.size());
        // An end of index + 1 is already right for a leaf; the backward pass below widens it for
        // inner nodes. The reference holds only until the next emplace_back, which may move the
        // array.
        Node& copy = nodes.emplace_back(Node{node.volume, nullptr, 0u, 0u, index + 1});
        m_Parents.push_back(pending.Parent);
        if (node.isinternal()) {
            m_Stack.push_back({node.childs[0], index});
            m_Stack.push_back({node.childs[1], index});
        } else {
            copy.Proxy = static_cast<const btBroadphaseProxy*>(node.data);
            AddLayers(*copy.Proxy, copy.Solid, copy.Trigger);
        }
    } while (!m_Stack.empty());
    // Children follow their parents: going backwards, every subtree is complete before its
    // root is reached.
    for (std::size_t i = nodes.size(); i-- > 1;) {
        // Take root 0 with leaf 1 and inner node 2, which has leaves 3 and 4. Ends start as 1, 2,
        // 3, 4, 5; node 4 raises node 2's to 5, and node 2 raises the root's to 5. The loop stops
        // before index 0, whose parent entry is itself.
        Node& up = nodes[m_Parents[i]];
        up.Solid |= nodes[i].Solid;
        up.Trigger |= nodes[i].Trigger;
        up.End = std::max(up.End, nodes[i].End);
    }
}

template <class Reaches>
void QueryTree::Walk(btBroadphaseRayCallback& callback, QueryLayers layers, const Reaches& reaches) const
{
    for (const std::vector<Node>& tree : m_Trees) {
        const std::size_t count = tree.size();
        std::size_t i = 0;
        while (i < count) {
            const Node& node = tree[i];
            // The layer test comes first as it is only bit operations. Skipping the subtree loses
            // nothing, since a node's layers and bounds cover those of everything below it.
            if (!Wanted(node, layers) || !reaches(node.Volume)) {
                i = node.End;
                continue;
            }
            if (node.Proxy != nullptr) {
                callback.process(node.Proxy);
            }
            ++i;
        }
    }
}

void QueryTree::RayTest(const btDbvtBroadphase& broadphase, const btVector3& from, btBroadphaseRayCallback& callback,
                        const btVector3& aabbMin, const btVector3& aabbMax, QueryLayers layers)
{
    Refresh(broadphase);
    const RaySlabs slabs(from, callback, aabbMin, aabbMax);
    if (slabs.NeedsBullet()) {
        Walk(callback, layers, [&](const btDbvtAabbMm& volume) {
            // Growing the node by the query's box lets the box be tested as a single point moving
            // along the ray. A node from 2 to 4 on an axis and a box from -0.5 to 0.5 give 1.5 to
            // 4.5.
            const btVector3 bounds[2] = {volume.Mins() - aabbMax, volume.Maxs() - aabbMin};
            btScalar tmin = 1.0f;
            return btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0.0f,
                              callback.m_lambda_max);
        });
        return;
    }
    // One walk for each choice of the ray's signs, so that each node's test has no choices left.
    auto walk = [&]<unsigned RaySigns>() {
        Walk(callback, layers, [&](const btDbvtAabbMm& volume) { return slabs.ReachesWith<RaySigns>(volume); });
    };
    switch (slabs.Signs()) {
    case 0: walk.operator()<0>(); break;
    case 1: walk.operator()<1>(); break;
    case 2: walk.operator()<2>(); break;
    case 3: walk.operator()<3>(); break;
    case 4: walk.operator()<4>(); break;
    case 5: walk.operator()<5>(); break;
    case 6: walk.operator()<6>(); break;
    default: walk.operator()<7>(); break;
    }
}

void QueryTree::AabbTest(const btDbvtBroadphase& broadphase, const btVector3& aabbMin, const btVector3& aabbMax,
                         btBroadphaseAabbCallback& callback, QueryLayers layers)
{
    Refresh(broadphase);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
    for (const std::vector<Node>& tree : m_Trees) {
        const std::size_t count = tree.size();
        std::size_t i = 0;
        while (i < count) {
            const Node& node = tree[i];
            // A query for solids on layer 3 has Solid 8 and Trigger 0, so a subtree holding only
            // triggers on that layer yields 0 and is stepped over.
            if (!Wanted(node, layers) || !Intersect(node.Volume, bounds)) {
                i = node.End;
                continue;
            }
            if (node.Proxy != nullptr) {
                callback.process(node.Proxy);
            }
            ++i;
        }
    }
}

} // namespace engine::bullet
