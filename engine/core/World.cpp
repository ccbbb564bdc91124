#include "engine/core/World.h"

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

namespace engine {

World::World() = default;

World::~World() { DestroyAll(); }

World& World::Current()
{
    Runtime* runtime = Runtime::Current();
    assert(runtime != nullptr && "scene objects need a running engine::Runtime");
    return runtime->GetWorld();
}

World::HookHold::HookHold(World& world) : m_World(world) { ++m_World.m_HoldDepth; }

World::HookHold::~HookHold() { m_World.ReleaseHold(); }

void World::ReleaseHold()
{
    assert(m_HoldDepth > 0);
    if (--m_HoldDepth > 0) {
        return;
    }
    // Released all together first, so that a creation hook finds its whole hierarchy ready.
    std::vector<WeakHandle<SceneObject>> held;
    held.swap(m_HeldObjects);
    for (const WeakHandle<SceneObject>& handle : held) {
        if (SceneObject* object = handle.Get()) {
            object->m_HooksHeld = false;
        }
    }
    for (const WeakHandle<SceneObject>& handle : held) {
        SceneObject* object = handle.Get();
        if (object == nullptr || !object->m_ActiveInHierarchy) {
            continue;
        }
        for (std::size_t i = 0; i < object->m_Components.size() && object->m_ActiveInHierarchy; ++i) {
            object->m_Components[i]->Refresh();
        }
    }
}

SceneObject* World::AddObject(std::unique_ptr<SceneObject> object)
{
    SceneObject* added = object.get();
    m_Objects.push_back(std::move(object));
    // Room to destroy every object at once (a game's end), so that asking for it never allocates.
    if (m_PendingDestroys.capacity() < m_Objects.size()) {
        m_PendingDestroys.reserve(2 * m_Objects.size());
    }
    if (m_HoldDepth > 0) {
        added->m_HooksHeld = true;
        m_HeldObjects.emplace_back(added);
    }
    return added;
}

void World::RegisterComponent(Component& component)
{
    component.m_DispatchIndex = m_Components.size();
    m_Components.push_back(&component);
    m_Hooks.push_back(NoHook);
}

void World::MarkEmptyHook(const Component& component, EmptyHook hook)
{
    if (component.m_DispatchIndex < m_Components.size() && m_Components[component.m_DispatchIndex] == &component) {
        m_Hooks[component.m_DispatchIndex] |= static_cast<std::uint8_t>(hook << EmptyShift);
        RefreshHooks(component);
    }
}

void World::RefreshHooks(const Component& component)
{
    if (component.m_DispatchIndex >= m_Components.size() || m_Components[component.m_DispatchIndex] != &component) {
        return;
    }
    std::uint8_t& entry = m_Hooks[component.m_DispatchIndex];
    const auto empty = static_cast<std::uint8_t>(entry >> EmptyShift);
    const bool runs = component.m_Live && component.m_Started;
    entry = static_cast<std::uint8_t>((empty << EmptyShift) | (runs ? ~empty & AllHooks : 0));
}

void World::UnregisterComponent(Component& component)
{
    assert(m_Components[component.m_DispatchIndex] == &component);
    m_Components[component.m_DispatchIndex] = nullptr;
    m_Hooks[component.m_DispatchIndex] = NoHook;
    m_ComponentHoles = true;
}

void World::BuryObject(SceneObject& object)
{
    auto owned = std::find_if(m_Objects.begin(), m_Objects.end(),
                              [&](const std::unique_ptr<SceneObject>& entry) { return entry.get() == &object; });
    assert(owned != m_Objects.end());
    m_DeadObjects.push_back(std::move(*owned));
    // Order of m_Objects carries no meaning, so the last one fills the gap.
    *owned = std::move(m_Objects.back());
    m_Objects.pop_back();
}

void World::BuryComponent(std::unique_ptr<Component> component) { m_DeadComponents.push_back(std::move(component)); }

void World::RequestDestroy(Object& target) { m_PendingDestroys.emplace_back(&target); }

void World::UnloadScene()
{
    std::vector<SceneObject*> doomed;
    for (Transform* root : m_Roots) {
        if (!root->GetSceneObject().SurvivesSceneLoads()) {
            doomed.push_back(&root->GetSceneObject());
        }
    }
    for (SceneObject* object : doomed) {
        SceneObject::DestroyImmediate(object);
    }
    SceneUnloaded.Invoke();
}

void World::DestroyAll()
{
    while (!m_Roots.empty()) {
        SceneObject::DestroyImmediate(&m_Roots.back()->GetSceneObject());
    }
    m_PendingDestroys.clear();
    m_DeadComponents.clear();
    m_DeadObjects.clear();
}

namespace {

// The first index from `from` on whose entry has a bit of `mask`; `count` when there is none.
// Eight entries are tested at a time: most entries are not in a pass.
std::size_t NextInPass(const std::vector<std::uint8_t>& entries, std::uint8_t mask, std::size_t from, std::size_t count)
{
    const std::uint8_t* data = entries.data();
    std::size_t i = from;
    constexpr std::uint64_t EveryByte = 0x0101010101010101ull;
    const std::uint64_t wide = EveryByte * mask;
    while (i + sizeof(std::uint64_t) <= count) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + i, sizeof word);
        if ((word & wide) != 0) {
            break;
        }
        i += sizeof(std::uint64_t);
    }
    for (; i < count; ++i) {
        if ((data[i] & mask) != 0) {
            return i;
        }
    }
    return count;
}

} // namespace

