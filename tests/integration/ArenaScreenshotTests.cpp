// The game scene as a player sees it: the arena with the match's characters, rendered with SDL's
// offscreen driver and read back from the PNG the game writes.
#include "src/camera/CameraController.h"
#include "src/camera/CameraSwitchButton.h"
#include "src/camera/FirstPerson.h"
#include "src/camera/ThirdPerson.h"
#include "src/camera/ViewType.h"
#include "src/characters/CharacterSkin.h"
#include "src/characters/CharacterSkinHandler.h"
#include "src/characters/PlayerCharacter.h"
#include "src/game/GameComponents.h"
#include "src/game/GameManager.h"
#include "src/game/Launcher.h"
#include "app/chase/ChaseTypes.h"

#include "engine/assets/SceneLoadOperation.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/World.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/WindowSystem.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/UISystem.h"
#include "support/GameWindowTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <unistd.h>

namespace {

using chase::testing::Picture;

class ArenaScreenshotTest : public chase::testing::GameWindowTest<> {
protected:
    void SetUp() override
    {
        SetUpGame(std::filesystem::temp_directory_path() / ("chase-arena-" + std::to_string(getpid())));
        if (!OpenWindow(480, 270)) {
            GTEST_SKIP() << "no OpenGL context can be created with SDL's offscreen driver (EGL); see the log";
        }
    }
    void TearDown() override
    {
        GameWindowTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(m_Directory, ignored);
    }
};

TEST_F(ArenaScreenshotTest, TheArenaWithItsCharactersFromTwoPoses)
{
    ASSERT_TRUE(engine::SceneManager::LoadScene(1));
    chase::GameManager::Instance()->StartGame(false);
    m_Runtime.RunFrames(12); // every character spawned

    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr) << "the game scene has a camera";
    // The camera is posed by hand here, so it lets go of the player it follows.
    chase::CameraController* controller = chase::GameComponents::Instance()->GetCameraController();
    ASSERT_NE(controller, nullptr);
    controller->AttachCharacter(nullptr);
    camera->GetTransform().SetPosition({0, 24, -34});
    camera->GetTransform().SetEulerAngles({35, 0, 0});
    ASSERT_TRUE(m_Display.RunFramesAndScreenshot(m_Runtime, 2, m_Directory / "overview.png"));

    camera->GetTransform().SetPosition({-18, 3, -18});
    camera->GetTransform().LookAt({10, 1, 8});
    ASSERT_TRUE(m_Display.RunFramesAndScreenshot(m_Runtime, 2, m_Directory / "corner.png"));

    const Picture overview(m_Directory / "overview.png");
    const Picture corner(m_Directory / "corner.png");
    ASSERT_NE(overview.Pixels, nullptr);
    ASSERT_NE(corner.Pixels, nullptr);
    EXPECT_EQ(overview.Width, 480);
    EXPECT_GT(overview.Colours(), 5u) << "sky, floor, lit walls, boxes and characters: several shades";
    EXPECT_GT(corner.Colours(), 5u);
    EXPECT_GT(chase::testing::ChangedShare(overview, corner, 30), 0.2) << "another pose shows another picture";
}

// The share of pixels that differ between two pictures of the same frame, with and without the
// player's body: how much of the view the player's character fills.
double PlayerShare(engine::WindowSystem& display, engine::Runtime& runtime, engine::SceneObject& skin,
                   const std::filesystem::path& directory, const std::string& name)
{
    EXPECT_TRUE(display.RunFramesAndScreenshot(runtime, 1, directory / (name + ".png")));
    skin.SetActive(false);
    EXPECT_TRUE(display.RunFramesAndScreenshot(runtime, 1, directory / (name + "-without.png")));
    skin.SetActive(true);
    const Picture with(directory / (name + ".png"));
    const Picture without(directory / (name + "-without.png"));
    EXPECT_NE(with.Pixels, nullptr);
    EXPECT_NE(without.Pixels, nullptr);
    return with.Pixels != nullptr && without.Pixels != nullptr ? chase::testing::ChangedShare(with, without, 30) : -1.0;
}

