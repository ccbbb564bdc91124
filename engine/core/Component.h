#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <string_view>

namespace engine {

class Collider;
class SceneObject;
class Transform;

// Behaviour attached to a scene object. The engine calls the hooks below; for one component the
// order is always
//
//     OnCreate -> OnEnable -> OnStart -> (OnStep | OnUpdate | OnLateUpdate)* -> OnDisable -> OnDestroy
//
// - OnCreate runs once, when the object is first active in the hierarchy; every component of a
//   new hierarchy exists and is configured before the first OnCreate of that hierarchy runs.
// - OnEnable / OnDisable run each time the component starts or stops being both enabled and on an
//   object active in the hierarchy; OnDisable also runs before OnDestroy.
// - OnStart runs once, before the component's first per-frame update; a component that is never
//   enabled and active never starts.
// - OnStep runs every fixed physics step, OnUpdate every frame, OnLateUpdate after every
//   component's OnUpdate of the frame; all three only for started, enabled components on active
//   objects, in the order the components were created.
// - OnDestroy runs once, only for a component whose OnCreate ran.
class Component : public Object {
public:
    ~Component() override;

    SceneObject& GetSceneObject() const { return *m_SceneObject; }
    Transform& GetTransform() const;

    // The component's own switch; the hooks also need the object to be active in the hierarchy.
    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return m_Live; }
    // True from the moment destruction was asked for (deferred or not).
    bool IsDestroying() const { return m_DestroyRequested || m_Destroyed; }

    // Lookups on the scene object (see SceneObject).
    template <typename T>
    T* GetComponent() const;

    // Starts a routine hosted by this component; its first step runs before this returns. The
    // returned handle stops it; a routine that was stopped and is started again continues at
    // once from where it stopped. Refused with a logged error on an inactive object.
    Routine StartRoutine(Routine routine);
    void StopRoutine(const Routine& routine);
    void StopAllRoutines();

    // Destroys the component at the end of this frame.
    static void Destroy(Component* component);
    // Destroys the component now: OnDisable, OnDestroy, and every handle to it reads empty.
    static void DestroyImmediate(Component* component);

    // The component's class name as registered for templates (empty when unregistered).
    virtual std::string_view TypeName() const { return {}; }

protected:
    Component() = default;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    // The empty per-frame hooks tell the world that the class does not override them, and the
    // world stops calling them for this component: an override must not call these base ones.
    virtual void OnStep();
    virtual void OnUpdate();
    virtual void OnLateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics contacts, delivered after the step to the components of the object that owns the
    // body and of the object that owns the collider.
    virtual void OnContactBegin(Collider& /*other*/) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    // The application window gained or lost the input focus.
    virtual void OnFocusChanged(bool /*hasFocus*/) {}
    // The application is about to quit: runs for live components before everything is destroyed.
    virtual void OnApplicationQuit() {}

private:
    friend class SceneObject;
    friend class World;
    friend class ContactDispatch;
    friend class RoutineScheduler;

    // Brings the hooks in line with the component's state: creates, enables or disables it.
    void Refresh();
    void DisableForDestroy();
    void FinishDestroy();

    SceneObject* m_SceneObject = nullptr;
    // Position in the world's creation-ordered list.
    std::size_t m_DispatchIndex = 0;
    int m_RoutineCount = 0;
    bool m_Enabled = true;
    bool m_Created = false;
    bool m_Live = false;
    bool m_Started = false;
    bool m_PendingStart = false;
    bool m_DestroyRequested = false;
    bool m_Destroyed = false;
};

} // namespace engine

#include "engine/core/SceneObject.h"

namespace engine {

template <typename T>
T* Component::GetComponent() const
{
    return m_SceneObject->GetComponent<T>();
}

} // namespace engine
