#pragma once

// The Bullet objects behind a PhysicsWorld (internal to engine/physics).

#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

namespace bullet {
// Whether Bullet's memory comes from the free lists of BulletMemory.cpp.
extern const bool MemoryPoolsInstalled;
} // namespace bullet

// Which pairs of collision objects Bullet examines at all: the layers must collide, parts of one
// body never meet, a trigger meets anything but a static object when it is static itself, and two
// solid objects meet only when one of them is a dynamic body (nothing else can push or be pushed).
struct PairFilter final : btOverlapFilterCallback {
    static bool IsStatic(const btCollisionObject& object) { return object.isStaticObject() && !object.isKinematicObject(); }
    static bool IsDynamic(const btCollisionObject& object) { return !object.isStaticOrKinematicObject(); }

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        if ((proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) == 0 ||
            (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) == 0) {
            return false;
        }
        const auto& a = *static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const auto& b = *static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        if (a.getUserIndex2() != 0 && a.getUserIndex2() == b.getUserIndex2()) {
            return false;
        }
        if (!a.hasContactResponse() || !b.hasContactResponse()) {
            return !(IsStatic(a) && IsStatic(b));
        }
        return IsDynamic(a) || IsDynamic(b);
    }
};

struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration Configuration;
    btCollisionDispatcher Dispatcher{&Configuration};
    btDbvtBroadphase Broadphase;
    btSequentialImpulseConstraintSolver Solver;
    btDiscreteDynamicsWorld World{&Dispatcher, &Broadphase, &Solver, &Configuration};
    PairFilter Filter;
};

} // namespace engine
