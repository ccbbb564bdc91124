// The application's life as a phone delivers it, driven by SDL's application events pushed into
// its queue: going to the background flushes the settings store, stops drawing and lets the GL
// context go with everything made on it; coming back makes a new context and every GL object
// again, and the frames drawn after it are the frames drawn before. On both contexts.
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/StaticMeshRenderer.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIText.h"
#include "support/RuntimeFixture.h"
#include "support/Picture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using chase::testing::DifferingPixels;
using chase::testing::Picture;

using engine::Color;
using engine::SceneObject;
using engine::Vector3;
namespace fs = std::filesystem;

// Windows come from SDL's offscreen driver unless the environment names another (the same test
// runs in an X window under Xvfb too).
class LifecycleTest : public chase::testing::RuntimeTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::Input::Reset();
        m_Directory = fs::temp_directory_path() / ("chase-lifecycle-" + std::to_string(getpid()));
        fs::create_directories(m_Directory);
        // The pictures stay in the build tree to be looked at.
        m_Pictures = fs::current_path() / "lifecycle-screenshots";
        fs::create_directories(m_Pictures);
        engine::WindowSettings settings;
        settings.Title = "Lifecycle test";
        settings.Width = 320;
        settings.Height = 240;
        settings.Gles = GetParam();
        if (!m_Display.Open(settings, fs::path(CHASE_SOURCE_DIR) / "assets/Fonts/DejaVuSans.ttf")) {
            GTEST_SKIP() << "no " << (GetParam() ? "OpenGL ES 3.0" : "OpenGL") << " window; see the log";
        }
        ASSERT_EQ(m_Display.GetRenderer().IsGles(), GetParam());
        m_Runtime.AddSystem(m_Input);
        m_Runtime.AddSystem(m_Ui);
        m_Runtime.AddSystem(m_Display);
        ASSERT_TRUE(engine::SettingsStore::Open(m_Directory));
    }

    void TearDown() override
    {
        m_Runtime.GetWorld().DestroyAll();
        m_Display.Close();
        engine::SettingsStore::Close();
        std::error_code ignored;
        fs::remove_all(m_Directory, ignored);
    }

    // Something of every kind of GL object the frame needs: the lit programs (a round shape and
    // a box), a static mesh's own buffers, Dear ImGui's program and font texture (an image and a
    // text on the canvas).
    void BuildScene()
    {
        SceneObject* eye = SceneObject::Create("Camera");
        eye->GetTransform().SetPosition({0.0f, 0.5f, -5.0f});
        eye->AddComponent<engine::Camera>()->SetBackgroundColor(Color(0.1f, 0.2f, 0.4f));
        auto* sphere = SceneObject::Create("Sphere")->AddComponent<engine::MeshRenderer>();
        sphere->SetShape(engine::PrimitiveShape::Sphere);
        sphere->SetColor(Color::Red());
        sphere->GetTransform().SetPosition({-1.2f, 0.5f, 0.0f});
        auto* box = SceneObject::Create("Box")->AddComponent<engine::MeshRenderer>();
        box->SetColor(Color::Green());
        box->GetTransform().SetPosition({1.2f, 0.5f, 0.0f});
        auto* ground = SceneObject::Create("Ground")->AddComponent<engine::StaticMeshRenderer>();
        const std::array<Vector3, 4> corners{Vector3{-4, 0, -2}, Vector3{4, 0, -2}, Vector3{4, 0, 6}, Vector3{-4, 0, 6}};
        const std::array<std::uint32_t, 6> triangles{0, 1, 2, 0, 2, 3};
        ASSERT_TRUE(ground->SetMesh(corners, triangles));
        ground->SetColor(Color(0.8f, 0.7f, 0.5f));

        SceneObject* marker = SceneObject::Create("Marker");
        auto* rect = marker->AddComponent<engine::UIRect>();
        rect->SetAnchorPreset(engine::UIAnchor::TopLeft);
        rect->SetSizeDelta({180.0f, 180.0f});
        marker->AddComponent<engine::UIImage>()->SetColor(Color::Yellow());
        SceneObject* label = SceneObject::Create("Label");
        auto* labelRect = label->AddComponent<engine::UIRect>();
        labelRect->SetAnchorPreset(engine::UIAnchor::BottomCenter);
        labelRect->SetSizeDelta({1200.0f, 200.0f});
        auto* text = label->AddComponent<engine::UIText>();
        text->SetText("Back again");
        text->SetFontSize(120.0f);
    }

    static void Push(Uint32 type)
    {
        SDL_Event event{};
        event.type = type;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    Picture Shoot(const std::string& name)
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        const fs::path path = m_Pictures / (name + "-" + (driver != nullptr ? driver : "none") + (GetParam() ? "-gles3" : "-gl33") + ".png");
        EXPECT_TRUE(m_Display.RunFramesAndScreenshot(m_Runtime, 1, path)) << name;
        return Picture(path);
    }

    engine::InputSystem m_Input;
    engine::UISystem m_Ui;
    engine::WindowSystem m_Display{m_Input, m_Ui};
    fs::path m_Directory;
    fs::path m_Pictures;
};

