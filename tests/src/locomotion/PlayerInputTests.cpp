// The player's input and handler over real frames: a scripted timeline plays into the engine's
// input, PlayerInput reads it by name and the handler steers the motor (third person, no look
// source, so the stick is read in world axes).
#include "LocomotionFixture.h"

#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/locomotion/PlayerInput.h"
#include "src/locomotion/ScriptedInputPlayer.h"
#include "src/locomotion/ScriptedInputTimeline.h"

#include "engine/input/InputSystem.h"

#include <memory>

namespace {

using chase::CharacterEvents;
using chase::CharacterLocomotion;
using chase::EventHandler;
using chase::ScriptedInputTimeline;

// A named button's state in one frame.
struct Edges {
    bool Held;
    bool Down;
    bool Up;
    friend bool operator==(const Edges&, const Edges&) = default;
};

class PlayerInputTest : public chase::testing::LocomotionTest {
protected:
    // Plays `timeline` from the next frame on.
    void Play(std::shared_ptr<ScriptedInputTimeline> timeline)
    {
        m_Script = std::make_unique<chase::ScriptedInputPlayer>(std::move(timeline));
        m_Runtime.AddSystem(*m_Script);
        m_Runtime.AddSystem(m_Input);
    }
    ~PlayerInputTest() override
    {
        m_Runtime.RemoveSystem(m_Input);
        if (m_Script != nullptr) {
            m_Runtime.RemoveSystem(*m_Script);
        }
    }

    engine::InputSystem m_Input;
    std::unique_ptr<chase::ScriptedInputPlayer> m_Script;
};

TEST_F(PlayerInputTest, TheHandlerWalksTurnsAndStopsAsTheSticksSay)
{
    MakeFloor();
    CharacterLocomotion& motor = MakeWalker({0.0f, 0.0f, 0.0f});
    auto timeline = std::make_shared<ScriptedInputTimeline>();
    timeline->SetAxis(0, "Vertical", 1.0f);
    timeline->SetAxis(60, "Vertical", 0.0f);
    timeline->SetAxis(60, "Horizontal", 1.0f);
    timeline->SetAxis(120, "Horizontal", 0.0f);
    Play(timeline);

    // One second forward: about 50 steps towards 0.67 m/s, whose sum is 0.61 m.
    m_Runtime.RunFrames(60);
    EXPECT_NEAR(motor.Position().z, 0.61f, 0.015f);
    EXPECT_NEAR(motor.Position().x, 0.0f, 1e-4f);
    const float turnedAt = motor.Position().z;

    // The stick to the right: the character faces +x at once and carries its speed along.
    m_Runtime.RunFrames(60);
    EXPECT_NEAR(motor.Rotation().EulerAngles().y, 90.0f, 1e-3f);
    EXPECT_NEAR(motor.Position().x, 0.65f, 0.03f);
    EXPECT_LT(motor.Position().z - turnedAt, 0.02f);

    // Released: it keeps its heading and comes to rest.
    m_Runtime.RunFrames(120);
    EXPECT_TRUE(m_Script->Finished());
    EXPECT_NEAR(motor.Rotation().EulerAngles().y, 90.0f, 1e-3f);
    EXPECT_NEAR(motor.Velocity().Magnitude(), 0.0f, 1e-4f);
}

TEST_F(PlayerInputTest, ButtonsReachThePlayerInputOnTheirFrames)
{
    CharacterLocomotion& motor = MakeWalker({0.0f, 0.0f, 0.0f});
    const auto* input = motor.GetComponent<chase::PlayerInput>();
    auto timeline = std::make_shared<ScriptedInputTimeline>();
    timeline->SetButton(2, "Jump", true);
    timeline->SetButton(4, "Jump", false);
    Play(timeline);

    std::vector<Edges> seen;
    for (int frame = 0; frame < 6; ++frame) {
        m_Runtime.RunFrame();
        seen.push_back({input->GetButton("Jump"), input->GetButtonDown("Jump"), input->GetButtonUp("Jump")});
    }
    const std::vector<Edges> expected{{false, false, false}, {false, false, false}, {true, true, false},
                                      {true, false, false},  {false, false, true},  {false, false, false}};
    EXPECT_EQ(seen, expected);
}

TEST_F(PlayerInputTest, DeathSwitchesTheInputOffAndReviveOn)
{
    CharacterLocomotion& motor = MakeWalker({0.0f, 0.0f, 0.0f});
    const auto* input = motor.GetComponent<chase::PlayerInput>();

    EventHandler::Execute(&motor.GetSceneObject(), CharacterEvents::OnCharacterDeath, engine::Vector3::Zero(),
                          engine::Vector3::Zero());
    EXPECT_FALSE(input->Enabled());
    EventHandler::Execute(&motor.GetSceneObject(), CharacterEvents::OnCharacterRevive);
    EXPECT_TRUE(input->Enabled());
}

// The stick stays forward through a death: the dead player stops, and walks on after the revive.
TEST_F(PlayerInputTest, ADeadPlayerStopsWhateverTheStickSays)
{
    MakeFloor();
    CharacterLocomotion& motor = MakeWalker({0.0f, 0.0f, 0.0f});
    auto timeline = std::make_shared<ScriptedInputTimeline>();
    timeline->SetAxis(0, "Vertical", 1.0f);
    Play(timeline);
    m_Runtime.RunFrames(60);
    ASSERT_GT(motor.Velocity().Magnitude(), 0.5f);

    EventHandler::Execute(&motor.GetSceneObject(), CharacterEvents::OnCharacterDeath, engine::Vector3::Zero(),
                          engine::Vector3::Zero());
    m_Runtime.RunFrames(120);
    EXPECT_NEAR(motor.Velocity().Magnitude(), 0.0f, 1e-4f);
    const float stoppedAt = motor.Position().z;
    m_Runtime.RunFrames(30);
    EXPECT_NEAR(motor.Position().z, stoppedAt, 1e-4f);

    EventHandler::Execute(&motor.GetSceneObject(), CharacterEvents::OnCharacterRevive);
    m_Runtime.RunFrames(60);
    EXPECT_GT(motor.Position().z, stoppedAt + 0.3f);
}

} // namespace
