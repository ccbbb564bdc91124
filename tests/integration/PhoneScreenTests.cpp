// The game on a phone's screen, played by fingers alone: 2400 x 1080 pixels at about 400 dpi, a
// camera cut-out at the left edge and a gesture strip at the bottom. No mouse, no keyboard: a
// tap starts the game, and the stick and the buttons play it. Rendered on OpenGL ES 3.0 with
// SDL's offscreen driver; the picture stays in the build tree to be looked at.
#include "src/characters/PlayerCharacter.h"
#include "src/game/GameManager.h"
#include "app/chase/ChaseTypes.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/WindowSystem.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISafeArea.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITouchControls.h"
#include "support/GameWindowTest.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr float Width = 2400.0f;
constexpr float Height = 1080.0f;
constexpr float Dpi = 400.0f;
// The smallest target a finger hits reliably: 48 density-independent pixels (a dp is 1/160
// inch), 120 pixels at 400 dpi, about 7.6 mm.
constexpr float MinimumTargetPixels = 48.0f * Dpi / 160.0f;
// A cut-out at the left edge (landscape, camera to the left) and the system's gesture strip.
constexpr engine::UISystem::Insets PhoneInsets{.Left = 130.0f, .Top = 0.0f, .Right = 0.0f, .Bottom = 60.0f};

bool KeptToTheSafeArea(const engine::SceneObject& object)
{
    for (const engine::Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
        if (t->GetSceneObject().GetComponent<engine::UISafeArea>() != nullptr) {
            return true;
        }
    }
    return false;
}

bool Inside(const engine::Rect& inner, const engine::Rect& outer)
{
    constexpr float slack = 0.5f;
    return inner.Min.x >= outer.Min.x - slack && inner.Min.y >= outer.Min.y - slack &&
           inner.Max().x <= outer.Max().x + slack && inner.Max().y <= outer.Max().y + slack;
}

class PhoneScreenTest : public chase::testing::GameWindowTest<> {
protected:
    void SetUp() override
    {
        SetUpGame(std::filesystem::current_path() / "phone-screenshots");
        if (!OpenWindow(static_cast<int>(Width), static_cast<int>(Height), /*gles=*/true)) {
            GTEST_SKIP() << "no OpenGL ES 3.0 context with SDL's offscreen driver; see the log";
        }
        // As the game's window sets it up.
        m_Ui.Scaler().SetExpands(true);
        m_Ui.SetSafeAreaInsets(PhoneInsets);
    }

    // A finger at a canvas point (SDL gives fractions of the window, y down). At this size one
    // canvas unit is one pixel.
    static void Finger(Uint32 type, SDL_FingerID finger, engine::Vector2 point)
    {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = finger;
        event.tfinger.x = point.x / Width;
        event.tfinger.y = 1.0f - point.y / Height;
        SDL_PushEvent(&event);
    }
    void Tap(SDL_FingerID finger, engine::Vector2 point)
    {
        Finger(SDL_FINGERDOWN, finger, point);
        m_Runtime.RunFrame();
        Finger(SDL_FINGERUP, finger, point);
        m_Runtime.RunFrames(2);
    }
    engine::Rect AreaOf(const char* path) const
    {
        const engine::Transform* found = nullptr;
        for (const engine::Transform* root : engine::World::Current().Roots()) {
            if (root->GetSceneObject().Name() == "HUD") {
                found = root->Find(path);
            }
        }
        EXPECT_NE(found, nullptr) << path;
        return found != nullptr ? found->GetSceneObject().GetComponent<engine::UIRect>()->Area() : engine::Rect{};
    }

};

