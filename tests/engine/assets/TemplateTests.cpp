/*
 * Checks how templates read from fixture files turn into scene objects: field values, references,
 * polymorphic lists, independent copies, nesting with overrides, and inactive copies. A test loads
 * a template, instantiates it and reads the public fields of the Probe and Sensor components that
 * result. Order is checked through the hook journal and through the sensor radius that Probe
 * stores in its creation hook, which together show that a copy is fully configured before its
 * first hook runs.
 */
#include "AssetsFixture.h"

#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using chase::testing::HookJournal;
using chase::testing::Probe;
using chase::testing::Sensor;
using chase::testing::Team;
using chase::testing::TestJump;
using chase::testing::TestRun;
using engine::Assets;
using engine::Pose;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class TemplateTest : public chase::testing::AssetsTest {
protected:
    // Follows a slash-separated path such as "Body/Head" down from the object. It returns a
    // reference into the live hierarchy, so callers can compare addresses to prove which object a
    // field refers to.
    static SceneObject& Child(const SceneObject& object, const char* path)
    {
        engine::Transform* found = object.GetTransform().Find(path);
        EXPECT_NE(found, nullptr) << path;
        return found->GetSceneObject();
    }
};

// Positions here pass through quaternion rotations in float arithmetic, so they are compared
// within 1e-5 and not exactly.
void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST_F(TemplateTest, FieldsTheTemplateSetsReplaceTheConstructorsDefaults)
{
    const auto allKinds = Assets::LoadTemplate("Templates/AllKinds");
    ASSERT_NE(allKinds, nullptr);
    SceneObject* root = allKinds->Instantiate();
    ASSERT_NE(root, nullptr);

    // The values expected on Plain are the member initialisers of Probe, which makes it the
    // baseline for the set fields further down.
    const Probe& plain = *Child(*root, "Plain").GetComponent<Probe>();
    EXPECT_TRUE(plain.m_Flag);
    EXPECT_EQ(plain.m_Count, 3);
    EXPECT_EQ(plain.m_Speed, 2.5f);
    EXPECT_EQ(plain.m_Label, "probe");
    EXPECT_EQ(plain.m_Stick, engine::Vector2(0.5f, 0.5f));
    EXPECT_EQ(plain.m_Offset, Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(plain.m_Turn, Quaternion::Identity());
    EXPECT_EQ(plain.m_Team, Team::Survivor);
    EXPECT_THAT(plain.m_Weights, ElementsAre(1.0f));
    EXPECT_THAT(plain.m_Abilities, IsEmpty());
    EXPECT_EQ(plain.m_Mode, nullptr);
    EXPECT_EQ(plain.m_Target.Get(), nullptr);

    const Probe& set = *root->GetComponent<Probe>();
    EXPECT_FALSE(set.m_Flag);
    EXPECT_EQ(set.m_Count, -7);
    EXPECT_EQ(set.m_Speed, 0.125f);
    EXPECT_EQ(set.m_Label, "set");
    EXPECT_EQ(set.m_Stick, engine::Vector2(-1.0f, 0.25f));
    EXPECT_EQ(set.m_Offset, Vector3(1.0f, 2.0f, 3.0f));
    // A yaw of 90 degrees: (0, sin 45, 0, cos 45).
    EXPECT_NEAR(set.m_Turn.y, 0.70710678f, 1e-6f);
    EXPECT_NEAR(set.m_Turn.w, 0.70710678f, 1e-6f);
    EXPECT_EQ(set.m_Team, Team::Enemy);
    // A list in the file replaces the default list and is not appended to it: the constructor's
    // 1.0 is gone.
    EXPECT_THAT(set.m_Weights, ElementsAre(0.5f, 0.25f));
    EXPECT_THAT(set.m_Slots, ElementsAre(3, 1, 2));
    EXPECT_THAT(set.m_Names, ElementsAre("a", "b"));
    EXPECT_THAT(set.m_Points, ElementsAre(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)));
    // The count is a fatal check because the elements are indexed next. The three entries cover a
    // child, an empty reference that still keeps its place in the list, and the root itself.
    ASSERT_EQ(set.m_Panels.size(), 3u);
    EXPECT_EQ(set.m_Panels[0].Get(), &Child(*root, "Plain"));
    EXPECT_EQ(set.m_Panels[1].Get(), nullptr);
    EXPECT_EQ(set.m_Panels[2].Get(), root);
    EXPECT_EQ(set.m_Mode, Assets::Load<chase::testing::TestModeData>("Modes/Default")) << "assets are shared";
    EXPECT_EQ(set.m_Spawn, Assets::LoadTemplate("Templates/Character"));
    ASSERT_EQ(set.m_Preloads.size(), 2u);
    // The same template named in two places resolves to one shared instance, also inside a record
    // nested in a list.
    EXPECT_EQ(set.m_Preloads[0].m_Template, set.m_Spawn);
    EXPECT_EQ(set.m_Preloads[0].m_Count, 3);
    EXPECT_EQ(set.m_Preloads[1].m_Template, nullptr);
    EXPECT_EQ(set.m_Preloads[1].m_Count, 1) << "the record's own default";

    const Probe& alternate = *Child(*root, "Alternate").GetComponent<Probe>();
    EXPECT_EQ(alternate.m_Team, Team::Enemy) << "enum by number";
    EXPECT_EQ(alternate.m_Turn, Quaternion::Identity()) << "{x, y, z, w} is normalised";
}

