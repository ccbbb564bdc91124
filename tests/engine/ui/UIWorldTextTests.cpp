/*
 * Checks where a world-space label lands on the screen and when it reports itself hidden. Each
 * case puts a character with a label child in front of one fixed camera, asks the label for its
 * screen position directly, without running a frame, and removes the character again. Screen
 * positions count y upwards from the bottom.
 */
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIWorldText.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::Camera;
using engine::SceneObject;
using engine::UIWorldText;
using engine::Vector2;
using engine::Vector3;

struct LabelCase {
    const char* Description;
    Vector3 Position;
    float MaxDistance;
    bool Visible;
    Vector2 Screen;
};

using UIWorldTextTest = chase::testing::RuntimeTest;

TEST_F(UIWorldTextTest, LabelsShowWhereTheirPointIsAndHideBehindTheCamera)
{
    // 90 degrees on a 200 x 100 screen: at depth d the screen reaches 2d to each side and d up and down.
    SceneObject* eye = SceneObject::Create("Camera");
    eye->GetTransform().SetPosition({0.0f, 1.0f, 0.0f});
    auto* camera = eye->AddComponent<Camera>();
    camera->SetFieldOfView(90.0f);
    const Vector2 screen{200.0f, 100.0f};

    // In the first case 5 m up out of 10 gives 50 + 50 * 5 / 10 = 75; in the second, 10 m right
    // out of 20 gives 100 + 100 * 10 / 20 = 150. A distance limit of 0 means no limit, as both are
    // 10 m away.
    const LabelCase cases[] = {
        // The label's point is 2 m above the character: 6 m high, 5 m over the eye at 10 m ahead.
        {"ahead, high up", {0.0f, 4.0f, 10.0f}, 0.0f, true, {100.0f, 75.0f}},
        {"ahead to the right, at eye height", {10.0f, -1.0f, 10.0f}, 0.0f, true, {150.0f, 50.0f}},
        {"behind", {0.0f, -2.0f, -5.0f}, 0.0f, false, {}},
        {"nearer than the near plane", {0.0f, -2.0f, 0.05f}, 0.0f, false, {}},
        {"beyond the distance limit", {0.0f, -1.0f, 10.0f}, 8.0f, false, {}},
    };
    for (const LabelCase& testCase : cases) {
        SCOPED_TRACE(testCase.Description);
        SceneObject* object = SceneObject::Create("Character");
        object->GetTransform().SetPosition(testCase.Position);
        auto* label = SceneObject::Create("Label", &object->GetTransform())->AddComponent<UIWorldText>();
        label->GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
        // Adds to the label's own height of 1, which makes the 2 m above the character.
        label->SetOffset({0.0f, 1.0f, 0.0f});
        label->SetMaxDistance(testCase.MaxDistance);

        Vector2 point;
        ASSERT_EQ(label->ScreenPosition(*camera, screen, point), testCase.Visible);
        if (testCase.Visible) {
            EXPECT_NEAR(point.x, testCase.Screen.x, 1e-3f);
            EXPECT_NEAR(point.y, testCase.Screen.y, 1e-3f);
        }
        SceneObject::DestroyImmediate(object);
    }
}

} // namespace
