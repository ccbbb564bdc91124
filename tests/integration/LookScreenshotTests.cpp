// How a match looks, measured on its pixels: the menu, a chase seen from behind the player, the
// player's own eyes, a ragdoll and the win window, rendered at 1280 x 720 with SDL's offscreen
// driver. Characters are lit from one side, each has a shadow at its feet, the player wears its
// ring; the sky shades towards the zenith; the view and the HUD follow the window's size. The
// pictures stay in the build tree ("look-screenshots") to be looked at.
#include "src/camera/CameraController.h"
#include "src/camera/CameraSwitchButton.h"
#include "src/abilities/CharacterAbilities.h"
#include "src/abilities/Jump.h"
#include "src/characters/BaseCharacter.h"
#include "src/characters/CharacterSkin.h"
#include "src/characters/CharacterSkinHandler.h"
#include "src/characters/Health.h"
#include "src/characters/PlayerCharacter.h"
#include "src/game/GameComponents.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "src/locomotion/CharacterLocomotion.h"
#include "app/chase/ChaseTypes.h"

#include "engine/animation/AnimationController.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/Camera.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/UISystem.h"
#include "support/GameWindowTest.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using chase::testing::Picture;

constexpr int Width = 1280;
constexpr int Height = 720;

// The player's ring: a strong yellow, which neither the floor, the walls nor the sky have.
bool IsRingColour(const unsigned char* p) { return p[0] > 170 && p[1] > 140 && p[2] < 110 && p[0] - p[2] > 110; }

class LookScreenshotTest : public chase::testing::GameWindowTest<> {
protected:
    void SetUp() override
    {
        SetUpGame(std::filesystem::current_path() / "look-screenshots");
        if (!OpenWindow(Width, Height)) {
            GTEST_SKIP() << "no OpenGL context can be created with SDL's offscreen driver (EGL); see the log";
        }
        m_Settings = std::filesystem::temp_directory_path() / ("chase-look-" + std::to_string(getpid()));
        engine::SettingsStore::Open(m_Settings);
    }
    void TearDown() override
    {
        engine::Time::SetTimeScale(1.0f);
        GameWindowTest::TearDown();
        engine::SettingsStore::Close();
        std::error_code ignored;
        std::filesystem::remove_all(m_Settings, ignored);
    }

    Picture Shoot(const std::string& name, int frames = 1) { return ShootPicture(name, frames); }
    // The same frame with and without the ground decals (time is frozen by the caller).
    std::pair<Picture, Picture> ShootWithAndWithoutDecals(const std::string& name)
    {
        Picture with = Shoot(name);
        m_Display.GetRenderer().Settings().DecalsEnabled = false;
        Picture without = Shoot(name + "-no-decals");
        m_Display.GetRenderer().Settings().DecalsEnabled = true;
        return {std::move(with), std::move(without)};
    }
    // Where a world point lands in a picture (y from the top); false behind the camera or off it.
    static bool Project(const engine::Vector3& world, int& x, int& y)
    {
        const engine::Camera* camera = engine::Camera::Main();
        const engine::Vector3 screen = camera->WorldToScreenPoint(world, {static_cast<float>(Width), static_cast<float>(Height)});
        x = static_cast<int>(screen.x);
        y = Height - 1 - static_cast<int>(screen.y);
        return screen.z > 0.0f && x >= 0 && y >= 0 && x < Width && y < Height;
    }
    // How much darker the decals make the floor around a point on the ground: the largest share
    // by which a few floor points 0.3 m from it lost brightness (0 when none is on the screen).
    static float ShadowDarkening(const Picture& with, const Picture& without, const engine::Vector3& ground)
    {
        float darkest = 0.0f;
        for (int i = 0; i < 8; ++i) {
            const float angle = static_cast<float>(i) * 0.785398f;
            const engine::Vector3 point = ground + engine::Vector3{0.3f * std::cos(angle), 0.0f, 0.3f * std::sin(angle)};
            int x = 0;
            int y = 0;
            if (!Project(point, x, y)) {
                continue;
            }
            const float before = without.Luminance(x, y);
            if (before > 1.0f) {
                darkest = std::max(darkest, 1.0f - with.Luminance(x, y) / before);
            }
        }
        return darkest;
    }
    static engine::Vector3 HipsOf(const chase::BaseCharacter& character)
    {
        const chase::CharacterSkin* skin = character.SkinHandler->CurrentSkin();
        const auto* controller = skin->GetSceneObject().GetComponentInChildren<engine::AnimationController>();
        return controller->GetBoneTransform(engine::HumanBone::Hips)->Position();
    }
    chase::GameMatch* Match() { return chase::GameManager::Instance()->CurrentMatch(); }

    std::filesystem::path m_Settings;
};