TEST_F(ArenaScreenshotTest, ThePlayerSeenFromBehindAndThroughItsOwnEyes)
{
    engine::SettingsStore::Open(m_Directory / "settings");
    ASSERT_TRUE(engine::SceneManager::LoadScene(1));
    chase::GameManager::Instance()->StartGame(false);
    m_Runtime.RunFrames(12); // every character spawned
    chase::PlayerCharacter* player = chase::PlayerCharacter::Local();
    ASSERT_NE(player, nullptr);
    chase::CameraController* controller = chase::GameComponents::Instance()->GetCameraController();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetViewType(), nullptr);
    EXPECT_EQ(typeid(*controller->GetViewType()), typeid(chase::Controller::Camera::ThirdPerson));
    engine::SceneObject& skin = player->SkinHandler->CurrentSkin()->GetSceneObject();
    // Frozen, so that the two pictures of a pair differ only by the player's body.
    engine::Time::SetTimeScale(0.0f);

    const double third = PlayerShare(m_Display, m_Runtime, skin, m_Directory, "third-person");
    EXPECT_GT(third, 0.005) << "the character is in the picture";
    EXPECT_LT(third, 0.3) << "and leaves room for what is around it";

    ASSERT_NE(chase::CameraSwitchButton::SwitchPerspective(controller), nullptr);
    EXPECT_EQ(typeid(*controller->GetViewType()), typeid(chase::Controller::Camera::FirstPerson));
    for (const engine::MeshRenderer* mesh : engine::MeshRenderer::Visible()) {
        EXPECT_FALSE(mesh->GetTransform().IsChildOf(player->GetTransform())) << "drawn: " << mesh->GetSceneObject().Name();
    }
    const double first = PlayerShare(m_Display, m_Runtime, skin, m_Directory, "first-person");
    EXPECT_LT(first, 0.001) << "no body part in front of the eyes";
    const Picture view(m_Directory / "first-person.png");
    EXPECT_GT(view.Colours(), 3u) << "the arena seen from the eyes";
    engine::Time::SetTimeScale(1.0f);
    engine::SettingsStore::Close();
}

// The boot's loading screen in the frame in which the map loads: title, status and a bar that has
// filled part of the way.
TEST_F(ArenaScreenshotTest, TheLoadingScreenWithItsBarPartWay)
{
    ASSERT_TRUE(engine::SceneManager::LoadScene(0));
    const chase::Launcher* launcher = engine::World::Current().FindComponent<chase::Launcher>();
    ASSERT_NE(launcher, nullptr);
    // The frame after the scene file has been read shows the bar at 0.5 / 0.9 of its length.
    for (int i = 0; i < 120; ++i) {
        m_Runtime.RunFrame();
        const auto& load = launcher->SceneLoadOperation();
        if (load != nullptr && load->Progress() > 0.0f && load->Progress() < 0.9f) {
            break;
        }
    }
    ASSERT_TRUE(m_Display.RunFramesAndScreenshot(m_Runtime, 1, m_Directory / "loading.png"));
    const Picture loading(m_Directory / "loading.png");
    ASSERT_NE(loading.Pixels, nullptr);

    // Canvas 1920 x 1080 on 480 x 270 pixels: the bar spans x 510..1410 at y 430 (from the
    // bottom), that is pixels 127..352 in row 162; filled to 5/9, up to pixel 252.
    constexpr int Row = 162;
    // Colours as the scene gives them, within rounding.
    auto near = [](int colour, int expected) {
        for (int shift = 0; shift <= 16; shift += 8) {
            if (std::abs((colour >> shift & 0xFF) - (expected >> shift & 0xFF)) > 2) {
                return false;
            }
        }
        return true;
    };
    const int filled = loading.Packed(150, Row);
    const int empty = loading.Packed(330, Row);
    const int outside = loading.Packed(60, Row);
    EXPECT_TRUE(near(filled, 0xF2C74C)) << std::hex << filled << ": the bar's fill colour";
    EXPECT_TRUE(near(empty, 0x38404F)) << std::hex << empty << ": the bar's empty part";
    EXPECT_TRUE(near(outside, 0x171C26)) << std::hex << outside << ": the background";
    EXPECT_GT(loading.Colours(), 3u) << "title and status text drawn too";
}

} // namespace
