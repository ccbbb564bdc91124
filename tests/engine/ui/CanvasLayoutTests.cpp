/*
 * Checks the geometry of the UI from the screen down to single elements. The first tests feed
 * tables of inputs to the scaler, the anchor arithmetic and the image fill, which need no scene.
 * The last two build small hierarchies, call Layout on a UI system directly instead of running
 * frames, and read back the areas, the draw order and the hit results. Areas are in canvas units
 * with the origin at the bottom left and y pointing up.
 */
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIVerticalLayout.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::CanvasScaler;
using engine::Rect;
using engine::SceneObject;
using engine::UIAnchor;
using engine::UIFillMethod;
using engine::UIImage;
using engine::UIRect;
using engine::Vector2;

// Compares the lower-left corner and the size with a tolerance, since scaled areas are seldom
// exact floats. A failure is reported at a line in here, so callers that loop over cases add a
// trace to name the case.
void ExpectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.Min.x, expected.Min.x, 1e-3f);
    EXPECT_NEAR(actual.Min.y, expected.Min.y, 1e-3f);
    EXPECT_NEAR(actual.Size.x, expected.Size.x, 1e-3f);
    EXPECT_NEAR(actual.Size.y, expected.Size.y, 1e-3f);
}

struct ScaleCase {
    const char* Description;
    Vector2 Screen;
    float Scale;
    Vector2 Canvas;
};

TEST(CanvasScalerTest, TheCanvasKeepsTheReferenceHeight)
{
    // The scale is the screen height over 1080, and the canvas is the screen divided by it. For
    // the tablet, 768 / 1080 = 0.711 and 1024 / 0.711 = 1440 wide; the portrait screen gets 1080 /
    // 1.778 = 607.5.
    const ScaleCase cases[] = {
        {"reference screen", {1920.0f, 1080.0f}, 1.0f, {1920.0f, 1080.0f}},
        {"smaller 16:9", {1280.0f, 720.0f}, 2.0f / 3.0f, {1920.0f, 1080.0f}},
        {"wider phone", {2400.0f, 1080.0f}, 1.0f, {2400.0f, 1080.0f}},
        {"4:3 tablet", {1024.0f, 768.0f}, 768.0f / 1080.0f, {1440.0f, 1080.0f}},
        {"portrait", {1080.0f, 1920.0f}, 1920.0f / 1080.0f, {607.5f, 1080.0f}},
    };
    const CanvasScaler scaler;
    for (const ScaleCase& testCase : cases) {
        SCOPED_TRACE(testCase.Description);
        EXPECT_NEAR(scaler.ScaleFactor(testCase.Screen), testCase.Scale, 1e-5f);
        EXPECT_NEAR(scaler.CanvasSize(testCase.Screen).x, testCase.Canvas.x, 1e-2f);
        EXPECT_NEAR(scaler.CanvasSize(testCase.Screen).y, testCase.Canvas.y, 1e-2f);
    }
    // At 1280 x 720 the scale is 2/3, so 640 / (2/3) = 960 and 360 / (2/3) = 540; the second check
    // is the way back.
    EXPECT_EQ(scaler.ScreenToCanvas({640.0f, 360.0f}, {1280.0f, 720.0f}), Vector2(960.0f, 540.0f));
    EXPECT_EQ(scaler.CanvasToScreen({960.0f, 540.0f}, {1280.0f, 720.0f}), Vector2(640.0f, 360.0f));
}

TEST(CanvasScalerTest, AnExpandingCanvasKeepsTheReferenceWidthOnNarrowScreens)
{
    // Here the scale is the smaller of width / 1920 and height / 1080. The tablet takes 1024 /
    // 1920 = 0.533 over 0.711, which makes the canvas 768 / 0.533 = 1440 high. Screens wider than
    // 16:9 still follow the height, as without expansion.
    const ScaleCase cases[] = {
        {"reference screen", {1920.0f, 1080.0f}, 1.0f, {1920.0f, 1080.0f}},
        {"wider phone", {2400.0f, 1080.0f}, 1.0f, {2400.0f, 1080.0f}},
        {"4:3 tablet", {1024.0f, 768.0f}, 1024.0f / 1920.0f, {1920.0f, 1440.0f}},
        {"portrait", {1080.0f, 1920.0f}, 1080.0f / 1920.0f, {1920.0f, 3413.33f}},
    };
    CanvasScaler scaler;
    scaler.SetExpands(true);
    for (const ScaleCase& testCase : cases) {
        SCOPED_TRACE(testCase.Description);
        EXPECT_NEAR(scaler.ScaleFactor(testCase.Screen), testCase.Scale, 1e-5f);
        EXPECT_NEAR(scaler.CanvasSize(testCase.Screen).x, testCase.Canvas.x, 1e-2f);
        EXPECT_NEAR(scaler.CanvasSize(testCase.Screen).y, testCase.Canvas.y, 1e-2f);
    }
}

