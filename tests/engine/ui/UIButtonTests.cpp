/*
 * Drives buttons with synthetic SDL events and counts the clicks their listeners receive. The
 * fixture registers an input system and a UI system with the runtime, so a pushed event goes
 * through a frame to the button under the pointer and from there to a ClickCounter. Tests push
 * events, run frames and read the counter; one calls Click directly instead. Input keeps static
 * state, which is reset before and after each test.
 */
#include "engine/core/Callback.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISystem.h"
#include "support/RuntimeFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using engine::Input;
using engine::SceneObject;
using engine::UIAnchor;
using engine::UIButton;
using engine::UIRect;
using engine::Vector2;

// Counts the clicks it is told about, as a game component listening to a button would.
struct ClickCounter {
    int Clicks = 0;
    void OnClick() { ++Clicks; }
};

using ClickListener = engine::Callback<void()>;

// A 960 x 540 point screen (canvas scale 0.5) with a 200 x 100 unit button whose lower-left
// corner is at canvas (100, 100), i.e. screen points x 50..150 and, from the top, y 440..490.
class UIButtonTest : public chase::testing::RuntimeTest {
protected:
    void SetUp() override
    {
        // The events below go through SDL's queue, so its event subsystem must be up; if it fails
        // to start, the assertion keeps the test body from running.
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        Input::Reset();
        Input::SetScreenSize(Screen);
        m_Ui.SetScreen(Screen);
        m_Runtime.AddSystem(m_Input);
        m_Runtime.AddSystem(m_Ui);
        MakeButton();
    }

    // Also called after the world has been emptied, when m_Button would otherwise still point at a
    // destroyed button.
    void MakeButton()
    {
        SceneObject* object = SceneObject::Create("Button");
        auto* rect = object->AddComponent<UIRect>();
        rect->SetAnchorPreset(UIAnchor::BottomLeft);
        rect->SetAnchoredPosition({100.0f, 100.0f});
        rect->SetSizeDelta({200.0f, 100.0f});
        m_Button = object->AddComponent<UIButton>();
        m_Button->OnClick.AddListener(ClickListener::Bind<&ClickCounter::OnClick>(&m_Counter));
    }

    void TearDown() override
    {
        // Both systems are members of this fixture and are destroyed before the inherited runtime,
        // so they must be unregistered first.
        m_Runtime.RemoveSystem(m_Ui);
        m_Runtime.RemoveSystem(m_Input);
        Input::Reset();
        SDL_Quit();
    }

    // Window coordinates: points from the top-left corner.
    static void Mouse(Uint32 type, int x, int y)
    {
        SDL_Event event{};
        event.type = type;
        // SDL_Event is a union and its motion and button members are laid out differently, so the
        // position has to go into the one that matches the type.
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        SDL_PushEvent(&event);
    }

    // Press and release go into separate frames, so the button is seen held in between. The motion
    // before each moves the pointer there first.
    void ClickAt(int downX, int downY, int upX, int upY)
    {
        Mouse(SDL_MOUSEMOTION, downX, downY);
        Mouse(SDL_MOUSEBUTTONDOWN, downX, downY);
        m_Runtime.RunFrame();
        Mouse(SDL_MOUSEMOTION, upX, upY);
        Mouse(SDL_MOUSEBUTTONUP, upX, upY);
        m_Runtime.RunFrame();
    }

    static constexpr Vector2 Screen{960.0f, 540.0f};
    engine::InputSystem m_Input;
    engine::UISystem m_Ui;
    UIButton* m_Button = nullptr;
    ClickCounter m_Counter;
};

TEST_F(UIButtonTest, APressAndReleaseOverTheButtonRunsItsListenersOnce)
{
    // The middle of the button: x 50..150 and y 440..490.
    Mouse(SDL_MOUSEMOTION, 100, 465);
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 465);
    m_Runtime.RunFrame();
    EXPECT_TRUE(m_Button->IsPressed());
    EXPECT_TRUE(m_Button->IsHovered());
    EXPECT_EQ(m_Counter.Clicks, 0) << "the click comes with the release";
    Mouse(SDL_MOUSEBUTTONUP, 100, 465);
    m_Runtime.RunFrame();
    EXPECT_EQ(m_Counter.Clicks, 1);
    EXPECT_FALSE(m_Button->IsPressed());
    // Idle frames after the release must not report the same click again.
    m_Runtime.RunFrames(2);
    EXPECT_EQ(m_Counter.Clicks, 1);
}

struct ClickCase {
    const char* Description;
    // Runs on a fresh button just before the click, to set up what the case is about.
    std::function<void(UIButton&)> Arrange;
    int Down[2];
    int Up[2];
    int ExpectedClicks;
};

