#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "support/RuntimeFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace chase::testing {

// Writes the contact hooks of its object into a shared journal as "Self:Hook:Other", where Other is
// the name of the other collider's object. An action can run inside a hook.
class ContactRecorder : public engine::Component {
public:
    using Action = std::function<void(engine::Collider& other)>;

    explicit ContactRecorder(std::vector<std::string>& journal) : m_Journal(&journal) {}

    Action OnBegin;

protected:
    void OnContactBegin(engine::Collider& other) override
    {
        Write("Begin", other);
        if (OnBegin) {
            OnBegin(other);
        }
    }
    void OnTriggerEnter(engine::Collider& other) override { Write("Enter", other); }
    void OnTriggerExit(engine::Collider& other) override { Write("Exit", other); }

private:
    void Write(const char* hook, engine::Collider& other)
    {
        m_Journal->push_back(GetSceneObject().Name() + ":" + hook + ":" + other.GetSceneObject().Name());
    }

    std::vector<std::string>* m_Journal;
};

// A runtime with a physics world, and small builders for the scenes of the physics tests. Steps
// are the default fixed step of 0.02 s.
class PhysicsTest : public RuntimeTest {
protected:
    static constexpr float Step = 0.02f;
    static constexpr float Gravity = 9.81f;

    ~PhysicsTest() override { engine::Physics::ResetSettings(); }

    void StepTimes(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            m_Physics.SimulateStep(Step);
        }
    }

    static engine::SceneObject* Make(const std::string& name, const engine::Vector3& position, int layer = 0,
                                     engine::Transform* parent = nullptr)
    {
        engine::SceneObject* object = engine::SceneObject::Create(name, parent);
        object->GetTransform().SetPosition(position);
        object->SetLayer(layer);
        return object;
    }

    static engine::BoxCollider* AddBox(engine::SceneObject& object, const engine::Vector3& size)
    {
        auto* box = object.AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        return box;
    }

    static engine::SphereCollider* AddSphere(engine::SceneObject& object, float radius)
    {
        auto* sphere = object.AddComponent<engine::SphereCollider>();
        sphere->SetRadius(radius);
        return sphere;
    }

    // A static box 20 m wide and 1 m thick whose top is at y = 0.
    static engine::SceneObject* MakeFloor(int layer = 0)
    {
        engine::SceneObject* floor = Make("Floor", {0.0f, -0.5f, 0.0f}, layer);
        AddBox(*floor, {20.0f, 1.0f, 20.0f});
        return floor;
    }

    // A dynamic ball of the given radius (m) and mass (kg).
    static engine::PhysicsBody* MakeBall(const std::string& name, const engine::Vector3& position, float radius = 0.5f,
                                         float mass = 1.0f, int layer = 0)
    {
        engine::SceneObject* ball = Make(name, position, layer);
        auto* body = ball->AddComponent<engine::PhysicsBody>();
        body->SetMass(mass);
        AddSphere(*ball, radius);
        return body;
    }

    engine::PhysicsWorld m_Physics{m_Runtime};
    std::vector<std::string> m_Journal;
};

} // namespace chase::testing