TEST_F(LookScreenshotTest, AChaseFromBehindThePlayer)
{
    ASSERT_TRUE(engine::SceneManager::LoadScene(1));
    const Picture menu = Shoot("menu", 2);
    ASSERT_NE(menu.Pixels, nullptr);
    EXPECT_EQ(menu.Width, Width);

    chase::GameManager::Instance()->StartGame(false);
    m_Runtime.RunFrames(300); // the hunters are loose and running
    chase::PlayerCharacter* player = chase::PlayerCharacter::Local();
    ASSERT_NE(player, nullptr);
    engine::Time::SetTimeScale(0.0f);

    // The game's own third-person view: a shadow at the feet of every character near enough to
    // be seen well, and the player's ring.
    const auto [chase, plain] = ShootWithAndWithoutDecals("third-person");
    ASSERT_NE(chase.Pixels, nullptr);
    ASSERT_NE(plain.Pixels, nullptr);
    int shadowed = 0;
    int seen = 0;
    const engine::Vector3 eye = engine::Camera::Main()->GetTransform().Position();
    for (const auto& handle : Match()->Characters()) {
        const chase::BaseCharacter* character = handle.Get();
        const engine::Vector3 feet = character->GetTransform().Position();
        int x = 0;
        int y = 0;
        if (!character->Health->IsAlive() || !Project(feet, x, y) || (feet - eye).Magnitude() > 25.0f) {
            continue;
        }
        ++seen;
        const float darkening = ShadowDarkening(chase, plain, feet);
        EXPECT_GT(darkening, 0.15f) << "a shadow under " << character->Nickname;
        shadowed += darkening > 0.15f ? 1 : 0;
    }
    EXPECT_GE(seen, 2) << "the chase shows the player and someone else";
    int ringPixels = 0;
    int feetX = 0;
    int feetY = 0;
    ASSERT_TRUE(Project(player->GetTransform().Position(), feetX, feetY));
    for (int y = std::max(0, feetY - 80); y < std::min(Height, feetY + 80); ++y) {
        for (int x = std::max(0, feetX - 120); x < std::min(Width, feetX + 120); ++x) {
            ringPixels += IsRingColour(chase.At(x, y)) && !IsRingColour(plain.At(x, y)) ? 1 : 0;
        }
    }
    EXPECT_GT(ringPixels, 60) << "the ring around the player's feet";

    // From behind and a little above the player, square to the sun's sideways travel: one side of
    // the body is lit, the other in shade.
    chase::CameraController* controller = chase::GameComponents::Instance()->GetCameraController();
    ASSERT_NE(controller, nullptr);
    controller->AttachCharacter(nullptr);
    const engine::Vector3 chest = HipsOf(*player) + engine::Vector3{0.0f, 0.3f, 0.0f};
    engine::Camera::Main()->GetTransform().SetPosition(chest + engine::Vector3{0.0f, 0.6f, -2.6f});
    engine::Camera::Main()->GetTransform().LookAt(chest);
    const Picture lit = Shoot("lit-from-one-side");
    engine::SceneObject& skin = player->SkinHandler->CurrentSkin()->GetSceneObject();
    skin.SetActive(false);
    const Picture bare = Shoot("lit-from-one-side-without-the-body");
    skin.SetActive(true);
    // The head, a round shape of one colour: its two halves differ only by the light.
    const chase::CharacterSkin* worn = player->SkinHandler->CurrentSkin();
    const auto* animator = worn->GetSceneObject().GetComponentInChildren<engine::AnimationController>();
    const engine::Vector3 head = animator->GetBoneTransform(engine::HumanBone::Head)->Position();
    int headX = 0;
    int headY = 0;
    ASSERT_TRUE(Project(head, headX, headY));
    double left = 0.0;
    double right = 0.0;
    int leftCount = 0;
    int rightCount = 0;
    for (int y = std::max(0, headY - 60); y < std::min(Height, headY + 60); ++y) {
        for (int x = std::max(0, headX - 60); x < std::min(Width, headX + 60); ++x) {
            if (!chase::testing::DiffersAt(lit, bare, x, y, 24)) {
                continue;
            }
            (x < headX ? left : right) += lit.Luminance(x, y);
            ++(x < headX ? leftCount : rightCount);
        }
    }
    ASSERT_GT(leftCount, 200) << "the head is in the picture";
    ASSERT_GT(rightCount, 200);
    left /= leftCount;
    right /= rightCount;
    // The sun travels east (+x) and the camera looks north (+z): the west half, on the left, is lit.
    EXPECT_GT(left, right * 1.15) << "mean brightness of the head's left half " << left << " and right half " << right;

    // In the air: the shadow stays on the floor below, smaller and fainter, and the body is held
    // as a jumper's (no arms spread like a cross).
    engine::Time::SetTimeScale(1.0f);
    ASSERT_TRUE(player->CharacterAbilities->TryStartAbility<chase::Jump>(true));
    m_Runtime.RunFrames(20);
    engine::Time::SetTimeScale(0.0f);
    const engine::Vector3 body = HipsOf(*player);
    engine::Camera::Main()->GetTransform().SetPosition(body + engine::Vector3{-3.5f, 0.4f, 0.0f});
    engine::Camera::Main()->GetTransform().LookAt(body + engine::Vector3{0.0f, -0.3f, 0.0f});
    const auto [jump, jumpPlain] = ShootWithAndWithoutDecals("jump");
    EXPECT_GT(player->GetTransform().Position().y, 0.2f) << "off the ground";
    engine::Vector3 below = body;
    below.y = 0.0f;
    EXPECT_GT(ShadowDarkening(jump, jumpPlain, below), 0.05f) << "the shadow on the floor below";
}

