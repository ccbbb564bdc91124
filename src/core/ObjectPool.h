#pragma once

#include "src/core/PreloadedTemplate.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class SceneObject;
class Template;
class Transform;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

// Idle copies of templates, handed out with Get and given back with Return. Given-back copies
// are deactivated and parked under the pool's own scene object until the next Get of the same
// template; the copy given back last is handed out first.
//
// The pool in use is made on first use on a scene object named "[CoreKit] ObjectPool". It
// forgets itself when the scene holding it is unloaded, unless MarkAsPersistent made it survive
// scene loads. Identities are the engine's instance ids. Main thread only.
class ObjectPool : public engine::Component {
public:
    static constexpr std::string_view ObjectName = "[CoreKit] ObjectPool";

    static void Describe(engine::FieldList<ObjectPool>& fields);

    // The pool in use, made on first use.
    static ObjectPool* Instance();

    // A copy at the world origin with the identity rotation, no parent.
    static engine::SceneObject* Get(const engine::Template& sceneObjectTemplate);
    static engine::SceneObject* Get(const engine::Template& sceneObjectTemplate, const engine::Vector3& position,
                                    const engine::Quaternion& rotation);
    static engine::SceneObject* Get(const engine::Template& sceneObjectTemplate, const engine::Vector3& position,
                                    const engine::Quaternion& rotation, engine::Transform* parent);
    // Gives a copy back. Misuse (a copy the pool did not hand out, or one given back twice) is
    // logged; with no pool alive it is ignored.
    static void Return(engine::SceneObject& copy);
    // True when the copy was handed out by the pool and not yet given back.
    static bool IsPoolObject(const engine::SceneObject& copy);
    // Makes sure the pool holds at least each entry's count of idle copies.
    static void PreloadTemplates(std::span<const PreloadedTemplate> list);
    static void MarkAsPersistent();
    // Start-up reset: no pool is the instance any more.
    static void DomainReset();

    // Templates prepared when the pool first starts (a scene setting).
    std::vector<PreloadedTemplate> m_PreloadedTemplates;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    engine::SceneObject* GetInternal(const engine::Template& sceneObjectTemplate, const engine::Vector3& position,
                                     const engine::Quaternion& rotation, engine::Transform* parent);
    engine::SceneObject* GetExistObject(std::int32_t originalInstanceId);
    bool IsPoolObjectInternal(const engine::SceneObject& copy) const;
    void ReturnInternal(engine::SceneObject& copy);
    void ReturnInternal(engine::SceneObject& copy, std::int32_t originalInstanceId);
    void SceneUnloaded();

    // Template identity -> idle copies, the top at the back.
    std::unordered_map<std::int32_t, std::vector<engine::WeakHandle<engine::SceneObject>>> m_SceneObjectPool;
    // Copy identity -> template identity, for every copy handed out.
    std::unordered_map<std::int32_t, std::int32_t> m_CreatedSceneObjects;
    bool m_ListeningForUnload = false;

    static inline engine::WeakHandle<ObjectPool> s_Instance;
    static inline bool s_IsInitialized = false;
};

} // namespace chase
