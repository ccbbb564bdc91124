// The start and stop protocol, the update order and the input tests of the ability framework,
// on characters made from the fixtures' templates.
#include "AbilityTestWorld.h"

#include "src/abilities/Fall.h"
#include "src/abilities/HeightChange.h"
#include "src/abilities/Jump.h"
#include "src/abilities/SpeedChange.h"
#include "src/network/INetworkInputBridge.h"

#include "engine/assets/FieldList.h"
#include "engine/assets/TypeRegistry.h"

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <typeindex>
#include <vector>

namespace chase {
namespace {

using ::testing::ElementsAre;
using testing::AbilityTest;
using testing::TestCharacter;

// Shared by all probes because templates create them, which leaves a test no chance to hand one a
// log of its own. A test clears it when the entries of its set-up should not count.
std::vector<std::string> g_Journal;

// An ability that writes its hooks into g_Journal under its name.
class ProbeBase : public Ability {
public:
    static void Describe(engine::FieldList<ProbeBase>& fields)
    {
        fields.Inherit<Ability>();
        fields.Add("m_Name", &ProbeBase::m_Name);
        fields.Add("m_StopsOthers", &ProbeBase::m_StopsOthers);
    }

    // The argument is ignored, so a starting probe stops either all the active abilities or none.
    bool ShouldStopActiveAbility(Ability* /*activeAbility*/) override { return m_StopsOthers; }
    void OnAbilityActive(Ability* ability, bool isActive) override
    {
        // The cast is unchecked, so a probe may share a character only with other probes.
        Write(" hears " + static_cast<ProbeBase*>(ability)->m_Name + (isActive ? " on" : " off"));
    }
    // These hooks only write and do not call the base version, so the journal order is the order
    // in which the framework calls them.
    void UpdateAbility() override { Write(" update"); }
    void UpdateInactiveAbility() override { Write(" inactive"); }
    void UpdateRotation() override { Write(" rotation"); }
    void UpdatePosition() override { Write(" position"); }
    void OnAbilityStarted() override { Write(" started"); }
    void OnAbilityStopped() override { Write(" stopped"); }
    void OnInitialize() override { Write(" initialize"); }
    void OnBegin() override { Write(" begin"); }
    void OnDeinitialize() override { Write(" deinitialize"); }

private:
    void Write(const std::string& what) const { g_Journal.push_back(m_Name + what); }

    std::string m_Name;
    bool m_StopsOthers = false;
};

// Only for lookup: GetAbility by exact class must not find it as a ProbeBase.
class DerivedProbe : public ProbeBase {
public:
    static void Describe(engine::FieldList<DerivedProbe>& fields) { fields.Inherit<ProbeBase>(); }
};

class AbilityProtocolTest : public AbilityTest {
protected:
    AbilityProtocolTest()
    {
        engine::TypeRegistry::RegisterObject<DerivedProbe, Ability>("DerivedProbe");
        // The base fixture is torn down after this class's destructor has run, so entries written
        // at that point would otherwise reach the next test.
        g_Journal.clear();
    }
    ~AbilityProtocolTest() override { g_Journal.clear(); }