TEST_F(TemplateTest, ReferencesAreResolvedBeforeAnyCreationHook)
{
    const auto character = Assets::LoadTemplate("Templates/Character");
    ASSERT_NE(character, nullptr);
    SceneObject* root = character->Instantiate();
    ASSERT_NE(root, nullptr);
    SceneObject& body = Child(*root, "Body");
    SceneObject& head = Child(*root, "Body/Head");
    const Probe& probe = *root->GetComponent<Probe>();

    // The Probe comes first, yet its creation hook already sees the Body's sensor configured.
    EXPECT_EQ(probe.m_SensorRadiusAtCreate, 2.5f);
    // Each component gets its Create and then its Enable before the next component starts, and the
    // root's components come before those of its child.
    EXPECT_THAT(HookJournal(), ElementsAre("Character:Probe:Create", "Character:Probe:Enable", "Character:Sensor:Create",
                                           "Character:Sensor:Enable", "Body:Sensor:Create", "Body:Sensor:Enable"));
    EXPECT_EQ(probe.m_Sensor.Get(), body.GetComponent<Sensor>());
    ASSERT_NE(probe.m_Sibling, nullptr);
    // The root has a Sensor of its own with radius 0.25, so this value tells it apart from the
    // Body's sensor with 2.5.
    EXPECT_EQ(probe.m_Sibling->m_Radius, 0.25f) << "'.' is the object itself";
    EXPECT_EQ(probe.m_Target.Get(), &head);
    EXPECT_EQ(probe.m_Anchor, &head.GetTransform());

    // The polymorphic list: order, exact classes, inherited and own fields, references inside.
    ASSERT_EQ(probe.m_Abilities.size(), 2u);
    // TestAbility has a virtual destructor, so typeid on these references gives the class of the
    // actual object and not the declared one.
    const chase::testing::TestAbility& first = *probe.m_Abilities[0];
    const chase::testing::TestAbility& second = *probe.m_Abilities[1];
    EXPECT_EQ(typeid(first), typeid(TestJump));
    EXPECT_EQ(typeid(second), typeid(TestRun));
    const auto& jump = static_cast<const TestJump&>(*probe.m_Abilities[0]);
    const auto& run = static_cast<const TestRun&>(*probe.m_Abilities[1]);
    // 6.0 comes from the file, as the class default is 4.0. The delay of 0.5 below equals the
    // default declared in TestAbility.
    EXPECT_EQ(jump.m_Force, 6.0f);
    EXPECT_EQ(jump.m_StartDelay, 0.5f);
    EXPECT_EQ(jump.m_Effect.Get(), &body);
    EXPECT_EQ(run.m_Multiplier, 1.5f);
    // The default is 0.5, so 0.0 shows that a field inherited from TestAbility was written through
    // the derived class.
    EXPECT_EQ(run.m_StartDelay, 0.0f);

    // Root at the template's pose (1, 0, 2) turned 90 degrees about Up; the children are offset
    // straight up, which the turn leaves alone.
    EXPECT_EQ(root->Layer(), 8);
    EXPECT_EQ(character->Name(), "Character");
    ExpectNear(root->GetTransform().Position(), {1.0f, 0.0f, 2.0f});
    ExpectNear(head.GetTransform().Position(), {1.0f, 1.5f, 2.0f});
    // A yaw of 90 degrees carries the forward axis +z onto +x, which is Right.
    ExpectNear(root->GetTransform().Forward(), Vector3::Right());
}

