#pragma once

#include "engine/assets/JsonFwd.h"
#include "engine/core/Object.h"
#include "engine/math/Pose.h"

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace engine {

class ObjectDocument;
class SceneObject;
class Transform;

// A scene-object hierarchy stored as an asset ({"root": {...}}), copied into the world on
// demand. Loaded through Assets::LoadTemplate (or Assets::Load<Template>); the instance id is
// the template's identity for the run.
//
// A copy is built whole before anything runs: every object and component exists, every field
// is configured and every reference resolved, then creation and enable hooks run. The copy is
// active or inactive as the template's root is; an inactive copy runs its hooks when first
// activated.
class Template final : public Object {
public:
    ~Template() override;

    // The asset path it was loaded from ("Templates/Player").
    const std::string& Path() const { return m_Path; }
    // The root object as the template describes it.
    const std::string& Name() const;
    bool ActiveSelf() const;
    Pose LocalPose() const;
    // False for a template whose file failed to load (copies are then refused).
    bool IsValid() const { return m_State == State::Ready; }

    // Whether the root object has a component of type (or derived from it): what a caller can
    // check before it relies on a copy having one.
    bool RootHasComponent(std::type_index type) const;
    template <typename T>
    bool RootHas() const
    {
        return RootHasComponent(typeid(T));
    }

    // A copy under parent (or a root) at the template root's own local pose. Null, with a
    // logged error, when the template is not valid or parent is being destroyed.
    SceneObject* Instantiate(Transform* parent = nullptr) const;
    // A copy under parent (or a root) placed at worldPose.
    SceneObject* Instantiate(const Pose& worldPose, Transform* parent = nullptr) const;

private:
    friend class Assets;
    friend class ObjectDocument;

    enum class State { Loading, Ready, Failed };

    explicit Template(std::string path);
    bool Load(const Json& document);
    SceneObject* Copy(Transform* parent, const Pose* worldPose) const;

    std::string m_Path;
    std::unique_ptr<ObjectDocument> m_Document;
    State m_State = State::Loading;
};

} // namespace engine