    // Returns a borrowed pointer, valid while the character keeps the ability. The index is the
    // place in the character's array and is not range-checked; 0, 1 and 2 are A, B and C in
    // Templates/Probes.
    static Ability* Probe(const TestCharacter& character, int index)
    {
        return character.Abilities->Abilities()[static_cast<std::size_t>(index)].get();
    }
};

TEST_F(AbilityProtocolTest, EveryOperationOfAnEmptyAbilityListIsANoOp)
{
    const TestCharacter character = Spawn("Templates/NoAbilities");
    RunSteps(character, 3);
    CharacterAbilities& abilities = *character.Abilities;

    EXPECT_EQ(abilities.GetAbility<Jump>(), nullptr);
    EXPECT_EQ(abilities.GetAbility(typeid(Jump)), nullptr);
    EXPECT_FALSE(abilities.IsAbilityActive<Jump>());
    EXPECT_FALSE(abilities.TryStartAbility<Jump>(true));
    EXPECT_FALSE(abilities.TryStopAbility<Jump>());
    // A null ability is refused rather than dereferenced, and forcing does not change that.
    EXPECT_FALSE(abilities.TryStartAbility(nullptr, true));
    EXPECT_FALSE(abilities.TryStopAbility(nullptr, true));
    EXPECT_TRUE(abilities.ActiveAbilities().empty());
    EXPECT_TRUE(m_AbilityJournal.empty());
}

TEST_F(AbilityProtocolTest, AnActiveJumpBlocksTheFallEvenWhenForcedAndLeavesNoTrace)
{
    const TestCharacter character = Spawn("Templates/Character");
    MakeHumanoid(character);
    RunSteps(character, 2);
    CharacterAbilities& abilities = *character.Abilities;
    Jump* jump = abilities.GetAbility<Jump>();
    Fall* fall = abilities.GetAbility<Fall>();
    // A humanoid jump waits on the ground for its take-off event, which this skin never raises.
    ASSERT_TRUE(jump->StartAbility());
    // Drops the jump's own start event, so that an entry found below could only come from the
    // refused falls.
    m_AbilityJournal.clear();

    EXPECT_FALSE(abilities.TryStartAbility(fall, false));
    EXPECT_FALSE(abilities.TryStartAbility(fall, true));

    EXPECT_THAT(abilities.ActiveAbilities(), ElementsAre(jump));
    EXPECT_FALSE(fall->IsActive());
    EXPECT_EQ(character.Monitor->GetAbilityIndexParameter(), 1);
    EXPECT_TRUE(m_AbilityJournal.empty());
    // Without the jump the forced start goes through: the block was the only obstacle.
    ASSERT_TRUE(abilities.TryStopAbility(jump, true));
    EXPECT_TRUE(abilities.TryStartAbility(fall, true));
}

TEST_F(AbilityProtocolTest, StoppingTheLaterOfTwoIndexedAbilitiesWritesMinusOneThenTheEarlierIndex)
{
    const TestCharacter character = Spawn("Templates/Character");
    MakeHumanoid(character);
    RunSteps(character, 2); // grounded, so that the run may start
    CharacterAbilities& abilities = *character.Abilities;
    Ability* crouch = abilities.GetAbility<HeightChange>(); // index 3
    Ability* run = abilities.GetAbility<SpeedChange>();     // index 5
    ASSERT_TRUE(abilities.TryStartAbility(crouch, false));
    ASSERT_TRUE(abilities.TryStartAbility(run, false));
    // The parameter follows the ability started last, so it has gone from 3 to 5. Stopping the run
    // writes -1, sends the event, then writes 3 for the crouch that is still active.
    ASSERT_EQ(character.Monitor->GetAbilityIndexParameter(), 5);
    m_AbilityJournal.clear();

    ASSERT_TRUE(abilities.TryStopAbility(run, false));

    // The event comes between the two writes.
    ASSERT_EQ(m_AbilityJournal.size(), 1u);
    EXPECT_EQ(m_AbilityJournal[0].Ability, run);
    EXPECT_FALSE(m_AbilityJournal[0].Active);
    // The entry holds the index as it was when the event fired, which is how the short-lived -1
    // can be seen after 3 has replaced it.
    EXPECT_EQ(m_AbilityJournal[0].AbilityIndex, -1);
    EXPECT_EQ(character.Monitor->GetAbilityIndexParameter(), 3);
    EXPECT_EQ(abilities.GetAbilityIntData(), -1);
}

TEST_F(AbilityProtocolTest, AnAutomaticStartUpdatesInTheSameStep)
{
    const TestCharacter character = Spawn("Templates/AutomaticCrouch");
    character.Driver->Forward = 1.0f;

    RunSteps(character, 1);

    EXPECT_TRUE(character.Abilities->IsAbilityActive<HeightChange>());
    // The crouch halves the driver's forward input of 1. Had its first update waited for the next
    // step, this would still read (0, 1).
    EXPECT_EQ(character.Driver->InputAfterAbilities, engine::Vector2(0.0f, 0.5f));
}

TEST_F(AbilityProtocolTest, AReplacingStartStopsTheActiveAbilitiesLastFirstAndHearsOnlyItsOwnStart)
{
    const TestCharacter character = Spawn("Templates/Probes");
    CharacterAbilities& abilities = *character.Abilities;
    ASSERT_TRUE(abilities.TryStartAbility(Probe(character, 0), false));
    ASSERT_TRUE(abilities.TryStartAbility(Probe(character, 1), false));
    g_Journal.clear();

    ASSERT_TRUE(abilities.TryStartAbility(Probe(character, 2), false)); // C stops the others

    // B started last, so it goes first. An ability has left the active list before its stop is
    // announced, so only A hears B go and nobody hears A. C has joined the list before its start
    // is announced, which is why it hears itself.
    EXPECT_THAT(g_Journal, ElementsAre("B stopped", "A hears B off", "A stopped", "C started", "C hears C on"));
    EXPECT_THAT(abilities.ActiveAbilities(), ElementsAre(Probe(character, 2)));
}

TEST_F(AbilityProtocolTest, AStepUpdatesInArrayOrderThenTurnsAndMovesInStartOrder)
{
    const TestCharacter character = Spawn("Templates/Probes");
    CharacterAbilities& abilities = *character.Abilities;
    // Starting B before A makes the start order differ from the array order, so the journal shows
    // which of the two each pass follows.
    ASSERT_TRUE(abilities.TryStartAbility(Probe(character, 1), false)); // B first
    ASSERT_TRUE(abilities.TryStartAbility(Probe(character, 0), false)); // then A
    g_Journal.clear();

    abilities.UpdateAbilities();

    // The first pass covers the whole array, and an inactive ability gets its own hook there. The
    // second covers the active ones only, and each both turns and moves before the next one does.
    EXPECT_THAT(g_Journal, ElementsAre("A update", "B update", "C inactive", "B rotation", "B position", "A rotation",
                                       "A position"));
}

TEST_F(AbilityProtocolTest, AnAutomaticallyStoppedAbilityWaitsForTheNextStepToStartAgain)
{
    const TestCharacter character = Spawn("Templates/AutomaticProbe");
    g_Journal.clear();

    for (int step = 0; step < 3; ++step) {
        character.Abilities->UpdateAbilities();
    }

    // Step one starts the ability and updates it at once. In step two the stop comes before the
    // update, so only the inactive hook runs; a restart within that step would put "A started"
    // right after "A stopped". Step three repeats the first.
    EXPECT_THAT(g_Journal, ElementsAre("A started", "A hears A on", "A update", "A rotation", "A position",
                                       "A stopped", "A inactive",
                                       "A started", "A hears A on", "A update", "A rotation", "A position"));
}

TEST_F(AbilityProtocolTest, LifecycleHooksRunOnceInArrayOrder)
{
    const TestCharacter character = Spawn("Templates/Probes");
    // The journal is not cleared after spawning, since those entries are part of the expected
    // list. Switching the object off and on must add nothing: a second begin would show up.
    character.Object->SetActive(false);
    character.Object->SetActive(true);

    engine::SceneObject::DestroyImmediate(character.Object);
    m_Characters.clear();

    EXPECT_THAT(g_Journal, ElementsAre("A initialize", "B initialize", "C initialize", "A begin", "B begin", "C begin",
                                       "A deinitialize", "B deinitialize", "C deinitialize"));
}

TEST_F(AbilityProtocolTest, LookupByExactClassSkipsDerivedClassesWhileLookupByTypeFindsThem)
{
    const TestCharacter character = Spawn("Templates/Probes");
    const CharacterAbilities& abilities = *character.Abilities;
    Ability* derived = Probe(character, 0); // the first of three DerivedProbes

    // A lookup by typeid wants the exact class, so ProbeBase finds nothing although all three
    // probes derive from it. The template form accepts derived classes. Both give the first match
    // in array order, hence probe 0.
    EXPECT_EQ(abilities.GetAbility(typeid(ProbeBase)), nullptr);
    EXPECT_EQ(abilities.GetAbility(typeid(DerivedProbe)), derived);
    EXPECT_EQ(abilities.GetAbility<ProbeBase>(), derived);
    ProbeBase* found = nullptr;
    EXPECT_TRUE(abilities.TryGetAbility(found));
    EXPECT_EQ(found, derived);
    Jump* jump = nullptr;
    EXPECT_FALSE(abilities.TryGetAbility(jump));
}

// --- Input ---

// Button states by name for one frame.
class FakeInput final : public INetworkInputBridge {
public:
    struct State {
        bool Held = false;
        bool Down = false;
        bool Up = false;
    };
    // The transparent std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, State, std::less<>> Buttons;

