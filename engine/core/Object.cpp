#include "engine/core/Object.h"

#include <cassert>

namespace engine {

namespace {
std::int32_t g_NextInstanceId = 1;
}

// The table is never destroyed: objects held by other statics (cached assets, say) may die
// after it would have, during the program's exit.
std::vector<Object::Slot>& Object::Slots()
{
    static auto* slots = new std::vector<Slot>();
    return *slots;
}

std::vector<std::uint32_t>& Object::FreeSlots()
{
    static auto* freeSlots = new std::vector<std::uint32_t>();
    return *freeSlots;
}

Object::Object() : m_InstanceId(g_NextInstanceId++)
{
    std::vector<Slot>& slots = Slots();
    std::vector<std::uint32_t>& freeSlots = FreeSlots();
    if (freeSlots.empty()) {
        m_Slot = static_cast<std::uint32_t>(slots.size());
        slots.push_back({});
    } else {
        m_Slot = freeSlots.back();
        freeSlots.pop_back();
    }
    Slot& slot = slots[m_Slot];
    slot.Target = this;
    ++slot.Generation;
    if (slot.Generation == 0) {
        slot.Generation = 1; // after wrapping, 0 still means "no target"
    }
}

Object::~Object() { ReleaseHandle(); }

void Object::ReleaseHandle()
{
    if (m_HandleReleased) {
        return;
    }
    m_HandleReleased = true;
    Slot& slot = Slots()[m_Slot];
    assert(slot.Target == this);
    slot.Target = nullptr;
    ++slot.Generation;
    if (slot.Generation == 0) {
        slot.Generation = 1;
    }
    FreeSlots().push_back(m_Slot);
}

} // namespace engine
