/*
 * Creates scene objects, switches them on and off, and takes them apart. The world owns each
 * object, while each object owns its components and is linked into the hierarchy through its
 * embedded transform. Changes to the active state run downwards: PropagateActive combines an
 * object's own flag with its parent's result and passes a change on to the children. Destruction
 * goes through the whole subtree in separate passes (mark, disable, finish) before the top object
 * is detached and handed to the world for burial.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

SceneObject::SceneObject(std::string name) : m_Transform(*this), m_Name(std::move(name)) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name, Transform* parent, bool active)
{
    // A parent whose destruction has only been requested is refused as well, so callers must be
    // ready for null.
    if (parent != nullptr && parent->GetSceneObject().IsDestroying()) {
        Log::Error("SceneObject.Create: '{}' cannot be created under the destroyed object '{}'", name,
                   parent->GetSceneObject().Name());
        return nullptr;
    }
    World& world = World::Current();
    SceneObject* object = world.AddObject(std::unique_ptr<SceneObject>(new SceneObject(std::move(name))));
    object->m_ActiveSelf = active;
    // The parent must be set before Siblings() is called, because that picks the list to join: the
    // parent's children, or the world's roots when the parent is null.
    object->m_Transform.m_Parent = parent;
    object->m_Transform.Siblings().push_back(&object->m_Transform);
    object->PropagateActive();
    return object;
}

void SceneObject::SetActive(bool active)
{
    // Only a completed mark blocks this: after a deferred Destroy the object can still be switched
    // for the rest of the frame.
    if (m_Destroyed) {
        Log::Error("SceneObject.SetActive: '{}' is destroyed", m_Name);
        return;
    }
    if (active == m_ActiveSelf) {
        return;
    }
    m_ActiveSelf = active;
    PropagateActive();
}

void SceneObject::SetLayer(int layer)
{
    if (layer < 0 || layer >= LayerCount) {
        Log::Error("SceneObject.SetLayer: layer {} of '{}' is outside 0 to {}", layer, m_Name, LayerCount - 1);
        return;
    }
    // Setting the same layer again leaves the revision alone, so whoever watches it does no
    // needless work.
    if (layer != m_Layer) {
        m_Layer = layer;
        ++s_LayerRevision;
    }
}

void SceneObject::SetSurvivesSceneLoads(bool survives)
{
    if (survives && m_Transform.Parent() != nullptr) {
        m_Transform.SetParent(nullptr);
    }
    m_SurvivesSceneLoads = survives;
}

void SceneObject::PropagateActive()
{
    const Transform* parent = m_Transform.Parent();
    // An object with its own flag set under an inactive parent comes out inactive, yet keeps that
    // flag, so it returns when the parent does.
    const bool active = m_ActiveSelf && !m_Destroyed &&
                        (parent == nullptr || parent->GetSceneObject().m_ActiveInHierarchy);
    if (active == m_ActiveInHierarchy) {
        return;
    }
    m_ActiveInHierarchy = active;
    if (!active) {
        for (Component* component : m_Components) {
            component->StopAllRoutines();
        }
    }
    // Hooks may change this object again (or its children); a nested change has then already
    // brought everything in line, so the walk stops where the state it was made for has gone.
    for (std::size_t i = 0; i < m_Components.size() && m_ActiveInHierarchy == active; ++i) {
        m_Components[i]->Refresh();
    }
    for (std::size_t i = 0; i < m_Transform.m_Children.size() && m_ActiveInHierarchy == active; ++i) {
        m_Transform.m_Children[i]->m_Object->PropagateActive();
    }
}

bool SceneObject::AttachComponent(std::unique_ptr<Component> component)
{
    if (IsDestroying()) {
        Log::Error("SceneObject.AddComponent: '{}' is being destroyed", m_Name);
        return false;
    }
    Component& added = *component;
    // The back pointer and both lists are filled in before Refresh(), since the hooks it may run
    // can already look up the object and its components.
    added.m_SceneObject = this;
    m_Components.push_back(&added);
    m_OwnedComponents.push_back(std::move(component));
    World::Current().RegisterComponent(added);
    added.Refresh();
    return true;
}

void SceneObject::RemoveComponent(Component& component)
{
    // The component must be attached to this object, as neither search handles a miss. Ownership
    // moves to the world before the emptied slot is erased, so the erase itself destroys nothing.
    m_Components.erase(std::find(m_Components.begin(), m_Components.end(), &component));
    auto owned = std::find_if(m_OwnedComponents.begin(), m_OwnedComponents.end(),
                              [&](const std::unique_ptr<Component>& entry) { return entry.get() == &component; });
    World::Current().BuryComponent(std::move(*owned));
    m_OwnedComponents.erase(owned);
}

void SceneObject::Destroy(SceneObject* object)
{
    if (object == nullptr || object->IsDestroying()) {
        return;
    }
    // Only this object is flagged; its children do not report IsDestroying() until MarkDestroyed
    // reaches them.
    object->m_DestroyRequested = true;
    ++s_DestructionRevision;
    World::Current().RequestDestroy(*object);
}

void SceneObject::DestroyImmediate(SceneObject* object)
{
    // Tests m_Destroyed alone, so an object already waiting for its deferred destruction still
    // gets through.
    if (object == nullptr || object->m_Destroyed) {
        return;
    }
    // Marked first, all the way down, so that hooks running below cannot add to the hierarchy
    // or destroy parts of it a second time.
    ++s_DestructionRevision;
    object->MarkDestroyed();
    // The whole subtree is disabled before any part of it is finished, so no component is finished
    // while another is still waiting to be disabled.
    object->DisableForDestroy();
    object->FinishDestroy();
    object->m_Transform.Detach();
    World::Current().BuryObject(*object);
    // What was checked again while the hooks above ran saw handles that are empty now.
    ++s_DestructionRevision;
}

void SceneObject::MarkDestroyed()
{
    m_Destroyed = true;
    for (Transform* child : m_Transform.m_Children) {
        child->m_Object->MarkDestroyed();
    }
}

void SceneObject::DisableForDestroy()
{
    for (std::size_t i = 0; i < m_Components.size(); ++i) {
        m_Components[i]->DisableForDestroy();
    }
    for (std::size_t i = 0; i < m_Transform.m_Children.size(); ++i) {
        m_Transform.m_Children[i]->m_Object->DisableForDestroy();
    }
    // Cleared last, so the flag keeps its value while the components and children are being
    // disabled.
    m_ActiveInHierarchy = false;
}

void SceneObject::FinishDestroy()
{
    for (std::size_t i = 0; i < m_Components.size(); ++i) {
        m_Components[i]->FinishDestroy();
    }
    for (std::size_t i = 0; i < m_Transform.m_Children.size(); ++i) {
        SceneObject& child = *m_Transform.m_Children[i]->m_Object;
        child.FinishDestroy();
        World::Current().BuryObject(child);
    }
    // The handle is released after the components and children have finished, so it still holds
    // during their teardown.
    ReleaseHandle();
}

} // namespace engine
