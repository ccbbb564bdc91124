// Jump, fall, crouch and run on a character of the fixtures' templates standing on a flat floor
// (top at y = 0), stepped at 0.02 s. The motor snaps a character within 0.2 m above the ground
// back down, so a jump must rise further than that in its first step to leave the ground.
#include "AbilityTestWorld.h"

#include "src/abilities/Fall.h"
#include "src/abilities/HeightChange.h"
#include "src/abilities/Jump.h"
#include "src/abilities/SpeedChange.h"
#include "src/game/AnimatorEvents.h"

#include "engine/math/Mathf.h"

#include <gmock/gmock.h>

namespace chase {
namespace {

using ::testing::ElementsAre;
using testing::AbilityTest;
using testing::TestCharacter;

class MovementAbilityTest : public AbilityTest {
protected:
    ~MovementAbilityTest() override
    {
        for (const TestCharacter& character : m_Characters) {
            EventHandler::Unsubscribe(character.Object, CharacterEvents::OnHeightChangeAdjustHeight,
                                      engine::Callback<void(float)>::Bind<&MovementAbilityTest::OnHeightAdjusted>(this));
        }
    }

    void ListenToHeight(const TestCharacter& character)
    {
        EventHandler::Subscribe(character.Object, CharacterEvents::OnHeightChangeAdjustHeight,
                                engine::Callback<void(float)>::Bind<&MovementAbilityTest::OnHeightAdjusted>(this));
    }
    void OnHeightAdjusted(float amount) { m_HeightJournal.push_back(amount); }

    // Frames until the ability is inactive (at most `maxFrames`); the highest the character's
    // feet got meanwhile (m).
    float RunWhileActive(const TestCharacter& character, const Ability& ability, int maxFrames)
    {
        float highest = character.Locomotion->Position().y;
        for (int frame = 0; frame < maxFrames && ability.IsActive(); ++frame) {
            m_Runtime.RunFrame();
            highest = engine::Mathf::Max(highest, character.Locomotion->Position().y);
        }
        return highest;
    }

