/*
 * Works out which pairs of colliders started or stopped touching between two steps and calls the
 * component hooks for them. Collect makes the last list the previous one and refills the current
 * one from Bullet's manifolds; Deliver compares the two, queues the differences and only then
 * calls hooks. Each Collect needs one Deliver after it: a second Deliver would find the same
 * differences and report them again. Events hold weak handles, because hooks can destroy the
 * colliders that later events name.
 */
#include "engine/physics/ContactDispatch.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

namespace engine {

namespace {

// Enough for a busy scene; the lists grow past it if ever needed (once, not every step).
constexpr std::size_t InitialPairs = 256;

} // namespace

// False both for a collider that has been destroyed and for one that still exists but has left the
// world.
bool ContactDispatch::InWorld(const WeakHandle<Collider>& collider)
{
    const Collider* target = collider.Get();
    return target != nullptr && target->InWorld();
}

ContactDispatch::ContactDispatch()
{
    m_Previous.reserve(InitialPairs);
    m_Current.reserve(InitialPairs);
    m_Events.reserve(InitialPairs);
}

// With equal ids a solid pair sorts before a trigger pair, so a pair whose kind changed between
// steps counts as two different ones. Solid (3, 7) turned trigger gives only TriggerEnter; trigger
// turned solid gives ContactBegin and then TriggerExit.
bool ContactDispatch::Before(const Pair& a, const Pair& b)
{
    if (a.LowId != b.LowId) {
        return a.LowId < b.LowId;
    }
    if (a.HighId != b.HighId) {
        return a.HighId < b.HighId;
    }
    return a.Trigger < b.Trigger;
}

bool ContactDispatch::Same(const Pair& a, const Pair& b)
{
    return a.LowId == b.LowId && a.HighId == b.HighId && a.Trigger == b.Trigger;
}

void ContactDispatch::Collect(btDispatcher& dispatcher)
{
    // Swapping lets both vectors keep their memory from step to step.
    m_Previous.swap(m_Current);
    m_Current.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        const int points = manifold.getNumContacts();
        if (points == 0) {
            continue;
        }
        // Two lone shapes (a bone, a capsule, a wall) make one pair however many points they
        // share: the first close point decides. Only a compound's points name its children.
        const bool children = manifold.getBody0()->getCollisionShape()->isCompound() ||
                              manifold.getBody1()->getCollisionShape()->isCompound();
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& point = manifold.getContactPoint(j);
            if (point.getDistance() > ContactOffset) {
                continue;
            }
            Add(bullet::ColliderOf(manifold.getBody0(), point.m_index0), bullet::ColliderOf(manifold.getBody1(), point.m_index1));
            if (!children) {
                break;
            }
        }
    }
    // The same two colliders always make the same kind of pair: the ids alone order the list.
    std::sort(m_Current.begin(), m_Current.end(), [](const Pair& a, const Pair& b) { return a.Key() < b.Key(); });
    // std::unique drops only neighbours, so the sort has to come first. Repeats arise when several
    // points of a compound name the same child.
    m_Current.erase(std::unique(m_Current.begin(), m_Current.end(), [](const Pair& a, const Pair& b) {
        return a.Key() == b.Key();
    }), m_Current.end());
}

void ContactDispatch::Add(Collider* a, Collider* b)
{
    if (a == nullptr || b == nullptr || a == b) {
        return;
    }
    // The lower id goes first, so (7, 3) and (3, 7) get one key and match across steps.
    if (b->InstanceId() < a->InstanceId()) {
        std::swap(a, b);
    }
    m_Current.push_back({a->InstanceId(), b->InstanceId(), a->IsTrigger() || b->IsTrigger(), a, b});
}

void ContactDispatch::Queue(Kind what, const Pair& pair) { m_Events.push_back({what, pair.Low, pair.High}); }

