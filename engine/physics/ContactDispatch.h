#pragma once

#include "engine/core/Object.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class btDispatcher;

namespace engine {

class Collider;
class Component;
class SceneObject;

// Turns the touching pairs of each step into the components' contact hooks.
//
// After a step every pair of colliders that touch (closer than ContactOffset) is listed once. A
// pair that was not listed after the previous step has begun: two solid colliders get
// OnContactBegin, a pair with a trigger in it gets OnTriggerEnter. A trigger pair that is no
// longer listed gets OnTriggerExit; a solid pair that ended is just forgotten. A collider that
// leaves the world (disabled, inactive, destroyed) is forgotten at once, without an exit.
//
// For one pair (a, b) the hooks run on a's side with b as the other collider, then on b's side
// with a: first the enabled components of the object that owns the collider's body, then those
// of the collider's own object if it is another one. Pairs are delivered in a fixed order (by the
// colliders' instance ids); a pair whose collider was destroyed by an earlier hook of the same
// step is skipped.
class ContactDispatch {
public:
    // Gaps up to this are contacts (m); Bullet keeps contact points up to about twice as far.
    static constexpr float ContactOffset = 0.01f;

    ContactDispatch();

    // Lists the touching pairs of the step just simulated; the list of the step before is kept
    // for Deliver's comparison.
    void Collect(btDispatcher& dispatcher);
    // Delivers what began or ended between the previous list and the new one.
    void Deliver();
    void Forget(const Collider& collider);
    void Clear();

private:
    enum class Kind : std::uint8_t { ContactBegin, TriggerEnter, TriggerExit };

    struct Pair {
        std::int32_t LowId = 0;
        std::int32_t HighId = 0;
        bool Trigger = false;
        WeakHandle<Collider> Low;
        WeakHandle<Collider> High;

        // The ids as one number, ordered as Before orders them.
        std::uint64_t Key() const
        {
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(LowId) ^ 0x80000000u) << 32 |
                   (static_cast<std::uint32_t>(HighId) ^ 0x80000000u);
        }
    };
    struct Event {
        Kind What;
        WeakHandle<Collider> A;
        WeakHandle<Collider> B;
    };

    static bool InWorld(const WeakHandle<Collider>& collider);
    static bool Before(const Pair& a, const Pair& b);
    static bool Same(const Pair& a, const Pair& b);
    void Add(Collider* a, Collider* b);
    void Queue(Kind what, const Pair& pair);
    static void DeliverSide(Kind what, Collider& self, const WeakHandle<Collider>& other);
    static void DeliverToObject(Kind what, SceneObject& object, const WeakHandle<Collider>& self,
                                const WeakHandle<Collider>& other);
    static void Call(Kind what, Component& component, Collider& other);

    std::vector<Pair> m_Previous;
    std::vector<Pair> m_Current;
    std::vector<Event> m_Events;
};

} // namespace engine