TEST_F(LookScreenshotTest, ThroughThePlayersEyesARagdollAndTheWinWindow)
{
    ASSERT_TRUE(engine::SceneManager::LoadScene(1));
    chase::GameManager::Instance()->StartGame(false);
    m_Runtime.RunFrames(60);
    chase::PlayerCharacter* player = chase::PlayerCharacter::Local();
    ASSERT_NE(player, nullptr);
    chase::CameraController* controller = chase::GameComponents::Instance()->GetCameraController();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(chase::CameraSwitchButton::SwitchPerspective(controller), nullptr);
    m_Runtime.RunFrames(2);
    engine::Time::SetTimeScale(0.0f);

    // Through the eyes: no ring (it would circle the viewer's own feet), and a sky that deepens
    // from the horizon upwards.
    const Picture eyes = Shoot("first-person");
    ASSERT_NE(eyes.Pixels, nullptr);
    int ringPixels = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            ringPixels += IsRingColour(eyes.At(x, y)) ? 1 : 0;
        }
    }
    EXPECT_LT(ringPixels, 20) << "the ring is hidden in first person";
    // Looking up from the eyes, held there by hand: the game's camera has a sky.
    controller->AttachCharacter(nullptr);
    engine::Camera& camera = *engine::Camera::Main();
    EXPECT_GT(camera.SkyColor().a, 0.0f) << "the game's camera has a sky";
    camera.GetTransform().SetEulerAngles({-35.0f, camera.GetTransform().EulerAngles().y, 0.0f});
    const Picture sky = Shoot("first-person-sky");
    controller->AttachCharacter(player->CharacterLocomotion);
    const unsigned char* top = sky.At(Width / 2, 2);
    const unsigned char* low = sky.At(Width / 2, Height - 3);
    EXPECT_LT(top[0] + 20, low[0]) << "the zenith is a deeper blue than the sky near the horizon";
    EXPECT_GT(top[2], top[0] + 60) << "and it is blue";
    ASSERT_NE(chase::CameraSwitchButton::SwitchPerspective(controller), nullptr);

    // The player caught: its ragdoll lies in its shadow, seen by the death view.
    engine::Time::SetTimeScale(1.0f);
    player->Health->Die(player->GetTransform().Position(), engine::Vector3{0.0f, 0.0f, 300.0f});
    m_Runtime.RunFrames(90);
    engine::Time::SetTimeScale(0.0f);
    const auto [ragdoll, plain] = ShootWithAndWithoutDecals("ragdoll");
    ASSERT_NE(ragdoll.Pixels, nullptr);
    engine::Vector3 under = HipsOf(*player);
    under.y = player->GetTransform().Position().y;
    EXPECT_GT(ShadowDarkening(ragdoll, plain, under), 0.15f) << "a shadow under the lying body";
    chase::GameManager::Instance()->OnPlayerLose();
    m_Runtime.RunFrame();
    engine::Time::SetTimeScale(1.0f);

    // A hunter's game won: the win window over the lit arena.
    chase::GameManager::Instance()->StartGame(true);
    m_Runtime.RunFrames(12);
    for (const auto& handle : Match()->Characters()) {
        if (!handle.Get()->IsEnemy) {
            handle.Get()->Health->Die({}, {});
        }
    }
    const Picture win = Shoot("win", 30);
    ASSERT_NE(win.Pixels, nullptr);
    EXPECT_EQ(win.Width, Width);
}

// A window made smaller (as leaving full screen does) is drawn at its new size at once: the
// picture is the new size and the HUD and the input take it.
TEST_F(LookScreenshotTest, TheViewAndTheHudFollowTheWindowsSize)
{
    ASSERT_TRUE(engine::SceneManager::LoadScene(1));
    chase::GameManager::Instance()->StartGame(false);
    m_Runtime.RunFrames(12);
    SDL_SetWindowSize(m_Display.GetWindow().Handle(), 960, 540);
    const Picture smaller = Shoot("resized", 2);
    ASSERT_NE(smaller.Pixels, nullptr);
    EXPECT_EQ(smaller.Width, 960);
    EXPECT_EQ(smaller.Height, 540);
    EXPECT_EQ(m_Ui.ScreenSize().x, 960.0f);
    EXPECT_EQ(m_Ui.ScreenSize().y, 540.0f);
    // The sky fills the top of the new picture and the floor its bottom: drawn for this size, not
    // the old one cut off.
    const unsigned char* top = smaller.At(480, 200);
    EXPECT_GT(top[2], top[0]) << "sky near the top";
}

} // namespace
