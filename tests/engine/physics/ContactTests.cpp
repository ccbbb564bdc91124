#include "PhysicsScene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using chase::testing::ContactRecorder;
using engine::Collider;
using engine::Component;
using engine::PhysicsBody;
using engine::SceneObject;
using engine::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PhysicsContactTest : public chase::testing::PhysicsTest {
protected:
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(m_Journal);
        return taken;
    }
};

TEST_F(PhysicsContactTest, BeginReachesBothObjectsOncePerContact)
{
    MakeFloor()->AddComponent<ContactRecorder>(m_Journal);
    PhysicsBody* ball = MakeBall("Ball", {0.0f, 2.0f, 0.0f});
    ball->GetSceneObject().AddComponent<ContactRecorder>(m_Journal);

    StepTimes(20);
    EXPECT_THAT(Take(), IsEmpty()) << "still falling: 1.5 m above the floor, 0.82 m fallen";
    StepTimes(130);
    // The floor's collider is the older one, so its side of the pair comes first.
    EXPECT_THAT(Take(), ElementsAre("Floor:Begin:Ball", "Ball:Begin:Floor")) << "landed and resting: one contact";
}

TEST_F(PhysicsContactTest, ColliderOnAChildReachesTheBodysObjectAndItsOwn)
{
    MakeFloor()->AddComponent<ContactRecorder>(m_Journal);
    SceneObject* body = Make("Body", {0.0f, 1.0f, 0.0f});
    body->AddComponent<PhysicsBody>();
    body->AddComponent<ContactRecorder>(m_Journal);
    SceneObject* shape = Make("Shape", {0.0f, 1.0f, 0.0f}, 0, &body->GetTransform());
    AddSphere(*shape, 0.5f);
    shape->AddComponent<ContactRecorder>(m_Journal);

    StepTimes(60);
    EXPECT_THAT(Take(), ElementsAre("Floor:Begin:Shape", "Body:Begin:Floor", "Shape:Begin:Floor"));
}

TEST_F(PhysicsContactTest, TriggerReportsEnterAndExitOfABodyMovingThrough)
{
    // A 1 m trigger cube from x -0.5 to 0.5, crossed by a 0.25 m kinematic ball at 2.5 m/s.
    SceneObject* zone = Make("Zone", {0.0f, 0.5f, 0.0f});
    AddBox(*zone, {1.0f, 1.0f, 1.0f})->SetIsTrigger(true);
    zone->AddComponent<ContactRecorder>(m_Journal);
    PhysicsBody* mover = MakeBall("Mover", {-2.0f, 0.5f, 0.0f}, 0.25f);
    mover->SetIsKinematic(true);
    mover->GetSceneObject().AddComponent<ContactRecorder>(m_Journal);
    auto moveFor = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            mover->MovePosition(mover->Position() + Vector3{0.05f, 0.0f, 0.0f});
            StepTimes(1);
        }
    };

    moveFor(20); // centre at -1.0: 0.25 m short
    EXPECT_THAT(Take(), IsEmpty());
    moveFor(10); // centre at -0.5: inside
    EXPECT_THAT(Take(), ElementsAre("Zone:Enter:Mover", "Mover:Enter:Zone"));
    moveFor(20); // centre at 0.5: still inside
    EXPECT_THAT(Take(), IsEmpty());
    moveFor(10); // centre at 1.0: out by 0.25 m
    EXPECT_THAT(Take(), ElementsAre("Zone:Exit:Mover", "Mover:Exit:Zone"));
}

TEST_F(PhysicsContactTest, TriggerOfABodyMovesWithItAndIgnoresItsOwnBody)
{
    // A falling 0.5 m ball carrying a 1 m trigger sphere on a child: the sensor meets the floor
    // first, the ball itself later; the sensor never reports its own ball.
    MakeFloor()->AddComponent<ContactRecorder>(m_Journal);
    PhysicsBody* ball = MakeBall("Ball", {0.0f, 3.0f, 0.0f});
    ball->GetSceneObject().AddComponent<ContactRecorder>(m_Journal);
    SceneObject* sensor = Make("Sensor", {0.0f, 3.0f, 0.0f}, 0, &ball->GetTransform());
    AddSphere(*sensor, 1.0f)->SetIsTrigger(true);
    sensor->AddComponent<ContactRecorder>(m_Journal);

    StepTimes(25); // fallen 1.28 m: the sensor's bottom is 0.72 m up
    EXPECT_THAT(Take(), IsEmpty());
    StepTimes(8); // fallen 2.20 m: the sensor reaches 0.2 m into the floor, the ball is 0.3 m above it
    EXPECT_THAT(Take(), ElementsAre("Floor:Enter:Sensor", "Ball:Enter:Floor", "Sensor:Enter:Floor"));
    StepTimes(30);
    EXPECT_THAT(Take(), ElementsAre("Floor:Begin:Ball", "Ball:Begin:Floor"));
    EXPECT_NEAR(ball->Position().y, 0.5f, 0.01f) << "the trigger does not hold the ball up";
}

TEST_F(PhysicsContactTest, ColliderDestroyedByAnEarlierHookIsNotDelivered)
{
    auto* floorRecorder = MakeFloor()->AddComponent<ContactRecorder>(m_Journal);
    floorRecorder->OnBegin = [](Collider& other) { Component::DestroyImmediate(&other); };
    PhysicsBody* ball = MakeBall("Ball", {0.0f, 0.6f, 0.0f});
    ball->GetSceneObject().AddComponent<ContactRecorder>(m_Journal);

    StepTimes(10);
    EXPECT_THAT(Take(), ElementsAre("Floor:Begin:Ball")) << "the ball's collider was gone before its turn";
    StepTimes(20);
    EXPECT_LT(ball->Position().y, 0.0f) << "without its collider the ball falls through";
}

TEST_F(PhysicsContactTest, CollidersChangedAtRunTimeTakeEffectAtTheNextStep)
{
    SceneObject* floor = MakeFloor();
    floor->AddComponent<ContactRecorder>(m_Journal);
    PhysicsBody* ball = MakeBall("Ball", {0.0f, 0.5f, 0.0f});
    ball->GetSceneObject().AddComponent<ContactRecorder>(m_Journal);
    StepTimes(150); // long enough for the ball to fall asleep on the floor
    ASSERT_THAT(Take(), ElementsAre("Floor:Begin:Ball", "Ball:Begin:Floor"));
    ASSERT_NEAR(ball->Position().y, 0.5f, 0.01f);

    // A floor turned into a trigger lets the ball in (and out at the bottom).
    floor->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    StepTimes(2);
    EXPECT_THAT(Take(), ElementsAre("Floor:Enter:Ball", "Ball:Enter:Floor"));
    StepTimes(40);
    EXPECT_THAT(Take(), ElementsAre("Floor:Exit:Ball", "Ball:Exit:Floor"));
    EXPECT_LT(ball->Position().y, -2.0f);

    // A solid floor again, but switched off: the ball keeps falling and nothing is reported.
    floor->GetComponent<engine::BoxCollider>()->SetIsTrigger(false);
    ball->SetPosition({0.0f, 0.5f, 0.0f});
    ball->SetLinearVelocity(Vector3::Zero());
    floor->GetComponent<engine::BoxCollider>()->SetEnabled(false);
    StepTimes(30);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_LT(ball->Position().y, 0.0f);
}

} // namespace
