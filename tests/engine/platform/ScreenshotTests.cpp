#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISystem.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector3;

struct Pixel {
    int r;
    int g;
    int b;
};

// A PNG read back with the same library that wrote it.
class Picture {
public:
    explicit Picture(const std::filesystem::path& path)
        : m_Data(stbi_load(path.string().c_str(), &m_Width, &m_Height, &m_Channels, 3), &stbi_image_free)
    {
    }
    bool Loaded() const { return m_Data != nullptr; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    // x from the left, y from the top.
    Pixel At(int x, int y) const
    {
        const unsigned char* p = m_Data.get() + (static_cast<std::size_t>(y) * m_Width + x) * 3;
        return {p[0], p[1], p[2]};
    }

private:
    int m_Width = 0;
    int m_Height = 0;
    int m_Channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> m_Data;
};

// Renders with SDL's offscreen video driver (a GL context through EGL, no display), so the test
// runs the same on a desktop, under Xvfb and in CI.
class ScreenshotTest : public chase::testing::RuntimeTest {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::Input::Reset();
        engine::WindowSettings settings;
        settings.Title = "Screenshot test";
        settings.Width = 320;
        settings.Height = 240;
        if (!m_Display.Open(settings, std::filesystem::path(CHASE_SOURCE_DIR) / "assets/Fonts/DejaVuSans.ttf")) {
            GTEST_SKIP() << "no OpenGL context can be created with SDL's offscreen driver (EGL); see the log";
        }
        m_Runtime.AddSystem(m_Input);
        m_Runtime.AddSystem(m_Ui);
        m_Runtime.AddSystem(m_Display);
        m_Directory = std::filesystem::temp_directory_path() / ("chase-screenshot-" + std::to_string(getpid()));
    }

    void TearDown() override
    {
        m_Runtime.GetWorld().DestroyAll();
        m_Display.Close();
        std::error_code ignored;
        std::filesystem::remove_all(m_Directory, ignored);
    }

    engine::InputSystem m_Input;
    engine::UISystem m_Ui;
    engine::WindowSystem m_Display{m_Input, m_Ui};
    std::filesystem::path m_Directory;
};

bool IsRed(const Pixel& p) { return p.r > 120 && p.g < 40 && p.b < 40; }
bool IsBackgroundBlue(const Pixel& p) { return p.r < 10 && p.g < 10 && p.b > 245; }
bool IsGreen(const Pixel& p) { return p.r < 10 && p.g > 245 && p.b < 10; }

TEST_F(ScreenshotTest, ALitBoxAndACanvasImageAppearWhereTheyShould)
{
    SceneObject* eye = SceneObject::Create("Camera");
    eye->GetTransform().SetPosition({0.0f, 0.0f, -4.0f});
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->SetBackgroundColor(Color::Blue());

    // A 2 m red box 4 m ahead: with 60 degrees of view it covers the middle of the picture.
    auto* box = SceneObject::Create("Box")->AddComponent<engine::MeshRenderer>();
    box->SetSize({2.0f, 2.0f, 2.0f});
    box->SetColor(Color::Red());

    // 180 canvas units square at the top-left corner: 40 x 40 pixels on a 240 pixel high screen.
    SceneObject* marker = SceneObject::Create("Marker");
    auto* rect = marker->AddComponent<engine::UIRect>();
    rect->SetAnchorPreset(engine::UIAnchor::TopLeft);
    rect->SetSizeDelta({180.0f, 180.0f});
    marker->AddComponent<engine::UIImage>()->SetColor(Color::Green());

    const std::filesystem::path first = m_Directory / "box.png";
    ASSERT_TRUE(m_Display.RunFramesAndScreenshot(m_Runtime, 3, first));
    const Picture picture(first);
    ASSERT_TRUE(picture.Loaded());
    ASSERT_EQ(picture.Width(), 320);
    ASSERT_EQ(picture.Height(), 240);
    EXPECT_TRUE(IsRed(picture.At(160, 120)));
    EXPECT_TRUE(IsBackgroundBlue(picture.At(300, 220)));
    EXPECT_TRUE(IsGreen(picture.At(10, 10)));
    EXPECT_TRUE(IsBackgroundBlue(picture.At(50, 50))) << "the marker ends 40 pixels in";

    // Another pose, another picture: stepped 10 m to the right, the box is out of view.
    eye->GetTransform().SetPosition({10.0f, 0.0f, -4.0f});
    const std::filesystem::path second = m_Directory / "moved.png";
    ASSERT_TRUE(m_Display.RunFramesAndScreenshot(m_Runtime, 1, second));
    const Picture moved(second);
    ASSERT_TRUE(moved.Loaded());
    EXPECT_TRUE(IsBackgroundBlue(moved.At(160, 120)));
}

} // namespace