    std::vector<float> m_HeightJournal;
};

TEST_F(MovementAbilityTest, AJumpThatNeverLeavesTheGroundEndsAtTheTakeOffCheck)
{
    // 4 m/s (4 per kg, 1 kg) lifts the feet 0.08 m in the first step; the snap takes them back.
    const TestCharacter character = Spawn("Templates/Character");
    RunSteps(character, 2);
    m_GroundedJournal.clear();
    Jump& jump = *character.Abilities->GetAbility<Jump>();
    ASSERT_TRUE(jump.StartAbility());

    const float highest = RunWhileActive(character, jump, 10);

    EXPECT_FALSE(jump.IsActive());
    EXPECT_NEAR(highest, 0.08f, 0.005f);
    EXPECT_TRUE(m_GroundedJournal.empty());
    ASSERT_EQ(m_AbilityJournal.size(), 2u);
    EXPECT_FALSE(m_AbilityJournal[1].Active);
}

TEST_F(MovementAbilityTest, AJumpLeavesTheGroundAndEndsOnLandingWhileTheFallStaysBlocked)
{
    // 12 m/s lifts the feet 0.24 m in the first step, out of the snap's reach.
    const TestCharacter character = Spawn("Templates/StrongJump");
    RunSteps(character, 2);
    m_GroundedJournal.clear();
    m_GroundedSteps.clear();
    Jump& jump = *character.Abilities->GetAbility<Jump>();
    ASSERT_TRUE(jump.StartAbility());
    EXPECT_FALSE(jump.CanStartAbility());

    const float highest = RunWhileActive(character, jump, 200);

    EXPECT_FALSE(jump.IsActive());
    // The push decays by 1.12 in the first step (on the ground) and 1.06 in every step in the air,
    // while the motor's gravity adds 0.0002 m more every step: the top comes after 24 steps.
    EXPECT_NEAR(highest, 2.45f, 0.05f);
    EXPECT_THAT(m_GroundedJournal, ElementsAre(false, true));
    // Jump on, jump off (in the landing step); no fall between them.
    ASSERT_EQ(m_AbilityJournal.size(), 2u);
    EXPECT_EQ(m_AbilityJournal[1].Ability, &jump);
    EXPECT_EQ(m_AbilityJournal[1].Step, m_GroundedSteps[1]);
}

TEST_F(MovementAbilityTest, AJumpCannotStartInTheAir)
{
    const TestCharacter character = Spawn("Templates/Character", {0.0f, 3.0f, 0.0f});
    RunSteps(character, 1);

    ASSERT_FALSE(character.Locomotion->IsGrounded());
    EXPECT_FALSE(character.Abilities->TryStartAbility<Jump>(false));
}

TEST_F(MovementAbilityTest, AHumanoidTakesOffOnTheAnimationEventAndOnlyOnce)
{
    const TestCharacter character = Spawn("Templates/Character");
    MakeHumanoid(character);
    RunSteps(character, 2);
    Jump& jump = *character.Abilities->GetAbility<Jump>();
    ASSERT_TRUE(jump.StartAbility());
    RunSteps(character, 3);
    EXPECT_TRUE(jump.IsActive());
    EXPECT_NEAR(character.Locomotion->Position().y, 0.0f, 0.001f);

    EventHandler::Execute(character.Object, AnimatorEvents::OnAnimatorJump);
    EventHandler::Execute(character.Object, AnimatorEvents::OnAnimatorJump);
    RunSteps(character, 1);

    // 4 m/s once, not 8.
    EXPECT_NEAR(character.Locomotion->Velocity().y, 4.0f, 0.05f);
}

// A crouch pressed between the jump and its take-off frame takes the animator over, so the jump
// animation would never reach that frame: the jump takes off at once instead, ends as jumps do,
// and the take-off event the animation raises after the crouch asks for nothing more.
TEST_F(MovementAbilityTest, ACrouchDuringTheTakeOffWaitKeepsTheJumpAndAddsNoOther)
{
    const TestCharacter character = Spawn("Templates/Character");
    MakeHumanoid(character);
    RunSteps(character, 2);
    Jump& jump = *character.Abilities->GetAbility<Jump>();
    ASSERT_TRUE(jump.StartAbility());
    ASSERT_TRUE(character.Abilities->TryStartAbility<HeightChange>(false));
    RunSteps(character, 1);
    EXPECT_NEAR(character.Locomotion->Velocity().y, 4.0f, 0.05f);

    RunWhileActive(character, jump, 50);
    ASSERT_FALSE(jump.IsActive());
    ASSERT_TRUE(character.Abilities->TryStopAbility<HeightChange>());
    EventHandler::Execute(character.Object, AnimatorEvents::OnAnimatorJump);
    RunSteps(character, 1);
    EXPECT_LT(character.Locomotion->Velocity().y, 1.0f) << "no second impulse of 4 m/s";
    EXPECT_TRUE(jump.StartAbility()) << "the next jump is not blocked";
}

struct FallCase {
    const char* Name;
    const char* Template;
    float HeightAboveGround; // m
    bool ExpectStart;
};

class FallStartTest : public AbilityTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(FallStartTest, AFallNeedsTheFreeHeightBelow)
{
    const FallCase& row = GetParam();
    const TestCharacter character = Spawn(row.Template, {0.0f, row.HeightAboveGround, 0.0f});
    character.Locomotion->SetIsGrounded(false);

