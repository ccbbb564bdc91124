#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// The base of everything the engine hands out by pointer and may destroy while others still hold
// it: scene objects and components. Each object owns a slot in the handle table; a weak handle is
// that slot plus the slot's generation when the handle was made, so a handle made before the
// object died never reads a later occupant of the slot.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique for the run (never reused), starting at 1.
    std::int32_t InstanceId() const { return m_InstanceId; }

protected:
    Object();
    virtual ~Object();

    // Ends the object's life as far as handles are concerned; the memory may live on a little
    // (the engine frees destroyed objects at the end of the frame, so a hook that destroyed its
    // own object can still return safely).
    void ReleaseHandle();

private:
    template <typename T>
    friend class WeakHandle;

    struct Slot {
        Object* Target = nullptr;
        std::uint32_t Generation = 0;
    };
    static std::vector<Slot>& Slots();
    static std::vector<std::uint32_t>& FreeSlots();

    std::int32_t m_InstanceId;
    std::uint32_t m_Slot;
    bool m_HandleReleased = false;
};

// A reference that reads as empty once its target has been destroyed ("if it still exists").
// Cheap to copy; reading it is one table lookup.
template <typename T>
class WeakHandle {
public:
    WeakHandle() = default;
    WeakHandle(T* target) // NOLINT(google-explicit-constructor): handles stand in for pointers
    {
        if (target != nullptr) {
            const Object* object = target;
            m_Slot = object->m_Slot;
            m_Generation = Object::Slots()[m_Slot].Generation;
        }
    }

    T* Get() const
    {
        if (m_Generation == 0) {
            return nullptr;
        }
        const Object::Slot& slot = Object::Slots()[m_Slot];
        return slot.Generation == m_Generation ? static_cast<T*>(slot.Target) : nullptr;
    }

    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const WeakHandle& other) const
    {
        return m_Slot == other.m_Slot && m_Generation == other.m_Generation;
    }
    void Reset() { *this = WeakHandle(); }

private:
    std::uint32_t m_Slot = 0;
    // Generations start at 1, so 0 marks a handle that never had a target.
    std::uint32_t m_Generation = 0;
};

} // namespace engine
