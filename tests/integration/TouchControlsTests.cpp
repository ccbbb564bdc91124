// The on-screen touch controls in a game on the arena, worked by SDL finger events pushed into
// SDL's queue (as a touch screen delivers them) and by the mouse: the stick moves the player, the
// look area turns the camera, the buttons press the named inputs.
#include "src/characters/PlayerCharacter.h"
#include "src/camera/CameraController.h"
#include "src/camera/ViewType.h"
#include "src/game/GameComponents.h"
#include "src/game/GameManager.h"
#include "app/chase/ChaseTypes.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITouchControls.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>

namespace {

// Screen points of the default 1920 x 1080 screen, which is also the canvas.
constexpr float ScreenWidth = 1920.0f;
constexpr float ScreenHeight = 1080.0f;

class TouchControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the event subsystem is started: SDL_PushEvent needs its queue, and the tests open
        // no window.
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        engine::StartupHooks::RunAll();
        chase::RegisterChaseTypes();
        m_Runtime.AddSystem(m_Input);
        m_Runtime.AddSystem(m_Ui);
        engine::Input::SetTouchControlsWanted(true);
        ASSERT_TRUE(engine::SceneManager::LoadScene(1));
        chase::GameManager::Instance()->StartGame(false);
        // Twelve frames give the game 0.2 s to begin. The check after them matters because
        // PlayerPosition dereferences the local player without testing it.
        m_Runtime.RunFrames(12);
        ASSERT_NE(chase::PlayerCharacter::Local(), nullptr);
    }
    void TearDown() override
    {
        // The objects go while the runtime, the systems and SDL are still up; the fixture's
        // members are destroyed only after TearDown returns.
        m_Runtime.GetWorld().DestroyAll();
        SDL_Quit();
    }

    // A finger at a canvas point (SDL gives fractions of the window, y down).
    static void Finger(Uint32 type, SDL_FingerID finger, engine::Vector2 point)
    {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = finger;
        // The point (400, 300) becomes x = 400 / 1920 = 0.208 and y = 1 - 300 / 1080 = 0.722.
        event.tfinger.x = point.x / ScreenWidth;
        event.tfinger.y = 1.0f - point.y / ScreenHeight;
        SDL_PushEvent(&event);
    }
    static void Mouse(Uint32 type, engine::Vector2 point)
    {
        SDL_Event event{};
        event.type = type;
        // Mouse events carry whole window pixels, not fractions: (400, 300) becomes (400, 780).
        const int x = static_cast<int>(point.x);
        const int y = static_cast<int>(ScreenHeight - point.y);
        // SDL_Event is a union, so only the member that belongs to the type is filled. The motion
        // reports the left button as held, which makes it a drag.
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
            event.motion.state = SDL_BUTTON_LMASK;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        SDL_PushEvent(&event);
    }
    engine::Vector3 PlayerPosition() const { return chase::PlayerCharacter::Local()->GetTransform().Position(); }

    // The fixed step turns frame counts into game time: 60 frames are one second. The physics
    // world and the scene manager are constructed on this runtime, so it must stay declared before
    // them.
    engine::Runtime m_Runtime{engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0}};
    engine::InputSystem m_Input;
    engine::UISystem m_Ui;
    engine::PhysicsWorld m_Physics{m_Runtime};
    engine::SceneManager m_Scenes{m_Runtime};
};

TEST_F(TouchControlsTest, TheStickMovesThePlayerByFingerAndByMouse)
{
    // Both passes run in one game, so the second begins wherever the first left the player and
    // with the stick it let go.
    for (const bool byMouse : {false, true}) {
        SCOPED_TRACE(byMouse ? "mouse" : "finger");
        const engine::Vector2 down{400.0f, 300.0f};
        const engine::Vector2 forward{400.0f, 460.0f}; // past the rim: full deflection forwards
        const engine::Vector3 start = PlayerPosition();
        if (byMouse) {
            Mouse(SDL_MOUSEBUTTONDOWN, down);
        } else {
            Finger(SDL_FINGERDOWN, 7, down);
        }
        // The press gets a frame of its own, so that the stick is already held when the drag
        // arrives.
        m_Runtime.RunFrame();
        if (byMouse) {
            Mouse(SDL_MOUSEMOTION, forward);
        } else {
            Finger(SDL_FINGERMOTION, 7, forward);
        }
        m_Runtime.RunFrames(2);
        // The drag goes 160 units straight up with x unchanged, hence 1 on one axis and 0 on the
        // other.
        EXPECT_NEAR(engine::Input::GetAxisRaw("Vertical"), 1.0f, 1e-4f);
        EXPECT_NEAR(engine::Input::GetAxisRaw("Horizontal"), 0.0f, 1e-4f);
        m_Runtime.RunFrames(60);
        // Height is left out, so a fall cannot pass for walking.
        const engine::Vector3 moved = PlayerPosition() - start;
        EXPECT_GT(engine::Vector2(moved.x, moved.z).Magnitude(), 1.0f) << "a second of full stick";

        if (byMouse) {
            Mouse(SDL_MOUSEBUTTONUP, forward);
        } else {
            Finger(SDL_FINGERUP, 7, forward);
        }
        m_Runtime.RunFrames(2);
        EXPECT_EQ(engine::Input::GetAxisRaw("Vertical"), 0.0f) << "lifting centres the stick";
    }
}

