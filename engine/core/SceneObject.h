#pragma once

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Component;
class World;

// A thing in the scene: a name, an active flag, a layer, a transform and the components it owns.
// Scene objects are made and destroyed through the static functions below; they belong to the
// current runtime's world.
class SceneObject final : public Object {
public:
    static constexpr int LayerCount = 32;

    // Makes an object (active unless asked otherwise) under a parent, or as a root.
    static SceneObject* Create(std::string name, Transform* parent = nullptr, bool active = true);
    // Destroys the object, its components and its children at the end of this frame; until then
    // the rest of the frame still sees them.
    static void Destroy(SceneObject* object);
    // Destroys them now: OnDisable and OnDestroy run, and every handle to them reads empty.
    static void DestroyImmediate(SceneObject* object);

    ~SceneObject() override;

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }

    bool ActiveSelf() const { return m_ActiveSelf; }
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);

    // 0 to 31; physics collision rules and query masks work on layers.
    int Layer() const { return m_Layer; }
    void SetLayer(int layer);
    // Bumped whenever any object's layer changes (what is kept by layer knows to look again).
    static std::uint64_t LayerRevision() { return s_LayerRevision; }

    Transform& GetTransform() { return m_Transform; }
    const Transform& GetTransform() const { return m_Transform; }

    // Objects that survive scene loads are not destroyed when the next scene replaces the current
    // one. Only root objects can; a child is moved to the root first.
    void SetSurvivesSceneLoads(bool survives);
    bool SurvivesSceneLoads() const { return m_SurvivesSceneLoads; }

    bool IsDestroying() const { return m_DestroyRequested || m_Destroyed; }
    // Bumped whenever the destruction of any object is asked for (deferred or not), and again
    // when an object's destruction is done (its handles read empty): what keeps pointers to
    // objects knows to check them again.
    static std::uint64_t DestructionRevision() { return s_DestructionRevision; }

    // Adds a component. Its hooks run at once when the object is active in the hierarchy (and the
    // object is not part of a hierarchy still being built), otherwise at its first activation.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args)
    {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* added = component.get();
        return AttachComponent(std::move(component)) ? added : nullptr;
    }
    // Adds a component made elsewhere (templates make them by type name); false when refused.
    bool AttachComponent(std::unique_ptr<Component> component);

    // The first component that is of the type or derives from it; null when none.
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    void GetComponents(std::vector<T*>& out) const;
    // Starts at this object and walks up; objects inactive in the hierarchy are skipped unless
    // asked for.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;
    // Starts at this object and walks the children depth first, in sibling order.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

    const std::vector<Component*>& Components() const { return m_Components; }

private:
    friend class Component;
    friend class Transform;
    friend class World;

    explicit SceneObject(std::string name);

    // Recomputes active-in-hierarchy from the parent and runs the hooks that the change calls for.
    void PropagateActive();
    void RemoveComponent(Component& component);
    void MarkDestroyed();
    void DisableForDestroy();
    void FinishDestroy();

    // The layer and the transform's revision lead: the physics sync reads both for every body
    // every step, and side by side they share a cache line.
    int m_Layer = 0;
    static inline std::uint64_t s_LayerRevision = 0;
    static inline std::uint64_t s_DestructionRevision = 0;
    Transform m_Transform;
    std::string m_Name;
    std::vector<Component*> m_Components;
    std::vector<std::unique_ptr<Component>> m_OwnedComponents;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = false;
    // While a hierarchy is being built (a template copy), hooks wait until it is complete.
    bool m_HooksHeld = false;
    bool m_SurvivesSceneLoads = false;
    bool m_DestroyRequested = false;
    bool m_Destroyed = false;
};

template <typename T>
T* SceneObject::GetComponent() const
{
    for (Component* component : m_Components) {
        if (T* typed = dynamic_cast<T*>(component)) {
            return typed;
        }
    }
    return nullptr;
}

template <typename T>
void SceneObject::GetComponents(std::vector<T*>& out) const
{
    for (Component* component : m_Components) {
        if (T* typed = dynamic_cast<T*>(component)) {
            out.push_back(typed);
        }
    }
}

template <typename T>
T* SceneObject::GetComponentInParent(bool includeInactive) const
{
    for (const Transform* at = &m_Transform; at != nullptr; at = at->Parent()) {
        const SceneObject& object = at->GetSceneObject();
        if (includeInactive || object.ActiveInHierarchy()) {
            if (T* found = object.GetComponent<T>()) {
                return found;
            }
        }
    }
    return nullptr;
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const
{
    if (!includeInactive && !m_ActiveInHierarchy) {
        return nullptr;
    }
    if (T* found = GetComponent<T>()) {
        return found;
    }
    for (int i = 0; i < m_Transform.ChildCount(); ++i) {
        if (T* found = m_Transform.GetChild(i)->GetSceneObject().GetComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

template <typename T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const
{
    if (!includeInactive && !m_ActiveInHierarchy) {
        return;
    }
    GetComponents(out);
    for (int i = 0; i < m_Transform.ChildCount(); ++i) {
        m_Transform.GetChild(i)->GetSceneObject().GetComponentsInChildren(out, includeInactive);
    }
}

} // namespace engine

#include "engine/core/Component.h"