void ContactDispatch::Deliver()
{
    // Both lists are sorted: one walk finds what is new and what has gone.
    m_Events.clear();
    std::size_t before = 0;
    std::size_t now = 0;
    while (before < m_Previous.size() || now < m_Current.size()) {
        // The size tests come first so that neither list is read past its end. With previous
        // (1,2), (3,4) and current (3,4), (5,6): (1,2) has gone, (3,4) advances both lists without
        // an event, and (5,6) is new.
        if (now == m_Current.size() || (before < m_Previous.size() && Before(m_Previous[before], m_Current[now]))) {
            if (m_Previous[before].Trigger) {
                Queue(Kind::TriggerExit, m_Previous[before]);
            }
            ++before;
        } else if (before == m_Previous.size() || Before(m_Current[now], m_Previous[before])) {
            Queue(m_Current[now].Trigger ? Kind::TriggerEnter : Kind::ContactBegin, m_Current[now]);
            ++now;
        } else {
            ++before;
            ++now;
        }
    }

    // Hooks may destroy or disable colliders: each side is looked up again before it is called.
    for (std::size_t i = 0; i < m_Events.size(); ++i) {
        // A copy, so the handles stay usable if a hook leads to Clear, which empties m_Events; the
        // loop then ends at its size test.
        const Event event = m_Events[i];
        if (InWorld(event.A) && InWorld(event.B)) {
            DeliverSide(event.What, *event.A.Get(), event.B);
        }
        if (InWorld(event.A) && InWorld(event.B)) {
            DeliverSide(event.What, *event.B.Get(), event.A);
        }
    }
    m_Events.clear();
}

// Takes handles to everything it needs before the first hook runs, since hooks on the body's
// object may destroy self or its object. When the body sits on the collider's own object, the
// first branch is skipped and the hooks run once.
void ContactDispatch::DeliverSide(Kind what, Collider& self, const WeakHandle<Collider>& other)
{
    const WeakHandle<Collider> selfHandle(&self);
    const PhysicsBody* body = self.AttachedBody();
    const WeakHandle<SceneObject> bodyObject(body != nullptr ? &body->GetSceneObject() : nullptr);
    const WeakHandle<SceneObject> ownObject(&self.GetSceneObject());
    if (SceneObject* object = bodyObject.Get(); object != nullptr && object != ownObject.Get()) {
        DeliverToObject(what, *object, selfHandle, other);
    }
    if (SceneObject* object = ownObject.Get(); object != nullptr) {
        DeliverToObject(what, *object, selfHandle, other);
    }
}

void ContactDispatch::DeliverToObject(Kind what, SceneObject& object, const WeakHandle<Collider>& self,
                                      const WeakHandle<Collider>& other)
{
    const WeakHandle<SceneObject> objectHandle(&object);
    // By index: a hook may add components to the object.
    for (std::size_t i = 0; objectHandle.Get() != nullptr && i < object.Components().size(); ++i) {
        // Tested again for each component: once a hook takes either collider out of the world, the
        // object's remaining components are not called.
        if (!InWorld(self) || !InWorld(other)) {
            return;
        }
        Component* component = object.Components()[i];
        if (component->IsActiveAndEnabled()) {
            Call(what, *component, *other.Get());
        }
    }
}

void ContactDispatch::Call(Kind what, Component& component, Collider& other)
{
    switch (what) {
    case Kind::ContactBegin:
        component.OnContactBegin(other);
        break;
    case Kind::TriggerEnter:
        component.OnTriggerEnter(other);
        break;
    case Kind::TriggerExit:
        component.OnTriggerExit(other);
        break;
    }
}

// Erasing from both lists means no exit is sent, and a collider that comes back still touching
// counts as new. The erase keeps the order Deliver relies on. Queued events stay, but Deliver's
// InWorld tests skip them while the collider is out.
void ContactDispatch::Forget(const Collider& collider)
{
    const std::int32_t id = collider.InstanceId();
    const auto involves = [id](const Pair& pair) { return pair.LowId == id || pair.HighId == id; };
    std::erase_if(m_Previous, involves);
    std::erase_if(m_Current, involves);
}

// Sends no exits; pairs still touching at the next Collect are reported as new.
void ContactDispatch::Clear()
{
    m_Previous.clear();
    m_Current.clear();
    m_Events.clear();
}

} // namespace engine