TEST_P(LifecycleTest, BackgroundFlushesReleasesTheContextAndTheForegroundDrawsTheSameFrames)
{
    BuildScene();
    const Picture before = Shoot("before");
    ASSERT_NE(before.Pixels, nullptr);

    engine::SettingsStore::SetInt("IsFirstPerson", 1);
    const fs::path wal = fs::path(engine::SettingsStore::Path().string() + "-wal");
    ASSERT_GT(fs::file_size(wal), 0u);

    // Going away: the settings reach the file itself, the focus goes (the game pauses on it),
    // and the context goes with everything made on it.
    Push(SDL_APP_WILLENTERBACKGROUND);
    m_Runtime.RunFrame();
    EXPECT_EQ(fs::file_size(wal), 0u) << "flushed into settings.db";
    EXPECT_TRUE(m_Display.InBackground());
    EXPECT_FALSE(engine::Input::HasFocus());
    Push(SDL_APP_DIDENTERBACKGROUND);
    m_Runtime.RunFrame();
    EXPECT_FALSE(m_Display.GetWindow().HasContext());
    EXPECT_FALSE(m_Display.GetRenderer().IsInitialized());
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    // Frames go on in the background, drawing nothing; a screenshot asked for then fails.
    m_Runtime.RunFrames(5);
    EXPECT_FALSE(m_Display.RunFramesAndScreenshot(m_Runtime, 1, m_Directory / "background.png"));
    EXPECT_FALSE(fs::exists(m_Directory / "background.png"));
    // The scene changes while nobody looks: a static mesh that has never been uploaded.
    auto* added = SceneObject::Create("Added")->AddComponent<engine::StaticMeshRenderer>();
    const std::array<Vector3, 3> corners{Vector3{-0.5f, 1.5f, 0}, Vector3{0.5f, 1.5f, 0}, Vector3{0, 2.3f, 0}};
    const std::array<std::uint32_t, 3> triangle{0, 1, 2};
    ASSERT_TRUE(added->SetMesh(corners, triangle));
    added->SetColor(Color::Blue());
    added->SetEnabled(false);

    // Coming back: a new context, the objects again, the same picture.
    Push(SDL_APP_WILLENTERFOREGROUND);
    m_Runtime.RunFrame();
    EXPECT_TRUE(m_Display.GetWindow().HasContext());
    EXPECT_TRUE(m_Display.GetRenderer().IsInitialized());
    EXPECT_TRUE(m_Display.InBackground()) << "drawing waits for did-enter-foreground";
    Push(SDL_APP_DIDENTERFOREGROUND);
    const Picture after = Shoot("after");
    EXPECT_FALSE(m_Display.InBackground());
    EXPECT_TRUE(engine::Input::HasFocus());
    ASSERT_NE(after.Pixels, nullptr);
    ASSERT_EQ(after.Bytes(), before.Bytes());
    EXPECT_EQ(DifferingPixels(before, after, 2), 0u) << "see " << m_Pictures;

    // And what arrived meanwhile is drawn too.
    added->SetEnabled(true);
    const Picture withAdded = Shoot("added");
    EXPECT_GT(DifferingPixels(before, withAdded, 2), 500u);

    // A second round trip works as the first.
    for (const Uint32 type : {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND, SDL_APP_WILLENTERFOREGROUND,
                              SDL_APP_DIDENTERFOREGROUND}) {
        Push(type);
        m_Runtime.RunFrame();
    }
    const Picture again = Shoot("again");
    ASSERT_NE(again.Pixels, nullptr);
    EXPECT_EQ(DifferingPixels(withAdded, again, 2), 0u);
}

// OpenGL ES first: sanitizer builds keep Mesa loaded across SDL's video restarts, and an ES
// context asked for after a desktop one in the same process then comes back as desktop GL.
INSTANTIATE_TEST_SUITE_P(Contexts, LifecycleTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Gles3" : "Gl33"; });

} // namespace