TEST_F(TemplateTest, CopiesAreIndependentAndPlacedAsAsked)
{
    const auto character = Assets::LoadTemplate("Templates/Character");
    ASSERT_NE(character, nullptr);
    SceneObject* parent = SceneObject::Create("Parent");
    parent->GetTransform().SetPosition({0.0f, 5.0f, 0.0f});

    // A pose passed in replaces the template's own pose, while passing a parent keeps that pose
    // and applies it relative to the parent.
    SceneObject* atPose = character->Instantiate(Pose{{10.0f, 0.0f, 0.0f}, Quaternion::Identity()});
    SceneObject* underParent = character->Instantiate(&parent->GetTransform());
    ASSERT_NE(atPose, nullptr);
    ASSERT_NE(underParent, nullptr);

    ExpectNear(atPose->GetTransform().Position(), {10.0f, 0.0f, 0.0f});
    EXPECT_EQ(atPose->GetTransform().Rotation(), Quaternion::Identity());
    EXPECT_EQ(underParent->GetTransform().Parent(), &parent->GetTransform());
    ExpectNear(underParent->GetTransform().LocalPosition(), {1.0f, 0.0f, 2.0f});
    // The parent is not rotated, so the positions simply add up: (0, 5, 0) + (1, 0, 2) = (1, 5,
    // 2).
    ExpectNear(underParent->GetTransform().Position(), {1.0f, 5.0f, 2.0f});

    Probe& first = *atPose->GetComponent<Probe>();
    Probe& second = *underParent->GetComponent<Probe>();
    // Both copies were built from the same path, yet each must end up at the head inside its own
    // hierarchy.
    EXPECT_EQ(first.m_Target.Get(), &Child(*atPose, "Body/Head"));
    EXPECT_EQ(second.m_Target.Get(), &Child(*underParent, "Body/Head"));
    ASSERT_EQ(second.m_Abilities.size(), 2u);
    EXPECT_NE(first.m_Abilities[0].get(), second.m_Abilities[0].get());
    // Writes through one copy and reads through the other: if the ability objects were shared, the
    // second copy would read 1.0 and not 6.0.
    static_cast<TestJump&>(*first.m_Abilities[0]).m_Force = 1.0f;
    EXPECT_EQ(static_cast<TestJump&>(*second.m_Abilities[0]).m_Force, 6.0f);

    // The handle is copied out first, because the Probe that holds it is destroyed together with
    // atPose.
    const engine::WeakHandle<SceneObject> firstHead = first.m_Target;
    SceneObject::DestroyImmediate(atPose);
    // The head is a descendant of the destroyed root and goes with it, so the handle reads null.
    EXPECT_EQ(firstHead.Get(), nullptr);
    EXPECT_EQ(second.m_Target.Get(), &Child(*underParent, "Body/Head")) << "the other copy's references are its own";
}

