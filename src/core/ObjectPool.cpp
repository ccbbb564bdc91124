/*
 * Hands out copies of templates and takes them back deactivated, so that a later request for the
 * same template can reuse one. Idle copies wait in a stack per template instance id, while a
 * second map records which template a handed-out copy came from; Get writes that record and Return
 * consumes it to find the stack. The static calls share one current pool, which enabling a pool
 * installs when none is initialised. Disabling a pool only arms a listener, and the next scene
 * unload then clears the statics.
 */
#include "src/core/ObjectPool.h"

#include "engine/assets/FieldList.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/World.h"
#include "engine/math/Pose.h"

#include <string>

namespace chase {

CHASE_STARTUP_HOOK(ObjectPool::DomainReset);

void PreloadedTemplate::Describe(engine::FieldList<PreloadedTemplate>& fields)
{
    fields.Add("template", &PreloadedTemplate::m_Template);
    fields.Add("count", &PreloadedTemplate::m_Count);
}

void ObjectPool::Describe(engine::FieldList<ObjectPool>& fields)
{
    fields.Add("m_PreloadedTemplates", &ObjectPool::m_PreloadedTemplates);
}

ObjectPool* ObjectPool::Instance()
{
    if (ObjectPool* pool = s_Instance.Get(); pool != nullptr && s_IsInitialized) {
        return pool;
    }
    // Its enable step makes the new pool the instance.
    engine::SceneObject* object = engine::SceneObject::Create(std::string(ObjectName));
    ObjectPool* pool = object->AddComponent<ObjectPool>();
    // OnEnable leaves s_Instance alone while s_IsInitialized is set, so if the handle is null but
    // the flag is still true, this assignment is what keeps the result from being null.
    if (s_Instance.Get() == nullptr) {
        s_Instance = pool; // a pool made while another claims to be initialised still serves
    }
    return s_Instance.Get();
}

engine::SceneObject* ObjectPool::Get(const engine::Template& sceneObjectTemplate)
{
    return Get(sceneObjectTemplate, engine::Vector3::Zero(), engine::Quaternion::Identity(), nullptr);
}

engine::SceneObject* ObjectPool::Get(const engine::Template& sceneObjectTemplate, const engine::Vector3& position,
                                     const engine::Quaternion& rotation)
{
    return Get(sceneObjectTemplate, position, rotation, nullptr);
}

engine::SceneObject* ObjectPool::Get(const engine::Template& sceneObjectTemplate, const engine::Vector3& position,
                                     const engine::Quaternion& rotation, engine::Transform* parent)
{
    return Instance()->GetInternal(sceneObjectTemplate, position, rotation, parent);
}

engine::SceneObject* ObjectPool::GetInternal(const engine::Template& sceneObjectTemplate,
                                             const engine::Vector3& position, const engine::Quaternion& rotation,
                                             engine::Transform* parent)
{
    const std::int32_t key = sceneObjectTemplate.InstanceId();
    engine::SceneObject* copy = GetExistObject(key);
    if (copy == nullptr) {
        copy = sceneObjectTemplate.Instantiate(engine::Pose{position, rotation}, parent);
        if (copy == nullptr) {
            return nullptr; // the template could not be copied; the asset layer said why
        }
    } else {
        engine::Transform& transform = copy->GetTransform();
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        transform.SetParent(parent, true);
        // Activation comes last, so code that runs on it already sees the new position, rotation
        // and parent.
        copy->SetActive(true);
    }
    // Reused copies need this as much as new ones: their earlier Return erased the record, and
    // without it the next Return would be refused with an error.
    m_CreatedSceneObjects[copy->InstanceId()] = key;
    return copy;
}

// Takes the most recently returned copy first. With a usable copy below a destroyed one, the first
// turn discards the top handle and the second returns the other. Null tells GetInternal to
// instantiate.
engine::SceneObject* ObjectPool::GetExistObject(std::int32_t originalInstanceId)
{
    const auto stack = m_SceneObjectPool.find(originalInstanceId);
    if (stack == m_SceneObjectPool.end()) {
        return nullptr;
    }
    // Copies destroyed by other code while idle are dropped on the way.
    while (!stack->second.empty()) {
        engine::SceneObject* copy = stack->second.back().Get();
        stack->second.pop_back();
        if (copy != nullptr && !copy->IsDestroying()) {
            return copy;
        }
    }
    return nullptr;
}

namespace {

// True when the object or one of its parents is destroyed or waits for destruction at the end of
// the frame, which takes the whole hierarchy with it.
bool IsGoingAway(const engine::SceneObject& object)
{
    for (const engine::Transform* node = &object.GetTransform(); node != nullptr; node = node->Parent()) {
        if (node->GetSceneObject().IsDestroying()) {
            return true;
        }
    }
    return false;
}

} // namespace

void ObjectPool::Return(engine::SceneObject& copy)
{
    // Reads the handle directly because Instance() would build a pool just to take a copy back.
    // Without a usable pool the copy is left as it is.
    ObjectPool* pool = s_Instance.Get();
    if (pool == nullptr || !s_IsInitialized || pool->IsDestroying()) {
        return;
    }
    pool->ReturnInternal(copy);
}

void ObjectPool::ReturnInternal(engine::SceneObject& copy)
{
    // The record is gone after the first return, so returning the same copy twice ends here and
    // cannot put it on the stack twice.
    const auto entry = m_CreatedSceneObjects.find(copy.InstanceId());
    if (entry == m_CreatedSceneObjects.end()) {
        engine::Log::Error("{} (SceneObject) is not a Pool Object. To use PoolObject you have to Instantiate object "
                           "via ObjectPool.Get",
                           copy.Name());
        return;
    }
    // Read before the erase, which invalidates the iterator.
    const std::int32_t originalInstanceId = entry->second;
    m_CreatedSceneObjects.erase(entry);
    // A copy torn down with its owner (a character destroyed at the end of a game or at quit)
    // cannot be idle again: forget it instead of parking a dying object in the pool.
    if (IsGoingAway(copy)) {
        return;
    }
    ReturnInternal(copy, originalInstanceId);
}

void ObjectPool::ReturnInternal(engine::SceneObject& copy, std::int32_t originalInstanceId)
{
    copy.SetActive(false);
    // Moving the copy under the pool detaches it from its former parent, whose destruction would
    // otherwise take the idle copy with it.
    copy.GetTransform().SetParent(&GetTransform(), true);
    m_SceneObjectPool[originalInstanceId].emplace_back(&copy);
}

// True only while a copy is handed out; an idle copy has no record and gives false. Asking creates
// the pool if there is none.
bool ObjectPool::IsPoolObject(const engine::SceneObject& copy) { return Instance()->IsPoolObjectInternal(copy); }

bool ObjectPool::IsPoolObjectInternal(const engine::SceneObject& copy) const
{
    return m_CreatedSceneObjects.contains(copy.InstanceId());
}

void ObjectPool::PreloadTemplates(std::span<const PreloadedTemplate> list)
{
    std::vector<engine::SceneObject*> taken;
    for (const PreloadedTemplate& entry : list) {
        if (entry.Template() == nullptr || entry.Count() <= 0) {
            continue;
        }
        taken.clear();
        // All copies are held before the first is returned; returning each at once would make Get
        // hand out the same one again. Idle copies count towards the total: with 2 idle and a
        // count of 5, this instantiates 3 and leaves 5 idle.
        for (int i = 0; i < entry.Count(); ++i) {
            if (engine::SceneObject* copy = Get(*entry.Template())) {
                taken.push_back(copy);
            }
        }
        for (engine::SceneObject* copy : taken) {
            Return(*copy);
        }
    }
}

void ObjectPool::MarkAsPersistent() { Instance()->GetSceneObject().SetSurvivesSceneLoads(true); }

void ObjectPool::DomainReset()
{
    s_IsInitialized = false;
    s_Instance.Reset();
}

void ObjectPool::OnEnable()
{
    // The first pool enabled stays the current one; another enabled while the flag is set does not
    // replace it.
    if (s_IsInitialized) {
        return;
    }
    s_Instance = this;
    s_IsInitialized = true;
    if (m_ListeningForUnload) {
        engine::World::Current().SceneUnloaded.RemoveListener(
            engine::Callback<void()>::Bind<&ObjectPool::SceneUnloaded>(this));
        m_ListeningForUnload = false;
    }
}

void ObjectPool::OnDisable()
{
    // The flag keeps repeated disabling from adding the listener twice. The statics stay untouched
    // here, so the pool can still be found until the scene unloads.
    if (!m_ListeningForUnload) {
        engine::World::Current().SceneUnloaded.AddListener(
            engine::Callback<void()>::Bind<&ObjectPool::SceneUnloaded>(this));
        m_ListeningForUnload = true;
    }
}

void ObjectPool::SceneUnloaded()
{
    s_IsInitialized = false;
    s_Instance.Reset();
    // A freshly bound callback equals the one added in OnDisable, having the same receiver and
    // method, so the listener fires once per registration.
    engine::World::Current().SceneUnloaded.RemoveListener(
        engine::Callback<void()>::Bind<&ObjectPool::SceneUnloaded>(this));
    m_ListeningForUnload = false;
}

void ObjectPool::OnStart()
{
    if (!m_PreloadedTemplates.empty()) {
        // Preloading goes through the static Get and Return, so the copies land in the current
        // pool, which need not be this one.
        PreloadTemplates(m_PreloadedTemplates);
    }
}

} // namespace chase