TEST_F(PhoneScreenTest, FingersAloneStartAndPlayAGameWithTheControlsInsideTheSafeArea)
{
    ASSERT_TRUE(engine::SceneManager::LoadScene(1));
    m_Runtime.RunFrames(2);
    ASSERT_FLOAT_EQ(m_Ui.ScaleFactor(), 1.0f) << "1080 pixels high: a canvas unit is a pixel";

    // A tap on the survivor button starts the game; the first finger also brings up the controls.
    Tap(1, AreaOf("Menu/Survivor").Center());
    ASSERT_NE(chase::GameManager::Instance()->CurrentMatch(), nullptr) << "the tap started a game";
    m_Runtime.RunFrames(70);
    ASSERT_NE(chase::PlayerCharacter::Local(), nullptr);
    EXPECT_TRUE(engine::Input::TouchControlsWanted());

    // Every part kept to the safe area is inside it, and every button is big enough for a finger.
    const engine::Rect safe = m_Ui.SafeArea();
    EXPECT_EQ(safe.Min, (engine::Vector2{130.0f, 60.0f}));
    std::size_t kept = 0;
    std::size_t buttons = 0;
    for (const engine::UISystem::Element& element : m_Ui.Elements()) {
        const engine::SceneObject& object = element.Graphic->GetSceneObject();
        if (KeptToTheSafeArea(object)) {
            ++kept;
            EXPECT_TRUE(Inside(element.Area, safe)) << object.Name() << " reaches into what the phone hides";
        }
        if (dynamic_cast<const engine::UIButton*>(element.Graphic) != nullptr) {
            ++buttons;
            EXPECT_GE(std::min(element.Area.Size.x, element.Area.Size.y) * m_Ui.ScaleFactor(), MinimumTargetPixels)
                << object.Name() << " is too small for a finger at 400 dpi";
        }
    }
    EXPECT_GE(kept, 10u) << "the list, the goal, the corner buttons and the touch controls";
    EXPECT_GE(buttons, 5u) << "restart, view, jump, run, crouch";

    // The stick: a finger near the left edge of the safe area, pushed forwards past the rim.
    const engine::Vector3 start = chase::PlayerCharacter::Local()->GetTransform().Position();
    const engine::Vector2 down{safe.Min.x + 200.0f, safe.Min.y + 200.0f};
    Finger(SDL_FINGERDOWN, 2, down);
    m_Runtime.RunFrame();
    Finger(SDL_FINGERMOTION, 2, down + engine::Vector2{0.0f, 200.0f});
    m_Runtime.RunFrames(2);
    EXPECT_NEAR(engine::Input::GetAxisRaw("Vertical"), 1.0f, 1e-4f);
    // Jump with a second finger while the first holds the stick.
    const engine::Vector2 jump = AreaOf("Input/Touch/Jump").Center();
    const float floor = chase::PlayerCharacter::Local()->GetTransform().Position().y;
    Finger(SDL_FINGERDOWN, 3, jump);
    m_Runtime.RunFrames(2);
    EXPECT_TRUE(engine::Input::GetButton("Jump"));
    Finger(SDL_FINGERUP, 3, jump);
    float highest = floor;
    for (int frame = 0; frame < 40; ++frame) {
        m_Runtime.RunFrame();
        highest = std::max(highest, chase::PlayerCharacter::Local()->GetTransform().Position().y);
    }
    EXPECT_FALSE(engine::Input::GetButton("Jump"));
    EXPECT_GT(highest, floor + 0.1f) << "the player jumped";
    const engine::Vector3 moved = chase::PlayerCharacter::Local()->GetTransform().Position() - start;
    EXPECT_GT(engine::Vector2(moved.x, moved.z).Magnitude(), 0.5f) << "the stick moved the player";
    const std::filesystem::path picture = m_Directory / "game-2400x1080-gles3.png";
    EXPECT_TRUE(m_Display.RunFramesAndScreenshot(m_Runtime, 1, picture));
    Finger(SDL_FINGERUP, 2, down + engine::Vector2{0.0f, 200.0f});
    m_Runtime.RunFrames(2);
    EXPECT_EQ(engine::Input::GetAxisRaw("Vertical"), 0.0f);
}

} // namespace