struct AnchorCase {
    const char* Description;
    Vector2 AnchorMin;
    Vector2 AnchorMax;
    Vector2 Pivot;
    Vector2 AnchoredPosition;
    Vector2 SizeDelta;
    Rect Expected;
};

TEST(UIRectTest, AnchorsPivotAndOffsetsPlaceTheArea)
{
    const Rect parent{{0.0f, 0.0f}, {1920.0f, 1080.0f}};
    // The size is the parent's size times the anchor span, plus SizeDelta; the pivot point is the
    // anchor point plus AnchoredPosition. In the first case the pivot lands at (0 + 20, 1080 - 30)
    // = (20, 1050), and as it is the top-left corner of a 100 high area, the bottom is at 950.
    // With the 20 margin, the width is 1920 - 40 = 1880 around the centre at 960, which starts it
    // at 20.
    const AnchorCase cases[] = {
        {"top-left, 20 in and 30 down", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100}, {{20, 950}, {200, 100}}},
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 200}, {{810, 440}, {300, 200}}},
        {"bottom-right, 10 in", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 50}, {{1810, 10}, {100, 50}}},
        {"stretched with a 20 margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {{20, 20}, {1880, 1040}}},
        // Left half wide, 60 high at mid height; the pivot on the left edge moved 10 right.
        {"stretched across the left half", {0, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {10, 0}, {-20, 60},
         {{10, 510}, {940, 60}}},
    };
    for (const AnchorCase& testCase : cases) {
        SCOPED_TRACE(testCase.Description);
        ExpectRect(UIRect::ComputeArea(parent, testCase.AnchorMin, testCase.AnchorMax, testCase.Pivot,
                                       testCase.AnchoredPosition, testCase.SizeDelta),
                   testCase.Expected);
    }
}

struct FillCase {
    const char* Description;
    UIFillMethod Method;
    float Amount;
    bool Reversed;
    Rect Expected;
};

TEST(UIImageTest, LinearFillsCoverTheirShareFromTheirOrigin)
{
    const Rect area{{100.0f, 50.0f}, {400.0f, 20.0f}};
    // The area spans x 100..500 and y 50..70. A quarter is 100 wide, so from the right it starts
    // at 500 - 100 = 400; half the height from the top starts at 50 + 10 = 60. Without a fill
    // method the amount is ignored, so even 0 leaves the whole area.
    const FillCase cases[] = {
        {"a quarter from the left", UIFillMethod::Horizontal, 0.25f, false, {{100, 50}, {100, 20}}},
        {"a quarter from the right", UIFillMethod::Horizontal, 0.25f, true, {{400, 50}, {100, 20}}},
        {"half from the bottom", UIFillMethod::Vertical, 0.5f, false, {{100, 50}, {400, 10}}},
        {"half from the top", UIFillMethod::Vertical, 0.5f, true, {{100, 60}, {400, 10}}},
        {"clamped above 1", UIFillMethod::Horizontal, 1.5f, false, area},
        {"no fill method", UIFillMethod::None, 0.0f, false, area},
    };
    for (const FillCase& testCase : cases) {
        SCOPED_TRACE(testCase.Description);
        ExpectRect(UIImage::FilledArea(area, testCase.Method, testCase.Amount, testCase.Reversed), testCase.Expected);
    }
}

using UILayoutTest = chase::testing::RuntimeTest;

// A null parent makes the element a root, placed against the canvas itself.
UIRect* MakeElement(const char* name, engine::Transform* parent, UIAnchor preset, Vector2 position, Vector2 size)
{
    SceneObject* object = SceneObject::Create(name, parent);
    auto* rect = object->AddComponent<UIRect>();
    rect->SetAnchorPreset(preset);
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return rect;
}