TEST_F(UIButtonTest, OnlyAWholeClickOnAnInteractableButtonCounts)
{
    // The corner case also checks the scale and the flipped y axis: (149, 441) is canvas (298,
    // 198), just inside the corner at (300, 200). The overlay has no rect and no parent, so it
    // covers the whole canvas, button included.
    const ClickCase cases[] = {
        {"inside, near the top-right corner", [](UIButton&) {}, {149, 441}, {149, 441}, 1},
        {"released outside", [](UIButton&) {}, {100, 465}, {300, 465}, 0},
        {"pressed outside, released inside", [](UIButton&) {}, {300, 465}, {100, 465}, 0},
        {"not interactable", [](UIButton& button) { button.SetInteractable(false); }, {100, 465}, {100, 465}, 0},
        {"on a child icon",
         [](UIButton& button) {
             // The icon fills the button and is drawn over it, yet the press has to count for the
             // button it belongs to.
             SceneObject::Create("Icon", &button.GetTransform())->AddComponent<engine::UIImage>();
         },
         {100, 465}, {100, 465}, 1},
        {"under a panel drawn later",
         [](UIButton&) { SceneObject::Create("Overlay")->AddComponent<engine::UIPanel>(); }, {100, 465},
         {100, 465}, 0},
        {"listener removed",
         [this](UIButton& button) {
             // A callback bound anew to the same method and object equals the one that was added,
             // so no handle has to be kept.
             EXPECT_TRUE(button.OnClick.RemoveListener(ClickListener::Bind<&ClickCounter::OnClick>(&m_Counter)));
         },
         {100, 465}, {100, 465}, 0},
    };
    for (const ClickCase& testCase : cases) {
        SCOPED_TRACE(testCase.Description);
        testCase.Arrange(*m_Button);
        ClickAt(testCase.Down[0], testCase.Down[1], testCase.Up[0], testCase.Up[1]);
        EXPECT_EQ(m_Counter.Clicks, testCase.ExpectedClicks);
        // The counter belongs to the fixture and outlives the button, so it is cleared by hand
        // between cases.
        m_Counter.Clicks = 0;
        m_Runtime.GetWorld().DestroyAll();
        MakeButton();
    }
}

TEST_F(UIButtonTest, AFingerTapClicksAndACapturedMouseDoesNot)
{
    SDL_Event finger{};
    finger.tfinger.fingerId = 3;
    // SDL gives finger positions as fractions of the window, hence the division; the point is the
    // button's middle again.
    finger.tfinger.x = 100.0f / Screen.x;
    finger.tfinger.y = 465.0f / Screen.y;
    finger.type = SDL_FINGERDOWN;
    SDL_PushEvent(&finger);
    finger.type = SDL_FINGERUP;
    SDL_PushEvent(&finger);
    // Down and up are both queued before the first frame, so a tap shorter than a frame must still
    // click.
    m_Runtime.RunFrames(2);
    EXPECT_EQ(m_Counter.Clicks, 1);

    Input::SetMouseCaptured(true);
    ClickAt(100, 465, 100, 465);
    // Still the one click of the finger: a captured mouse adds none.
    EXPECT_EQ(m_Counter.Clicks, 1);
}

TEST_F(UIButtonTest, ClickingInCodeHonoursTheSameRules)
{
    m_Button->Click();
    EXPECT_EQ(m_Counter.Clicks, 1);
    m_Button->SetInteractable(false);
    m_Button->Click();
    // Made interactable again, so that the inactive object is the one thing left to stop the last
    // click.
    m_Button->SetInteractable(true);
    m_Button->GetSceneObject().SetActive(false);
    m_Button->Click();
    EXPECT_EQ(m_Counter.Clicks, 1);
}

} // namespace

namespace {

// A popup made before a scene's UI (it outlives scene loads) stays over it by its sort order.
TEST_F(UIButtonTest, ARootWithAHigherSortOrderIsOverLaterRootsAndTakesTheirPresses)
{
    // Removes the fixture's own button, so that the two covers are the only roots.
    m_Runtime.GetWorld().DestroyAll();
    m_Runtime.RunFrame();
    // The listener keeps the counter's address, so the counter must outlive the clicks on its
    // cover.
    const auto makeCover = [](const char* name, int order, ClickCounter& counter) {
        SceneObject* object = SceneObject::Create(name);
        auto* rect = object->AddComponent<UIRect>();
        rect->SetAnchorPreset(UIAnchor::StretchAll);
        rect->SetSortOrder(order);
        object->AddComponent<UIButton>()->OnClick.AddListener(ClickListener::Bind<&ClickCounter::OnClick>(&counter));
        return object;
    };
    ClickCounter popup;
    ClickCounter scene;
    makeCover("Popup", 10, popup);
    SceneObject* sceneUi = makeCover("Scene UI", 0, scene);
    // The middle of the screen, which both covers fill. By creation order alone the scene's cover
    // would be on top; 10 against 0 reverses that.
    ClickAt(480, 270, 480, 270);
    EXPECT_EQ(popup.Clicks, 1);
    EXPECT_EQ(scene.Clicks, 0);

    sceneUi->GetComponent<UIRect>()->SetSortOrder(10); // same order: made later, drawn later
    ClickAt(480, 270, 480, 270);
    EXPECT_EQ(scene.Clicks, 1);
    EXPECT_EQ(popup.Clicks, 1);
}

} // namespace