    bool GetButton(std::string_view name) const override { return Find(name).Held; }
    bool GetButtonDown(std::string_view name) const override { return Find(name).Down; }
    bool GetButtonUp(std::string_view name) const override { return Find(name).Up; }

private:
    State Find(std::string_view name) const
    {
        // A name that was never set reads as all false, and asking for it does not add it to the
        // map.
        const auto found = Buttons.find(name);
        return found != Buttons.end() ? found->second : State{};
    }
};

class ConfigurableAbility final : public Ability {
public:
    // Fills the inherited settings directly, so that the input questions can be put to an ability
    // without a template, a character or a world.
    ConfigurableAbility(AbilityStartType start, AbilityStopType stop, std::vector<std::string> names)
    {
        m_StartType = start;
        m_StopType = stop;
        m_InputNames = std::move(names);
    }
};

struct InputCase {
    const char* Name;
    Ability::AbilityStartType Start;
    Ability::AbilityStopType Stop;
    std::vector<std::string> InputNames;
    FakeInput::State Crouch; // the state of "Crouch" this frame
    bool ExpectStart;
    bool ExpectStop;
};

class AbilityInputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(AbilityInputTest, ButtonsStartAndStopByTheAbilityTypes)
{
    const InputCase& row = GetParam();
    ConfigurableAbility ability(row.Start, row.Stop, row.InputNames);
    FakeInput input;
    input.Buttons["Crouch"] = row.Crouch;
    // Present but idle: a row that lists only Run must get no twice, and one that lists Run first
    // must still find Crouch.
    input.Buttons["Run"] = {}; // untouched

