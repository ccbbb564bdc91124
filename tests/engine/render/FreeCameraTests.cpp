/*
 * Flies a FreeCamera through scripted input and checks where it ends up and which way it faces.
 * SetUp registers the input system with the runtime before any frame runs, then builds an object
 * with a Camera and a FreeCamera. Scripted values hold from frame to frame until changed, so a
 * test sets them, runs frames and compares.
 */
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/FreeCamera.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::Input;
using engine::Vector3;

// Flies a free camera with the scripted device, 1/60 s a frame.
class FreeCameraTest : public chase::testing::RuntimeTest {
protected:
    void SetUp() override
    {
        // Input is static state: values scripted by an earlier test would otherwise steer this
        // camera.
        Input::Reset();
        m_Runtime.AddSystem(m_Input);
        engine::SceneObject* object = engine::SceneObject::Create("Camera");
        object->AddComponent<engine::Camera>();
        m_Camera = object->AddComponent<engine::FreeCamera>();
    }
    void TearDown() override { Input::Reset(); }

    void ExpectPosition(const Vector3& expected) const
    {
        const Vector3 position = m_Camera->GetTransform().Position();
        // The tolerance leaves room for rounding summed over many frame steps.
        EXPECT_NEAR(position.x, expected.x, 1e-3f);
        EXPECT_NEAR(position.y, expected.y, 1e-3f);
        EXPECT_NEAR(position.z, expected.z, 1e-3f);
    }

    engine::InputSystem m_Input;
    engine::FreeCamera* m_Camera = nullptr;
};

TEST_F(FreeCameraTest, FliesWhereItLooksAndFasterWhileRunning)
{
    Input::SetScriptedAxis("Vertical", 1.0f);
    m_Runtime.RunFrames(30);
    ExpectPosition({0.0f, 0.0f, 4.0f}); // 8 m/s for 0.5 s

    // A look of 90 degrees to the right in one frame; forward is then +x.
    Input::SetScriptedAxis("Vertical", 0.0f);
    Input::SetScriptedAxis("Mouse X", 90.0f);
    m_Runtime.RunFrame();
    // Back to zero, or the next 15 frames would keep turning the camera.
    Input::SetScriptedAxis("Mouse X", 0.0f);
    EXPECT_NEAR(m_Camera->Yaw(), 90.0f, 1e-4f);

    Input::SetScriptedAxis("Vertical", 1.0f);
    Input::SetScriptedButton("Run", true);
    m_Runtime.RunFrames(15);
    ExpectPosition({8.0f, 0.0f, 4.0f}); // 32 m/s for 0.25 s
}

TEST_F(FreeCameraTest, WhileAGameRunsItFliesOnlyWhileLooking)
{
    m_Camera->SetFlyOnlyWhileLooking(true);
    Input::SetScriptedAxis("Vertical", 1.0f);
    // No look input is scripted, so the held axis must not move it.
    m_Runtime.RunFrames(30);
    ExpectPosition({0.0f, 0.0f, 0.0f}); // the keys steer the player, not the camera
}

TEST_F(FreeCameraTest, PitchStopsShortOfStraightUp)
{
    Input::SetScriptedAxis("Mouse Y", 50.0f);
    // Three frames ask for 150 units of look, far past the stop. Looking up is negative pitch.
    m_Runtime.RunFrames(3);
    EXPECT_NEAR(m_Camera->Pitch(), -89.0f, 1e-4f);
    EXPECT_GT(m_Camera->GetTransform().Forward().y, 0.99f);
}

} // namespace
