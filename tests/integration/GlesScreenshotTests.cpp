// A game on OpenGL ES 3.0, the phones' context, next to the same frame on desktop OpenGL: the
// arena, its characters and the HUD drawn by the same shaders and the same Dear ImGui backend.
// Rendered with SDL's offscreen driver; the pictures stay in the build tree to be looked at.
#include "src/game/GameManager.h"
#include "app/chase/ChaseTypes.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/WindowSystem.h"
#include "engine/ui/UISystem.h"
#include "support/GameWindowTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using chase::testing::Coverage;
using chase::testing::DifferingShare;
using chase::testing::Picture;

class GlesScreenshotTest : public chase::testing::GameWindowTest<> {
protected:
    void SetUp() override { SetUpGame(std::filesystem::current_path() / "gles-screenshots"); }

    bool Open(bool gles) { return OpenWindow(1280, 720, gles); }

    Picture Shoot(const std::string& name) { return ShootPicture(name, 1); }

};

// The colours the HUD's data gives its parts.
constexpr int SurvivorButton[3] = {31, 102, 148};
constexpr int HunterButton[3] = {158, 43, 38};

// The game is drawn on OpenGL ES first and on desktop GL second: sanitizer builds keep Mesa
// loaded across SDL's video restarts, and an ES context asked for after a desktop one in the same
// process then comes back as desktop GL.
TEST_F(GlesScreenshotTest, TheMenuAndAGameLookTheSameOnOpenGlEsAsOnDesktopGl)
{
    if (!Open(true)) {
        GTEST_SKIP() << "no OpenGL ES 3.0 context with SDL's offscreen driver; see the log";
    }
    ASSERT_TRUE(m_Display.GetRenderer().IsGles());
    ASSERT_TRUE(engine::SceneManager::LoadScene(1));
    m_Runtime.RunFrames(2);
    const Picture menuEs = Shoot("menu-gles3");
    ASSERT_NE(menuEs.Pixels, nullptr);
    for (const int* colour : {SurvivorButton, HunterButton}) {
        EXPECT_GT(Coverage(menuEs, colour[0], colour[1], colour[2]), 0.02) << "the side buttons show";
    }

    // A game, its characters and HUD; game time stands, so that both contexts see one moment.
    chase::GameManager::Instance()->StartGame(false);
    m_Runtime.RunFrames(70);
    engine::Time::SetTimeScale(0.0f);
    const Picture gameEs = Shoot("game-gles3");
    // The same world, drawn again on the other context: the window closes and opens between.
    m_Display.Close();
    if (!Open(false)) {
        GTEST_SKIP() << "no OpenGL context with SDL's offscreen driver; see the log";
    }
    ASSERT_FALSE(m_Display.GetRenderer().IsGles());
    const Picture gameGl = Shoot("game-gl33");
    engine::Time::SetTimeScale(1.0f);
    ASSERT_NE(gameGl.Pixels, nullptr);
    ASSERT_NE(gameEs.Pixels, nullptr);
    ASSERT_EQ(gameEs.Count(), gameGl.Count());
    const double share = DifferingShare(gameGl, gameEs, 6);
    RecordProperty("game_differing_share", std::to_string(share));
    EXPECT_LT(share, 0.01) << "see " << m_Directory;
    // The HUD covers as much of both: the timer's and the list's backdrops, the texts.
    constexpr int Backdrop[3] = {59, 70, 87};
    const double backdropGl = Coverage(gameGl, Backdrop[0], Backdrop[1], Backdrop[2], 12);
    EXPECT_GT(backdropGl, 0.01);
    EXPECT_NEAR(Coverage(gameEs, Backdrop[0], Backdrop[1], Backdrop[2], 12), backdropGl, 0.002);
    EXPECT_LT(Coverage(gameGl, SurvivorButton[0], SurvivorButton[1], SurvivorButton[2]), 0.001) << "the menu is gone";
}

} // namespace
