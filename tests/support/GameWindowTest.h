#pragma once

// The set-up of the tests that draw the game: SDL's offscreen driver, the engine's start-up hooks,
// the game's types, and a runtime with the systems a drawn game runs with (input, UI, the display,
// physics, scenes). The window itself is opened by each test, at its size and on its context.

#include "app/chase/ChaseTypes.h"
#include "support/Picture.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Runtime.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/WindowSystem.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace chase::testing {

template <typename Base = ::testing::Test>
class GameWindowTest : public Base {
protected:
    // Everything but the window; pictures are written to the folder (made here).
    void SetUpGame(const std::filesystem::path& pictures)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::StartupHooks::RunAll();
        chase::RegisterChaseTypes();
        m_Runtime.AddSystem(m_Input);
        m_Runtime.AddSystem(m_Ui);
        m_Runtime.AddSystem(m_Display);
        m_Directory = pictures;
        std::filesystem::create_directories(m_Directory);
    }
    // False (logged) when no context of that kind can be had.
    bool OpenWindow(int width, int height, bool gles = false)
    {
        engine::WindowSettings settings;
        settings.Width = width;
        settings.Height = height;
        settings.Gles = gles;
        return m_Display.Open(settings, std::filesystem::path(CHASE_SOURCE_DIR) / "assets/Fonts/DejaVuSans.ttf");
    }
    void TearDown() override
    {
        m_Runtime.GetWorld().DestroyAll();
        m_Display.Close();
    }

    // Runs the frames and reads back the last one, written to the picture folder as name.png.
    Picture ShootPicture(const std::string& name, int frames)
    {
        const std::filesystem::path path = m_Directory / (name + ".png");
        EXPECT_TRUE(m_Display.RunFramesAndScreenshot(m_Runtime, frames, path));
        return Picture(path);
    }

    engine::Runtime m_Runtime{engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0}};
    engine::InputSystem m_Input;
    engine::UISystem m_Ui;
    engine::WindowSystem m_Display{m_Input, m_Ui};
    engine::PhysicsWorld m_Physics{m_Runtime};
    engine::SceneManager m_Scenes{m_Runtime};
    std::filesystem::path m_Directory;
};

} // namespace chase::testing