TEST_F(TouchControlsTest, TheLookAreaTurnsTheCameraWhileTheStickIsHeld)
{
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    const engine::Vector3 before = camera->GetTransform().Forward();

    Finger(SDL_FINGERDOWN, 1, {400.0f, 300.0f}); // the stick, held still
    Finger(SDL_FINGERDOWN, 2, {1300.0f, 600.0f});
    m_Runtime.RunFrame();
    float turned = 0.0f;
    for (int step = 1; step <= 10; ++step) {
        Finger(SDL_FINGERMOTION, 2, {1300.0f + 20.0f * static_cast<float>(step), 600.0f});
        // The axis is read once per step, after the second frame. Each move of 20 units is worth
        // 20 x 0.25 = 5 degrees, so ten readings reach 50 only if each delta is on the axis at
        // that moment.
        m_Runtime.RunFrame();
        m_Runtime.RunFrame();
        turned += engine::Input::GetAxisRaw("Mouse X");
    }
    EXPECT_NEAR(turned, 200.0f * 0.25f, 1e-3f) << "200 units of swipe at 0.25 degrees per unit";
    m_Runtime.RunFrame();
    EXPECT_EQ(engine::Input::GetAxisRaw("Mouse X"), 0.0f) << "look deltas last one frame";
    // A dot product of 0.99 between unit vectors is an angle of about 8 degrees, far less than the
    // 50 swiped, so the camera need not have followed the whole swipe yet.
    EXPECT_LT(engine::Vector3::Dot(before, camera->GetTransform().Forward()), 0.99f) << "the camera turned";
    Finger(SDL_FINGERUP, 1, {400.0f, 300.0f});
    Finger(SDL_FINGERUP, 2, {1500.0f, 600.0f});
    m_Runtime.RunFrames(2);
}

TEST_F(TouchControlsTest, TheJumpButtonPressesJumpAndThePlayerLeavesTheGround)
{
    m_Runtime.RunFrames(30); // settled on the floor
    const float floor = PlayerPosition().y;
    // The jump button's centre: 60 units in from the bottom right corner, 210 across.
    const engine::Vector2 jump{ScreenWidth - 60.0f - 105.0f, 60.0f + 105.0f};
    // The centre works out to (1755, 165). Both events are queued before the next frame runs, so
    // the press must register although the finger is already up again.
    Finger(SDL_FINGERDOWN, 3, jump);
    Finger(SDL_FINGERUP, 3, jump); // a quick tap between two frames
    bool pressed = false;
    float highest = floor;
    for (int frame = 0; frame < 40; ++frame) {
        m_Runtime.RunFrame();
        // The press and the top of the jump may fall in any of the 40 frames, so both are gathered
        // as the loop runs.
        pressed = pressed || engine::Input::GetButtonDown("Jump");
        highest = std::max(highest, PlayerPosition().y);
    }
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(engine::Input::GetButton("Jump")) << "released after the tap";
    EXPECT_GT(highest, floor + 0.1f);
}

TEST_F(TouchControlsTest, ThePerspectiveButtonSwitchesTheView)
{
    chase::CameraController* controller = chase::GameComponents::Instance()->GetCameraController();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetViewType(), nullptr);
    // A type_info object lives until the program ends, so this reference stays valid even if the
    // switch destroys the old view.
    const std::type_info& before = typeid(*controller->GetViewType());
    // The button's centre: 36 units in from the top right corner, 148 down, 240 x 96.
    const engine::Vector2 button{ScreenWidth - 36.0f - 120.0f, ScreenHeight - 148.0f - 48.0f};
    // The centre works out to (1764, 884). Unlike the jump tap, this press is held over a frame
    // before it is lifted.
    Finger(SDL_FINGERDOWN, 4, button);
    m_Runtime.RunFrame();
    Finger(SDL_FINGERUP, 4, button);
    m_Runtime.RunFrames(2);
    EXPECT_NE(typeid(*controller->GetViewType()), before) << "first and third person swap";
}

} // namespace