    // The ability was never started, yet both questions are asked, so the answers rest on the
    // types, the names and the buttons alone. With ButtonDown for both types a single press
    // answers yes twice.
    EXPECT_EQ(ability.CanInputStartAbility(input), row.ExpectStart);
    EXPECT_EQ(ability.CanInputStopAbility(input), row.ExpectStop);
}

using Start = Ability::AbilityStartType;
using Stop = Ability::AbilityStopType;
// On the frame of the press a button is both held and down; on the frame of the release it is up
// and no longer held.
constexpr FakeInput::State Pressed{true, true, false};
constexpr FakeInput::State Held{true, false, false};
constexpr FakeInput::State Released{false, false, true};
// Not a real frame, but every question says yes: only the types decide.
constexpr FakeInput::State Everything{true, true, true};

// Neighbouring rows differ in little, so a failure points at one rule: Held starts a
// ButtonDownContinuous ability but not a ButtonDown one. The closing lambda makes each row's Name
// part of the test's name, so names must be unique and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, AbilityInputTest,
    ::testing::Values(
        InputCase{"DownStartsOnPress", Start::ButtonDown, Stop::ButtonDown, {"Crouch"}, Pressed, true, true},
        InputCase{"DownIgnoresHold", Start::ButtonDown, Stop::ButtonDown, {"Crouch"}, Held, false, false},
        InputCase{"ContinuousStartsOnHold", Start::ButtonDownContinuous, Stop::ButtonUp, {"Crouch"}, Held, true, false},
        InputCase{"UpStopsOnRelease", Start::ButtonDownContinuous, Stop::ButtonUp, {"Crouch"}, Released, false, true},
        InputCase{"AnyListedNameCounts", Start::ButtonDownContinuous, Stop::ButtonUp, {"Run", "Crouch"}, Held, true,
                  false},
        InputCase{"ManualIgnoresButtons", Start::Manual, Stop::Manual, {"Crouch"}, Everything, false, false},
        InputCase{"AutomaticIgnoresButtons", Start::Automatic, Stop::Automatic, {"Crouch"}, Everything, false,
                  false},
        InputCase{"NoNamesNoInput", Start::ButtonDownContinuous, Stop::ButtonUp, {}, Everything, false, false},
        InputCase{"OtherNamesNoInput", Start::ButtonDown, Stop::ButtonDown, {"Run"}, Everything, false, false}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace chase