    EXPECT_EQ(character.Abilities->GetAbility<Fall>()->CanStartAbility(), row.ExpectStart);
}

INSTANTIATE_TEST_SUITE_P(Table, FallStartTest,
                         ::testing::Values(FallCase{"OnTheGround", "Templates/Character", 0.0f, false},
                                           FallCase{"StepBelowDefaultHeight", "Templates/Character", 0.3f, false},
                                           FallCase{"DropAboveDefaultHeight", "Templates/Character", 2.0f, true},
                                           FallCase{"NoHeightTest", "Templates/FallAnywhere", 0.3f, true}),
                         [](const ::testing::TestParamInfo<FallCase>& info) { return std::string(info.param.Name); });

TEST_F(MovementAbilityTest, AFallStartsInTheAirAndStopsInTheStepTheMotorReportsGround)
{
    const TestCharacter character = Spawn("Templates/StrongJump", {0.0f, 2.0f, 0.0f});
    Fall& fall = *character.Abilities->GetAbility<Fall>();
    RunSteps(character, 1);
    ASSERT_TRUE(fall.IsActive());

    RunWhileActive(character, fall, 200);

    EXPECT_FALSE(fall.IsActive());
    EXPECT_THAT(m_GroundedJournal, ElementsAre(true));
    ASSERT_EQ(m_AbilityJournal.size(), 2u);
    EXPECT_EQ(m_AbilityJournal[0].Step, 0); // started in the first step
    EXPECT_EQ(m_AbilityJournal[1].Step, m_GroundedSteps[0]);
}

struct FactorCase {
    const char* Name;
    bool Crouch;
    bool Run;
    float Forward; // what reaches the motor for a full forward stick
};

class InputFactorTest : public AbilityTest, public ::testing::WithParamInterface<FactorCase> {};

TEST_P(InputFactorTest, CrouchAndRunScaleTheMotorInput)
{
    const FactorCase& row = GetParam();
    const TestCharacter character = Spawn("Templates/Character");
    character.Driver->Forward = 1.0f;
    RunSteps(character, 2); // grounded, so that the run may start
    if (row.Crouch) {
        ASSERT_TRUE(character.Abilities->TryStartAbility<HeightChange>(false));
    }
    if (row.Run) {
        ASSERT_TRUE(character.Abilities->TryStartAbility<SpeedChange>(false));
    }

    RunSteps(character, 1);

    EXPECT_EQ(character.Driver->InputAfterAbilities, engine::Vector2(0.0f, row.Forward));
}

INSTANTIATE_TEST_SUITE_P(Table, InputFactorTest,
                         ::testing::Values(FactorCase{"Crouch", true, false, 0.5f}, FactorCase{"Run", false, true, 3.0f},
                                           FactorCase{"Both", true, true, 1.5f}),
                         [](const ::testing::TestParamInfo<FactorCase>& info) { return std::string(info.param.Name); });

TEST_F(MovementAbilityTest, ACrouchShrinksTheColliderAndItsStopGrowsItBack)
{
    const TestCharacter character = Spawn("Templates/Character");
    ListenToHeight(character);
    CharacterAbilities& abilities = *character.Abilities;

    ASSERT_TRUE(abilities.TryStartAbility<HeightChange>(false));
    EXPECT_FLOAT_EQ(character.Capsule->Height(), 1.4f);
    EXPECT_FLOAT_EQ(character.Capsule->Center().y, 0.7f); // the bottom stays at the feet
    ASSERT_TRUE(abilities.TryStopAbility<HeightChange>());

    EXPECT_FLOAT_EQ(character.Capsule->Height(), 1.8f);
    EXPECT_FLOAT_EQ(character.Capsule->Center().y, 0.9f);
    EXPECT_THAT(m_HeightJournal, ElementsAre(-0.4f, 0.4f));
}

TEST_F(MovementAbilityTest, ARunNeedsTheGroundToStartButOutlastsLeavingIt)
{
    const TestCharacter character = Spawn("Templates/Character");
    RunSteps(character, 2);
    CharacterAbilities& abilities = *character.Abilities;
    ASSERT_TRUE(abilities.TryStartAbility<SpeedChange>(false));

    character.Locomotion->Teleport({0.0f, 3.0f, 0.0f});
    RunSteps(character, 2);
    ASSERT_FALSE(character.Locomotion->IsGrounded());
    EXPECT_TRUE(abilities.IsAbilityActive<SpeedChange>());

    ASSERT_TRUE(abilities.TryStopAbility<SpeedChange>());
    EXPECT_FALSE(abilities.TryStartAbility<SpeedChange>(false));
}

} // namespace
} // namespace chase
