#pragma once

#include "src/core/TypeName.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/World.h"

#include <mutex>
#include <string>

namespace chase {

// The base of a single-instance component T (class GameManager : public Singleton<GameManager>).
//
// Instance finds the one T: the cached one while it lives, else the first active T in the loaded
// scenes, else a new one on a new scene object named "[S] " plus T's class name, which alone is
// marked to survive scene loads. Nothing destroys a second T: a duplicate placed in a scene stays,
// and Instance keeps returning the cached one.
//
// Once the instance is destroyed (a scene change, say) or the application quits, Instance yields
// null until a T is created again; the next call then finds that one. A duplicate destroyed while
// the instance lives changes nothing. Callers test for null, above all
// in their own destruction steps.
//
// Derived classes that override OnCreate or OnDestroy call the base's first. The static state of
// each T is reset once per application start by the engine's start-up hook. Main thread only; the
// lock only guards lookup and creation.
template <typename T>
class Singleton : public engine::Component {
public:
    static T* Instance();
    // The one T if there is one (cached, or found in the loaded scenes); never makes one.
    static T* Existing();
    static bool ApplicationIsQuitting() { return s_ApplicationIsQuitting; }

protected:
    Singleton() { static_cast<void>(s_ResetRegistered); }

    // The creation step.
    void OnCreate() override { s_ApplicationIsQuitting = false; }
    // The application-quit step: no instance is handed out any more while the game shuts down.
    void OnApplicationQuit() override { s_ApplicationIsQuitting = true; }
    // The destruction step. Only the instance handed out (or any T, while none is) ends it: a
    // duplicate going away leaves the one in use in place.
    void OnDestroy() override
    {
        const T* current = s_Instance.Get();
        if (current == nullptr || current == static_cast<const T*>(this)) {
            s_ApplicationIsQuitting = true;
        }
    }

private:
    static void DomainReset()
    {
        s_Instance.Reset();
        s_ApplicationIsQuitting = false;
    }

    // Recursive: creating a T runs its creation step inside the lock, and that step may ask for
    // the instance again (it then finds the T being created).
    static inline std::recursive_mutex s_Lock;
    static inline bool s_ApplicationIsQuitting = false;
    static inline engine::WeakHandle<T> s_Instance;
    // Made part of the program by the constructor using it, so every T that can be made resets.
    static inline const bool s_ResetRegistered = engine::StartupHooks::Register(&DomainReset, TypeNameOf<T>());
};

template <typename T>
T* Singleton<T>::Instance()
{
    if (s_ApplicationIsQuitting) {
        return nullptr;
    }
    const std::lock_guard<std::recursive_mutex> lock(s_Lock);
    if (s_Instance.Get() == nullptr && engine::Runtime::Current() != nullptr) {
        T* found = engine::World::Current().template FindComponent<T>();
        if (found != nullptr) {
            s_Instance = found;
        } else {
            engine::SceneObject* object = engine::SceneObject::Create(std::string("[S] ").append(TypeNameOf<T>()));
            T* created = object->AddComponent<T>();
            s_Instance = created;
            object->SetSurvivesSceneLoads(true);
        }
    }
    return s_Instance.Get();
}

template <typename T>
T* Singleton<T>::Existing()
{
    if (s_ApplicationIsQuitting) {
        return nullptr;
    }
    const std::lock_guard<std::recursive_mutex> lock(s_Lock);
    if (s_Instance.Get() == nullptr && engine::Runtime::Current() != nullptr) {
        s_Instance = engine::World::Current().template FindComponent<T>();
    }
    return s_Instance.Get();
}

} // namespace chase
