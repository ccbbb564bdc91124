// Full screen on an X server with no window manager (a bare Xvfb, a kiosk), where nobody grants
// the request: the window must still come to cover the screen, the frames be drawn for the
// screen's size and the UI be laid out for it, and leaving full screen must put the window back.
// Runs under xvfb-run (see CMakeLists.txt); elsewhere it skips.
#include "engine/input/InputSystem.h"
#include "engine/platform/WindowSystem.h"
#include "engine/ui/UISystem.h"
#include "support/RuntimeFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// "x,y wxh": rectangles compared as text print both sides when they differ.
std::string Describe(const SDL_Rect& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.w) + "x" +
           std::to_string(rect.h);
}

class FullScreenTest : public chase::testing::RuntimeTest {
protected:
    void SetUp() override
    {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
            GTEST_SKIP() << "needs an X server (run under xvfb-run with SDL_VIDEODRIVER=x11)";
        }
        engine::WindowSettings settings;
        settings.Title = "Full screen test";
        settings.Width = 320;
        settings.Height = 240;
        if (!m_Display.Open(settings, std::filesystem::path(CHASE_SOURCE_DIR) / "assets/Fonts/DejaVuSans.ttf")) {
            GTEST_SKIP() << "no window; see the log";
        }
        m_Runtime.AddSystem(m_Input);
        m_Runtime.AddSystem(m_Ui);
        m_Runtime.AddSystem(m_Display);
    }
    void TearDown() override { m_Display.Close(); }

    SDL_Window* Handle() { return m_Display.GetWindow().Handle(); }
    SDL_Rect Placement()
    {
        SDL_Rect placement{};
        SDL_GetWindowPosition(Handle(), &placement.x, &placement.y);
        SDL_GetWindowSize(Handle(), &placement.w, &placement.h);
        return placement;
    }
    // Frames until the window is placed as expected (the X server's answer is an event), at most
    // a second's worth.
    SDL_Rect RunUntilPlaced(const SDL_Rect& expected)
    {
        SDL_Rect placement = Placement();
        for (int frame = 0; frame < 100 && !SDL_RectEquals(&placement, &expected); ++frame) {
            SDL_Delay(10);
            m_Runtime.RunFrame();
            placement = Placement();
        }
        m_Runtime.RunFrame();
        return placement;
    }

    engine::InputSystem m_Input;
    engine::UISystem m_Ui;
    engine::WindowSystem m_Display{m_Input, m_Ui};
};

TEST_F(FullScreenTest, TheWindowCoversTheScreenAndComesBack)
{
    m_Runtime.RunFrames(2);
    const SDL_Rect windowed = Placement();
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(Handle()), &screen), 0);
    ASSERT_NE(windowed.w, screen.w) << "the screen must be larger than the window";

    m_Display.GetWindow().SetFullscreen(true);
    const SDL_Rect full = RunUntilPlaced(screen);
    EXPECT_TRUE(m_Display.GetWindow().Fullscreen());
    EXPECT_EQ(Describe(full), Describe(screen));
    int width = 0;
    int height = 0;
    m_Display.GetWindow().DrawableSize(width, height);
    EXPECT_EQ(width, screen.w);
    EXPECT_EQ(height, screen.h);
    EXPECT_EQ(m_Ui.ScreenSize().x, static_cast<float>(screen.w)) << "the UI is laid out for the screen";

    m_Display.GetWindow().SetFullscreen(false);
    const SDL_Rect back = RunUntilPlaced(windowed);
    EXPECT_FALSE(m_Display.GetWindow().Fullscreen());
    EXPECT_EQ(Describe(back), Describe(windowed));
    EXPECT_EQ(m_Ui.ScreenSize().x, static_cast<float>(windowed.w));
}

} // namespace
