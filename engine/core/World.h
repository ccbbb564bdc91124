#pragma once

#include "engine/core/Notification.h"
#include "engine/core/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Component;
class SceneObject;
class Transform;

// Every scene object of one runtime, and the order in which their components receive hooks.
class World {
public:
    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // The world of the current runtime.
    static World& Current();

    const std::vector<Transform*>& Roots() const { return m_Roots; }
    std::size_t ObjectCount() const { return m_Objects.size(); }

    // While a hold lives, objects created and components added wait with their hooks; when the
    // last hold ends, every held object that is active in the hierarchy runs them, in creation
    // order. Templates build a whole hierarchy under a hold so that all of its components exist
    // and are configured before the first creation hook.
    class HookHold {
    public:
        explicit HookHold(World& world);
        HookHold(const HookHold&) = delete;
        HookHold& operator=(const HookHold&) = delete;
        ~HookHold();

    private:
        World& m_World;
    };

    // Destroys every root object not marked to survive scene loads (with its children), then
    // raises SceneUnloaded.
    void UnloadScene();
    Notification<> SceneUnloaded;

    // The first component of the type in creation order.
    template <typename T>
    T* FindComponent(bool includeInactive = false) const;

    // The frame's hook passes, in the order the runtime calls them.
    void RunPendingStarts();
    void RunSteps();
    void RunUpdates();
    void RunLateUpdates();
    void DispatchFocus(bool hasFocus);
    void DispatchApplicationQuit();
    // Deferred destructions, then freeing what was destroyed.
    void EndOfFrame();
    // Destroys every object at once (the runtime's shutdown).
    void DestroyAll();

private:
    friend class Component;
    friend class SceneObject;
    friend class Transform;

    SceneObject* AddObject(std::unique_ptr<SceneObject> object);
    void RegisterComponent(Component& component);
    void UnregisterComponent(Component& component);
    void BuryObject(SceneObject& object);
    void BuryComponent(std::unique_ptr<Component> component);
    void RequestDestroy(Object& target);
    void ReleaseHold();
    // The per-frame hooks a component's class may leave as the base's empty ones.
    enum EmptyHook : std::uint8_t { NoHook = 0, StepHook = 1, UpdateHook = 2, LateUpdateHook = 4 };
    // Runs `hook` on every component that takes part in the pass of `which`, in creation order.
    template <typename Hook>
    void RunPass(EmptyHook which, Hook hook);
    // Runs `hook` on every live, started component, in creation order.
    template <typename Hook>
    void RunLive(Hook hook);
    // Called by the base's empty hooks: the component's class does not override them, so later
    // passes need not visit it for them.
    void MarkEmptyHook(const Component& component, EmptyHook hook);
    // Brings the component's entry of m_Hooks in line with its state; called whenever it starts
    // or its live flag changes.
    void RefreshHooks(const Component& component);

    std::vector<std::unique_ptr<SceneObject>> m_Objects;
    std::vector<Transform*> m_Roots;
    std::vector<Component*> m_Components; // creation order; null where one was destroyed
    // Beside each entry of m_Components, what the passes need to know of it: in the low bits
    // (EmptyHook's) the passes it takes part in (live, started, its class overrides the hook),
    // above them (shifted by EmptyShift) the hooks its class was seen to leave empty. Of ~30,000
    // components in a big match a pass runs a few hundred; this dense array lets it find them
    // without touching the memory of the others (each a cache miss).
    static constexpr int EmptyShift = 3;
    static constexpr std::uint8_t AllHooks = StepHook | UpdateHook | LateUpdateHook;
    std::vector<std::uint8_t> m_Hooks;
    bool m_ComponentHoles = false;
    std::vector<WeakHandle<Component>> m_PendingStarts;
    std::vector<WeakHandle<Object>> m_PendingDestroys;
    std::vector<std::unique_ptr<SceneObject>> m_DeadObjects;
    std::vector<std::unique_ptr<Component>> m_DeadComponents;
    int m_HoldDepth = 0;
    std::vector<WeakHandle<SceneObject>> m_HeldObjects;
};

} // namespace engine

#include "engine/core/SceneObject.h"

namespace engine {

template <typename T>
T* World::FindComponent(bool includeInactive) const
{
    for (Component* component : m_Components) {
        if (component == nullptr || component->IsDestroying()) {
            continue;
        }
        if (!includeInactive && !component->GetSceneObject().ActiveInHierarchy()) {
            continue;
        }
        if (T* typed = dynamic_cast<T*>(component)) {
            return typed;
        }
    }
    return nullptr;
}

} // namespace engine
