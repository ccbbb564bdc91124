// The HUD as a player sees it, at a desktop window's 1280 x 720 and a phone's 2400 x 1080: the
// menu, a game with the timer and the player list, the death window and the win window. Rendered
// with SDL's offscreen driver; the pictures stay in the build tree to be looked at.
#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "app/chase/ChaseTypes.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/StartupHooks.h"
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

using chase::testing::Picture;

struct Rgb {
    int R, G, B;
};

// The pixel at a canvas point (1080 units high, origin bottom-left).
Rgb AtCanvas(const Picture& picture, float x, float y)
{
    const float scale = static_cast<float>(picture.Height) / 1080.0f;
    const unsigned char* p =
        picture.At(static_cast<int>(x * scale), picture.Height - 1 - static_cast<int>(y * scale));
    return {p[0], p[1], p[2]};
}

float CanvasWidth(const Picture& picture)
{
    return static_cast<float>(picture.Width) * 1080.0f / static_cast<float>(picture.Height);
}

bool Near(Rgb a, Rgb b, int tolerance = 28)
{
    return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}

// The colours the HUD's data gives its parts, over the scene behind them.
constexpr Rgb SurvivorButton{31, 102, 148};
constexpr Rgb HunterButton{158, 43, 38};
constexpr Rgb WindowFrame{18, 23, 33};

class HudScreenshotTest : public chase::testing::GameWindowTest<::testing::TestWithParam<std::pair<int, int>>> {
protected:
    void SetUp() override
    {
        SetUpGame(std::filesystem::current_path() / "hud-screenshots");
        if (!OpenWindow(GetParam().first, GetParam().second)) {
            GTEST_SKIP() << "no OpenGL context can be created with SDL's offscreen driver (EGL); see the log";
        }
    }

    Picture Shoot(const std::string& name)
    {
        return ShootPicture(name + "-" + std::to_string(GetParam().first) + "x" + std::to_string(GetParam().second), 2);
    }
    chase::GameMatch* Match() { return chase::GameManager::Instance()->CurrentMatch(); }

};

TEST_P(HudScreenshotTest, MenuGameDeathAndWinWindows)
{
    ASSERT_TRUE(engine::SceneManager::LoadScene(1));
    const Picture menu = Shoot("menu");
    ASSERT_NE(menu.Pixels, nullptr);
    EXPECT_EQ(menu.Width, GetParam().first);
    const float middle = CanvasWidth(menu) / 2.0f;
    // The two side buttons sit either side of the middle, whatever the screen's width.
    EXPECT_TRUE(Near(AtCanvas(menu, middle - 340.0f, 420.0f), SurvivorButton));
    EXPECT_TRUE(Near(AtCanvas(menu, middle + 340.0f, 420.0f), HunterButton));

    chase::GameManager::Instance()->StartGame(false);
    m_Runtime.RunFrames(70);
    const Picture game = Shoot("game");
    EXPECT_FALSE(Near(AtCanvas(game, middle - 340.0f, 420.0f), SurvivorButton)) << "the menu is gone";
    // The timer's dark backdrop at the top centre, the list's rows at the top left.
    EXPECT_LT(AtCanvas(game, middle - 110.0f, 1080.0f - 40.0f).B, 120);
    EXPECT_LT(AtCanvas(game, 44.0f, 1080.0f - 134.0f).B, 150);

    chase::BaseCharacter* player = Match()->Characters()[0].Get();
    player->Health->Die({}, {});
    const Picture death = Shoot("death");
    EXPECT_TRUE(Near(AtCanvas(death, middle - 450.0f, 700.0f), WindowFrame));
    chase::GameManager::Instance()->OnPlayerLose();
    m_Runtime.RunFrame();

    chase::GameManager::Instance()->StartGame(true);
    m_Runtime.RunFrames(12);
    for (const auto& handle : Match()->Characters()) {
        if (!handle.Get()->IsEnemy) {
            handle.Get()->Health->Die({}, {});
        }
    }
    const Picture win = Shoot("win");
    EXPECT_TRUE(Near(AtCanvas(win, middle - 450.0f, 700.0f), WindowFrame));
}

INSTANTIATE_TEST_SUITE_P(Screens, HudScreenshotTest,
                         ::testing::Values(std::pair{1280, 720}, std::pair{2400, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

} // namespace