template <typename Hook>
void World::RunPass(EmptyHook which, Hook hook)
{
    // Components added during the pass are appended and wait for the next pass; destroyed ones
    // leave a null (and an empty entry) behind until the end of the frame. A hook may switch any
    // component on or off, so each entry is read when the walk reaches it.
    const std::size_t count = m_Components.size();
    // A small world's components stay in the cache from one pass to the next: asking for them
    // early would only cost the asking.
    constexpr std::size_t CachedComponents = 1024;
    if (count <= CachedComponents) {
        for (std::size_t i = NextInPass(m_Hooks, which, 0, count); i < count;
             i = NextInPass(m_Hooks, which, i + 1, count)) {
            hook(*m_Components[i]);
        }
        return;
    }

    // The memory of what is ahead is asked for early, so that it arrives while the hooks before
    // it run: a scan some entries ahead of the walk asks for each entry's slot in m_Components,
    // and half as far ahead, once the slot is there, for the component it points to. A guess only
    // (a hook may change what is ahead), never read for the walk's own decisions.
    constexpr std::size_t SlotsAhead = 8;
    constexpr std::size_t ObjectsAhead = SlotsAhead / 2;
    std::array<std::size_t, SlotsAhead> found{}; // the entries the scan found, a ring
    std::size_t foundCount = 0;
    std::size_t fetchedCount = 0; // of those found, how many components were asked for
    std::size_t scanned = 0;      // where the scan goes on
    const auto fetchAhead = [&] {
        scanned = NextInPass(m_Hooks, which, scanned, count);
        if (scanned < count) {
            __builtin_prefetch(&m_Components[scanned]);
            found[foundCount++ % SlotsAhead] = scanned++;
        }
        if (fetchedCount < foundCount && (foundCount - fetchedCount > ObjectsAhead || scanned >= count)) {
            const auto* memory = reinterpret_cast<const char*>(m_Components[found[fetchedCount++ % SlotsAhead]]);
            __builtin_prefetch(memory);
            __builtin_prefetch(memory + 64);
        }
    };
    for (std::size_t k = 0; k < SlotsAhead; ++k) {
        fetchAhead();
    }
    for (std::size_t i = NextInPass(m_Hooks, which, 0, count); i < count; i = NextInPass(m_Hooks, which, i + 1, count)) {
        scanned = std::max(scanned, i + 1);
        fetchAhead();
        hook(*m_Components[i]);
    }
}

template <typename Hook>
void World::RunLive(Hook hook)
{
    const std::size_t count = m_Components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = m_Components[i];
        if (component != nullptr && component->m_Live && component->m_Started) {
            hook(*component);
        }
    }
}

void World::RunPendingStarts()
{
    // Starts that create components add to the list while it is walked, by index.
    for (std::size_t i = 0; i < m_PendingStarts.size(); ++i) {
        Component* component = m_PendingStarts[i].Get();
        if (component == nullptr || component->m_Started) {
            continue;
        }
        if (!component->m_Live) {
            // Switched off before it started: it waits for its next enable.
            component->m_PendingStart = false;
            continue;
        }
        component->m_Started = true;
        component->m_PendingStart = false;
        RefreshHooks(*component);
        component->OnStart();
    }
    m_PendingStarts.clear();
}

void World::RunSteps()
{
    RunPass(StepHook, [](Component& component) { component.OnStep(); });
}

void World::RunUpdates()
{
    RunPass(UpdateHook, [](Component& component) { component.OnUpdate(); });
}

void World::RunLateUpdates()
{
    RunPass(LateUpdateHook, [](Component& component) { component.OnLateUpdate(); });
}

void World::DispatchFocus(bool hasFocus)
{
    RunLive([hasFocus](Component& component) { component.OnFocusChanged(hasFocus); });
}

void World::DispatchApplicationQuit()
{
    const std::size_t count = m_Components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = m_Components[i];
        if (component != nullptr && component->m_Live) {
            component->OnApplicationQuit();
        }
    }
}

void World::EndOfFrame()
{
    // Destroy hooks may ask for more destruction; those run in this same pass.
    for (std::size_t i = 0; i < m_PendingDestroys.size(); ++i) {
        Object* target = m_PendingDestroys[i].Get();
        if (auto* object = dynamic_cast<SceneObject*>(target)) {
            SceneObject::DestroyImmediate(object);
        } else if (auto* component = dynamic_cast<Component*>(target)) {
            Component::DestroyImmediate(component);
        }
    }
    m_PendingDestroys.clear();
    m_DeadComponents.clear();
    m_DeadObjects.clear();

    if (m_ComponentHoles) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_Components.size(); ++i) {
            if (m_Components[i] != nullptr) {
                m_Components[kept] = m_Components[i];
                m_Hooks[kept] = m_Hooks[i];
                m_Components[kept]->m_DispatchIndex = kept;
                ++kept;
            }
        }
        m_Components.resize(kept);
        m_Hooks.resize(kept);
        m_ComponentHoles = false;
    }
}

} // namespace engine
