/*
 * Drives a component through its lifecycle hooks from a few flags. SetEnabled leads into Refresh,
 * which compares the wanted state with m_Created and m_Live and calls only the hooks needed to
 * close the gap. Destruction is either handed to the world (Destroy) or run at once
 * (DestroyImmediate), which ends in FinishDestroy, where the component is unregistered and its
 * handle released. Each flag is set before the hook it belongs to, because a hook may call back
 * into these methods.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"

namespace engine {

void Component::OnStep() { World::Current().MarkEmptyHook(*this, World::StepHook); }
void Component::OnUpdate() { World::Current().MarkEmptyHook(*this, World::UpdateHook); }
void Component::OnLateUpdate() { World::Current().MarkEmptyHook(*this, World::LateUpdateHook); }

Component::~Component() = default;

Transform& Component::GetTransform() const { return m_SceneObject->GetTransform(); }

void Component::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled) {
        return;
    }
    m_Enabled = enabled;
    Refresh();
}

void Component::Refresh()
{
    const SceneObject& object = *m_SceneObject;
    // A switch made while hooks are held is not lost: m_Enabled keeps it for the next Refresh to
    // read.
    if (object.m_HooksHeld || object.m_Destroyed || m_Destroyed) {
        return;
    }
    if (!m_Created) {
        if (!object.m_ActiveInHierarchy) {
            return;
        }
        m_Created = true;
        OnCreate();
    }
    // Each step re-reads the state: the hook before it may have switched the object or the
    // component off (or destroyed it).
    const bool shouldBeLive = m_Enabled && object.m_ActiveInHierarchy && !m_Destroyed;
    if (shouldBeLive && !m_Live) {
        m_Live = true;
        World::Current().RefreshHooks(*this);
        // While m_PendingStart is set, a component switched off and on again before it has started
        // is not queued twice.
        if (!m_Started && !m_PendingStart) {
            m_PendingStart = true;
            World::Current().m_PendingStarts.emplace_back(this);
        }
        OnEnable();
    } else if (!shouldBeLive && m_Live) {
        m_Live = false;
        World::Current().RefreshHooks(*this);
        OnDisable();
    }
}

void Component::DisableForDestroy()
{
    if (m_Live) {
        m_Live = false;
        World::Current().RefreshHooks(*this);
        OnDisable();
    }
    StopAllRoutines();
}

void Component::FinishDestroy()
{
    m_Destroyed = true;
    if (m_Created) {
        OnDestroy();
    }
    // A destroy hook may have started a routine; it must not outlive its host.
    StopAllRoutines();
    World::Current().UnregisterComponent(*this);
    ReleaseHandle();
}

void Component::Destroy(Component* component)
{
    if (component == nullptr || component->IsDestroying() || component->m_SceneObject->IsDestroying()) {
        return;
    }
    // Makes IsDestroying true, so a second Destroy is ignored. Refresh does not test this flag, so
    // the component can still be switched on and off until it is really destroyed.
    component->m_DestroyRequested = true;
    World::Current().RequestDestroy(*component);
}

void Component::DestroyImmediate(Component* component)
{
    if (component == nullptr || component->m_Destroyed) {
        return;
    }
    // Marked before any hook runs: if OnDisable calls SetEnabled or DestroyImmediate on this
    // component, the nested call returns early and no hook runs twice.
    component->m_Destroyed = true;
    if (component->m_Live) {
        component->m_Live = false;
        World::Current().RefreshHooks(*component);
        component->OnDisable();
    }
    component->StopAllRoutines();
    component->FinishDestroy();
    if (!component->m_SceneObject->m_Destroyed) {
        component->m_SceneObject->RemoveComponent(*component);
    }
}

Routine Component::StartRoutine(Routine routine)
{
    Runtime* runtime = Runtime::Current();
    if (runtime == nullptr) {
        Log::Error("StartRoutine: no runtime is running");
        return routine;
    }
    runtime->Routines().Start(*this, routine);
    return routine;
}

void Component::StopRoutine(const Routine& routine)
{
    if (Runtime* runtime = Runtime::Current()) {
        runtime->Routines().Stop(routine);
    }
}

void Component::StopAllRoutines()
{
    if (m_RoutineCount == 0) {
        return;
    }
    if (Runtime* runtime = Runtime::Current()) {
        runtime->Routines().StopAll(*this);
    }
}

} // namespace engine
