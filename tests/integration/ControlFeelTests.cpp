// How direct the controls feel, measured on the real player in the game's scene: the time from
// full speed one way to full speed the other way, in both perspectives, walking and running; and
// a jump that is the same for the player as for the bots crossing their jump links.
#include "app/chase/ChaseTypes.h"
#include "app/chase/HeadlessDirector.h"
#include "src/abilities/CharacterAbilities.h"
#include "src/abilities/Jump.h"
#include "src/camera/CameraController.h"
#include "src/characters/BaseCharacter.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/game/GameComponents.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/assets/Assets.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/Template.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Mathf.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

namespace {

using chase::BaseCharacter;
using chase::CharacterLocomotion;
using engine::Vector3;

constexpr double Frame = 1.0 / 60.0;

class ControlFeelTest : public ::testing::Test {
protected:
    ControlFeelTest()
    {
        engine::StartupHooks::RunAll();
        chase::RegisterChaseTypes();
        engine::Random::Seed(5);
        m_Runtime.AddSystem(m_Input);
    }
    ~ControlFeelTest() override
    {
        engine::Input::ClearScripted();
        m_Runtime.RemoveSystem(m_Input);
    }

    // A survivor game in the game's scene, paused (so that nobody is caught) once everyone has
    // spawned, with the bots put away so that none walks into the player's way; returns the player.
    BaseCharacter* StartGame()
    {
        if (!engine::SceneManager::LoadScene(1)) {
            return nullptr;
        }
        engine::SceneObject* object = engine::SceneObject::Create("Director");
        object->SetSurvivesSceneLoads(true);
        object->AddComponent<chase::HeadlessDirector>()->Configure(
            {.PlayAsEnemy = false, .Matches = 1, .Revives = 0, .TracePath = {}});
        for (int frame = 0; frame < 60 * 2; ++frame) {
            m_Runtime.RunFrame();
            chase::GameMatch* match = chase::GameManager::Instance()->CurrentMatch();
            if (match != nullptr && match->IsActive()) {
                match->OnMatchPaused(true);
                for (std::size_t i = 1; i < match->Characters().size(); ++i) {
                    match->Characters()[i]->GetSceneObject().SetActive(false);
                }
                return match->Characters()[0].Get();
            }
        }
        return nullptr;
    }

    // Turns the camera to look along +x (one frame of look input), puts the player on open floor
    // near the south wall, with 14 m clear ahead.
    void FaceEast(CharacterLocomotion& motor)
    {
        const auto* camera = chase::GameComponents::Instance()->GetCameraController();
        const float yaw = camera->GetTransform().Rotation().EulerAngles().y;
        engine::Input::SetScriptedAxis("Mouse X", engine::Mathf::DeltaAngle(yaw, 90.0f));
        m_Runtime.RunFrame();
        engine::Input::SetScriptedAxis("Mouse X", 0.0f);
        ASSERT_NEAR(camera->GetTransform().Rotation().EulerAngles().y, 90.0f, 1e-3f);
        motor.Teleport({-8.0f, 0.0f, -18.0f});
        m_Runtime.RunFrames(30); // standing still again
    }

    // Seconds from full speed along +x to 90 % of it along -x, the stick pulled back at once.
    double ReverseTime(CharacterLocomotion& motor, bool run)
    {
        engine::Input::SetScriptedButton("Run", run);
        engine::Input::SetScriptedAxis("Vertical", 1.0f);
        m_Runtime.RunFrames(45);
        const float full = motor.Velocity().x;
        EXPECT_GT(full, run ? 4.0f : 2.0f) << "full speed along +x";
        engine::Input::SetScriptedAxis("Vertical", -1.0f);
        int frames = 0;
        while (frames < 60 && motor.Velocity().x > -0.9f * full) {
            m_Runtime.RunFrame();
            ++frames;
        }
        engine::Input::ClearScripted();
        m_Runtime.RunFrames(30);
        return frames * Frame;
    }

    engine::Runtime m_Runtime{engine::RuntimeSettings{.FixedFrameDelta = Frame}};
    engine::InputSystem m_Input;
    engine::PhysicsWorld m_Physics{m_Runtime};
    engine::SceneManager m_Scenes{m_Runtime};
};

TEST_F(ControlFeelTest, ReversingTakesWellUnderHalfASecond)
{
    BaseCharacter* player = StartGame();
    ASSERT_NE(player, nullptr);
    CharacterLocomotion& motor = *player->CharacterLocomotion;
    struct Case {
        const char* Name;
        bool FirstPerson;
        bool Run;
    };
    const Case cases[] = {
        {"third person, walking: turns round and carries its speed", false, false},
        {"third person, running", false, true},
        {"first person, walking: brakes and backs away", true, false},
        {"first person, running", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        chase::EventHandler::Execute(&player->GetSceneObject(), chase::CharacterEvents::OnPerspectiveChanged,
                                     c.FirstPerson);
        FaceEast(motor);
        const double seconds = ReverseTime(motor, c.Run);
        RecordProperty(c.Name, std::to_string(seconds));
        EXPECT_LE(seconds, 0.25) << "from full speed one way to full speed the other";
    }
}

// The jump is one set of values: the player's and the bots' Jump abilities push up alike, and the
// two templates steer alike in the air, so a bot's link jump rises as high and lasts as long as
// the player's jump.
TEST_F(ControlFeelTest, ThePlayerAndTheBotsJumpAlike)
{
    const auto player = engine::Assets::LoadTemplate("Templates/Player");
    const auto bot = engine::Assets::LoadTemplate("Templates/Bot");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(bot, nullptr);
    engine::SceneObject* p = player->Instantiate();
    engine::SceneObject* b = bot->Instantiate();
    const auto* pJump = p->GetComponent<chase::CharacterAbilities>()->GetAbility<chase::Jump>();
    const auto* bJump = b->GetComponent<chase::CharacterAbilities>()->GetAbility<chase::Jump>();
    ASSERT_NE(pJump, nullptr);
    ASSERT_NE(bJump, nullptr);
    EXPECT_FLOAT_EQ(pJump->JumpForce(), bJump->JumpForce());
    const auto* pMotor = p->GetComponent<CharacterLocomotion>();
    const auto* bMotor = b->GetComponent<CharacterLocomotion>();
    EXPECT_EQ(pMotor->MotorAirborneAcceleration(), bMotor->MotorAirborneAcceleration());
    engine::SceneObject::DestroyImmediate(p);
    engine::SceneObject::DestroyImmediate(b);
}

} // namespace