TEST_F(TemplateTest, NestedTemplatesTakeTheOverridesOfTheTemplateAroundThem)
{
    const auto squadTemplate = Assets::LoadTemplate("Templates/Squad");
    ASSERT_NE(squadTemplate, nullptr);
    SceneObject* squad = squadTemplate->Instantiate();
    ASSERT_NE(squad, nullptr);
    SceneObject& leader = Child(*squad, "Leader");
    SceneObject& wing = Child(*squad, "Wing");

    // The leader: renamed, one extra child, overrides on itself and on nested objects, all in
    // place before the hooks ran.
    const Probe& leaderProbe = *leader.GetComponent<Probe>();
    // The Body that comes with the nested template, plus the added Badge, which is placed after
    // it.
    ASSERT_EQ(leader.GetTransform().ChildCount(), 2);
    EXPECT_EQ(leader.GetTransform().GetChild(1)->GetSceneObject().Name(), "Badge");
    EXPECT_EQ(leaderProbe.m_Speed, 9.0f);
    EXPECT_EQ(leaderProbe.m_Target.Get(), squad) << "an override's path is read in the outer template";
    // The override on the Body's sensor replaced 2.5 with 4.0. The value was stored during
    // creation, so the override was in place by then.
    EXPECT_EQ(leaderProbe.m_SensorRadiusAtCreate, 4.0f);
    ExpectNear(Child(leader, "Body").GetTransform().LocalPosition(), {0.0f, 2.0f, 0.0f});
    EXPECT_FALSE(Child(leader, "Body/Head").ActiveSelf());
    EXPECT_EQ(leader.Layer(), 8) << "not overridden: the nested template's value";
    // The leader's placement is not overridden, so it keeps the pose from Character as its local
    // pose. The wing below replaces it.
    ExpectNear(leader.GetTransform().LocalPosition(), {1.0f, 0.0f, 2.0f});

    // The wing: the nested template as it is, with its own pose, layer and an extra component.
    const Probe& wingProbe = *wing.GetComponent<Probe>();
    EXPECT_EQ(wingProbe.m_Speed, 2.5f);
    EXPECT_EQ(wingProbe.m_Target.Get(), &Child(wing, "Body/Head")) << "inner paths stay in the inner copy";
    EXPECT_EQ(wingProbe.m_SensorRadiusAtCreate, 2.5f);
    ExpectNear(wing.GetTransform().LocalPosition(), {-3.0f, 0.0f, 0.0f});
    EXPECT_EQ(wing.Layer(), 9);
    std::vector<Sensor*> wingSensors;
    // Components come back in order: the template's own Sensor first, then the one added by the
    // outer template, hence index 1 for radius 7.
    wing.GetComponents(wingSensors);
    ASSERT_EQ(wingSensors.size(), 2u);
    EXPECT_EQ(wingSensors[1]->m_Radius, 7.0f);

    // The outer template refers into the nested copies.
    const Probe& squadProbe = *squad->GetComponent<Probe>();
    // A path in the outer template can reach past the root of a nested copy to an object inside
    // it.
    EXPECT_EQ(squadProbe.m_Target.Get(), &Child(leader, "Body"));
    ASSERT_EQ(squadProbe.m_Panels.size(), 2u);
    EXPECT_EQ(squadProbe.m_Panels[0].Get(), &leader);
    EXPECT_EQ(squadProbe.m_Panels[1].Get(), &wing);

    // The nested template itself is untouched by the overrides.
    SceneObject* plain = Assets::LoadTemplate("Templates/Character")->Instantiate();
    EXPECT_EQ(plain->GetComponent<Probe>()->m_Speed, 2.5f);
    EXPECT_EQ(Child(*plain, "Body").GetComponent<Sensor>()->m_Radius, 2.5f);
}

TEST_F(TemplateTest, InactiveTemplateCopyRunsItsHooksWhenFirstActivated)
{
    const auto dormant = Assets::LoadTemplate("Templates/Dormant");
    ASSERT_NE(dormant, nullptr);
    EXPECT_FALSE(dormant->ActiveSelf());
    SceneObject* copy = dormant->Instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->ActiveSelf());
    // Instantiating built and configured the copy, but no hook may run while its root is inactive.
    EXPECT_THAT(HookJournal(), IsEmpty());

    copy->SetActive(true);
    EXPECT_THAT(HookJournal(),
                ElementsAre("Dormant:Probe:Create", "Dormant:Probe:Enable", "Eye:Sensor:Create", "Eye:Sensor:Enable"));
    // The sensor's own creation hook runs after the Probe's, yet its radius is already there:
    // configuration was finished at instantiation, long before activation.
    EXPECT_EQ(copy->GetComponent<Probe>()->m_SensorRadiusAtCreate, 3.0f);
}

} // namespace
