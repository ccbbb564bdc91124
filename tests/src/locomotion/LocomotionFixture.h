#pragma once

#include "app/chase/ChaseTypes.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Pose.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace chase::testing {

// A physics world and the test character "Walker" (tests/fixtures/locomotion): a capsule of
// radius 0.4 m and height 1.8 m on a dynamic body, the motor with its constructor's values,
// third- then first-person movement, the player's input and handler. Motor tests step the motor
// and the world by hand at the default 0.02 s step; tests of the handlers run frames.
class LocomotionTest : public RuntimeTest {
protected:
    static constexpr float Step = 0.02f;
    static constexpr float Radius = 0.4f;

    LocomotionTest()
    {
        RegisterChaseTypes();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/tests/fixtures/locomotion");
    }
    ~LocomotionTest() override
    {
        engine::Physics::ResetSettings();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/assets");
    }

    // A static box on layer 0 centred at `center` (m).
    static engine::SceneObject* MakeBox(const std::string& name, const engine::Vector3& center,
                                        const engine::Vector3& size)
    {
        engine::SceneObject* box = engine::SceneObject::Create(name);
        box->GetTransform().SetPosition(center);
        box->AddComponent<engine::BoxCollider>()->SetSize(size);
        return box;
    }

    // A 40 m square floor whose top is at y = top.
    static engine::SceneObject* MakeFloor(float top = 0.0f)
    {
        return MakeBox("Floor", {0.0f, top - 0.5f, 0.0f}, {40.0f, 1.0f, 40.0f});
    }

    // The walker standing at `position` (its capsule's bottom), facing `yaw` degrees.
    static CharacterLocomotion& MakeWalker(const engine::Vector3& position, float yaw = 0.0f)
    {
        const auto walker = engine::Assets::LoadTemplate("Templates/Walker");
        EXPECT_NE(walker, nullptr);
        engine::SceneObject* object =
            walker->Instantiate(engine::Pose{position, engine::Quaternion::Euler(0.0f, yaw, 0.0f)});
        return *object->GetComponent<CharacterLocomotion>();
    }

    // One physics step as the locomotion handler runs it, then the world's step.
    void StepMotor(CharacterLocomotion& motor, engine::Vector2 input, float yaw, int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            motor.Move(input.x, input.y, yaw, Step);
            motor.UpdateLocomotion();
            m_Physics.SimulateStep(Step);
        }
    }

    engine::PhysicsWorld m_Physics{m_Runtime};
};

} // namespace chase::testing