TEST_F(UILayoutTest, NestedRectsFollowTheirParentsAndInactiveBranchesVanish)
{
    engine::UISystem ui;
    ui.SetScreen({1280.0f, 720.0f}); // a canvas of 1920 x 1080 units
    UIRect* window = MakeElement("Window", nullptr, UIAnchor::Center, {0, 0}, {800, 600});
    auto* panel = window->GetSceneObject().AddComponent<engine::UIPanel>();
    UIRect* title = MakeElement("Title", &window->GetTransform(), UIAnchor::TopCenter, {0, -10}, {400, 80});
    auto* text = title->GetSceneObject().AddComponent<engine::UIText>();
    auto* bar = SceneObject::Create("Bar", &window->GetTransform())->AddComponent<UIImage>();

    ui.Layout();
    // Elements come in draw order: a parent before its children, siblings as they were created.
    // The assertion stops the test before the indexing below could run past the end.
    ASSERT_EQ(ui.Elements().size(), 3u);
    EXPECT_EQ(ui.Elements()[0].Graphic, panel);
    EXPECT_EQ(ui.Elements()[1].Graphic, text);
    EXPECT_EQ(ui.Elements()[2].Graphic, bar);
    // Centred on the canvas: 960 - 400 = 560 and 540 - 300 = 240.
    ExpectRect(ui.Elements()[0].Area, {{560, 240}, {800, 600}});
    // The window's top edge is at 840; the title hangs 10 below it.
    ExpectRect(title->Area(), {{760, 750}, {400, 80}});
    // Without a rect of its own, a graphic fills its parent's area.
    ExpectRect(ui.Elements()[2].Area, {{560, 240}, {800, 600}});

    // Texts do not catch the pointer; the panel under them does.
    EXPECT_EQ(ui.HitTest({960.0f, 790.0f}), bar);
    // The bar fills the window and is drawn last, so it hid the panel from the pointer. The flag
    // takes effect without a new Layout.
    bar->SetRaycastTarget(false);
    EXPECT_EQ(ui.HitTest({960.0f, 790.0f}), panel);
    EXPECT_EQ(ui.HitTest({100.0f, 100.0f}), nullptr);

    // Switching off the root takes its title and bar out of the list too, but not until the next
    // Layout rebuilds it.
    window->GetSceneObject().SetActive(false);
    ui.Layout();
    EXPECT_TRUE(ui.Elements().empty());
}

TEST_F(UILayoutTest, AVerticalLayoutStacksItsActiveRowsFromTheTop)
{
    // No screen size is set: the list is anchored to the canvas origin with a fixed size, so its
    // area does not depend on the canvas.
    engine::UISystem ui;
    UIRect* list = MakeElement("List", nullptr, UIAnchor::BottomLeft, {100, 100}, {400, 300});
    auto* layout = list->GetSceneObject().AddComponent<engine::UIVerticalLayout>();
    layout->SetPadding(5.0f);
    layout->SetSpacing(10.0f);
    // Anchors and positions of rows do not matter under a layout; their heights do.
    UIRect* first = MakeElement("First", &list->GetTransform(), UIAnchor::Center, {500, 500}, {50, 40});
    // Its 1000 units would push the second row far below the list if inactive rows were counted.
    UIRect* hidden = MakeElement("Hidden", &list->GetTransform(), UIAnchor::Center, {0, 0}, {50, 1000});
    // An object without a rect takes neither a row nor a gap; one extra gap would put the second
    // row at 275.
    SceneObject::Create("Plain", &list->GetTransform());
    UIRect* second = MakeElement("Second", &list->GetTransform(), UIAnchor::TopLeft, {0, 0}, {50, 60});
    hidden->GetSceneObject().SetActive(false);

    ui.Layout();
    // The list spans y 100..400 and x 100..500; rows start 5 below its top and 5 in from its sides.
    ExpectRect(first->Area(), {{105, 355}, {390, 40}});
    // The first row ends at 355; less the spacing of 10 and its own height of 60, this one starts
    // at 285. Its width is 400 - 2 * 5 = 390, whatever its own size says.
    ExpectRect(second->Area(), {{105, 285}, {390, 60}});
}

} // namespace
