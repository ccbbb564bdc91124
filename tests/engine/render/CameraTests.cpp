/*
 * Checks the camera's geometry and bookkeeping without drawing anything: world points are
 * projected to screen points and to normalised device coordinates, then compared with values
 * worked out by hand. The remaining tests cover which camera counts as the main one as cameras are
 * switched off, on and destroyed, and how setters treat values outside their range. The tests
 * create their cameras through one fixture helper, which places a new scene object and adds the
 * component to it.
 */
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/math/GlmConvert.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderMatrices.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Camera;
using engine::LogCapture;
using engine::LogLevel;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

class CameraTest : public chase::testing::RuntimeTest {
protected:
    // The camera belongs to its scene object, so callers do not delete the pointer. The order of
    // calls matters where several cameras compete to be the main one.
    Camera* MakeCamera(const char* name, const Vector3& position, const Quaternion& rotation)
    {
        SceneObject* object = SceneObject::Create(name);
        object->GetTransform().SetPositionAndRotation(position, rotation);
        return object->AddComponent<Camera>();
    }
};

struct ProjectionCase {
    const char* Description;
    Vector3 World;
    Vector3 Expected; // screen x, y (points from the bottom-left) and depth (m)
};

TEST_F(CameraTest, WorldPointsLandWhereTheFrustumPutsThem)
{
    // 90 degrees on a square 100 x 100 screen: at depth d the screen spans -d .. d both ways.
    Camera* camera = MakeCamera("Camera", Vector3::Zero(), Quaternion::Identity());
    // Half of 90 degrees has a tangent of 1, which makes the sums simple: the point (-1, -1, 4)
    // lies at -1/4 of the half screen, so x is 50 - 0.25 * 50 = 37.5, and y likewise.
    camera->SetFieldOfView(90.0f);
    const Vector2 screen{100.0f, 100.0f};
    const ProjectionCase cases[] = {
        {"straight ahead", {0.0f, 0.0f, 5.0f}, {50.0f, 50.0f, 5.0f}},
        {"right edge", {5.0f, 0.0f, 5.0f}, {100.0f, 50.0f, 5.0f}},
        {"top edge", {0.0f, 5.0f, 5.0f}, {50.0f, 100.0f, 5.0f}},
        {"lower left quarter", {-1.0f, -1.0f, 4.0f}, {37.5f, 37.5f, 4.0f}},
    };
    for (const ProjectionCase& testCase : cases) {
        SCOPED_TRACE(testCase.Description);
        const Vector3 screenPoint = camera->WorldToScreenPoint(testCase.World, screen);
        EXPECT_NEAR(screenPoint.x, testCase.Expected.x, 1e-3f);
        EXPECT_NEAR(screenPoint.y, testCase.Expected.y, 1e-3f);
        EXPECT_NEAR(screenPoint.z, testCase.Expected.z, 1e-4f);
    }
    // The sign of the depth is what tells a point behind the camera from one in front.
    EXPECT_LT(camera->WorldToScreenPoint({0.0f, 0.0f, -1.0f}, screen).z, 0.0f) << "behind the camera";
}

TEST_F(CameraTest, ATurnedCameraSeesItsOwnRightOnTheRight)
{
    // Yawed 90 degrees the camera looks along +x; its right is then -z.
    Camera* camera = MakeCamera("Camera", {1.0f, 2.0f, 3.0f}, Quaternion::Euler(0.0f, 90.0f, 0.0f));
    camera->SetFieldOfView(90.0f);
    const Vector2 screen{100.0f, 100.0f};
    const Vector3 ahead = camera->WorldToScreenPoint({11.0f, 2.0f, 3.0f}, screen);
    EXPECT_NEAR(ahead.x, 50.0f, 1e-3f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
    // From the camera at (1, 2, 3) this point is 10 m ahead and 10 m towards -z, so at 90 degrees
    // of view it falls exactly on the right edge.
    EXPECT_NEAR(camera->WorldToScreenPoint({11.0f, 2.0f, -7.0f}, screen).x, 100.0f, 1e-3f);
}

TEST_F(CameraTest, ProjectionMapsTheClipPlanesToTheDepthRangeAndKeepsTheAspect)
{
    Camera* camera = MakeCamera("Camera", Vector3::Zero(), Quaternion::Identity());
    camera->SetNearClipPlane(0.5f);
    camera->SetFarClipPlane(100.0f);
    const glm::mat4 viewProjection = ViewProjectionMatrix(*camera, 2.0f);
    const auto ndc = [&](const Vector3& point) {
        const glm::vec4 clip = viewProjection * glm::vec4(engine::ToGlm(point), 1.0f);
        // Dividing by w turns clip coordinates into normalised ones, where the visible range is -1
        // to 1 on each axis, depth included.
        return glm::vec3(clip) / clip.w;
    };
    EXPECT_NEAR(ndc({0.0f, 0.0f, 0.5f}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(ndc({0.0f, 0.0f, 100.0f}).z, 1.0f, 1e-4f);
    // 60 degrees high at aspect 2: at depth 1 the top edge is tan(30) up and the right edge twice
    // as far out.
    const float top = std::tan(30.0f * engine::Mathf::Deg2Rad);
    // The field of view is left at its default of 60 degrees, so the half angle is 30: top is
    // about 0.577 and the right edge about 1.155.
    EXPECT_NEAR(ndc({0.0f, top, 1.0f}).y, 1.0f, 1e-4f);
    EXPECT_NEAR(ndc({2.0f * top, 0.0f, 1.0f}).x, 1.0f, 1e-4f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCamera)
{
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* first = MakeCamera("First", Vector3::Zero(), Quaternion::Identity());
    Camera* second = MakeCamera("Second", Vector3::Zero(), Quaternion::Identity());
    EXPECT_EQ(Camera::Main(), first);
    first->GetSceneObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), second);
    // Switching the first camera back on does not return its place: it now queues behind the
    // second, so the order is that of enabling, not of creation.
    first->GetSceneObject().SetActive(true);
    EXPECT_EQ(Camera::Main(), second);
    // Destroyed at once, so the change of main camera shows without running a frame.
    SceneObject::DestroyImmediate(&second->GetSceneObject());
    EXPECT_EQ(Camera::Main(), first);
}

TEST_F(CameraTest, OutOfRangeSettingsAreRefused)
{
    Camera* camera = MakeCamera("Camera", Vector3::Zero(), Quaternion::Identity());
    LogCapture log;
    camera->SetFieldOfView(0.0f);
    camera->SetFieldOfView(180.0f);
    camera->SetNearClipPlane(0.0f);
    // Refused because it lies beyond the far plane at 1000; likewise the far plane below cannot
    // come nearer than the near plane at 0.1.
    camera->SetNearClipPlane(2000.0f);
    camera->SetFarClipPlane(0.05f);
    // One error for each refused call, and the defaults checked next show that a refused value is
    // dropped, not clamped.
    EXPECT_EQ(log.Count(LogLevel::Error), 5u);
    EXPECT_EQ(camera->FieldOfView(), 60.0f);
    EXPECT_EQ(camera->NearClipPlane(), 0.1f);
    EXPECT_EQ(camera->FarClipPlane(), 1000.0f);
}

} // namespace
