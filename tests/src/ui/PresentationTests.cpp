// Nickname labels and footsteps on a walking character: the ability fixtures' floor and step
// driver, a humanoid skin whose procedural walk really lifts and lowers the feet, and an audio
// system that announces every one-shot (and, for the sound test, renders through OpenAL's
// loopback device).
#include "support/AllocationCounter.h"

#include "src/abilities/AbilityTestWorld.h"

#include "src/abilities/Fall.h"
#include "src/abilities/HeightChange.h"
#include "src/abilities/SpeedChange.h"
#include "src/characters/Health.h"
#include "src/characters/PlayerCharacter.h"
#include "src/ui/AudioClipSet.h"
#include "src/ui/AudioManager.h"
#include "src/ui/CharacterFootEffects.h"
#include "src/ui/NpcNickname.h"

#include "engine/animation/AnimationController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIWorldText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using chase::CharacterFootEffects;
using engine::AudioClip;
using engine::AudioSource;
using engine::Vector3;

// The tests spawn walkers from a template, drive them by input or move their foot bones by hand,
// and check what is played and what the labels show. Every one-shot the audio system announces
// passes through OnPlayed into m_Played, which is where clips are counted and their distance and
// frame are read. Order matters: a walker is spawned, then dressed so that it has feet, and only
// then run or asked to detect steps. FootStepTest adds a ready walker with still bones, and
// LoopbackTest mixes the sound of each frame.
constexpr const char* Fixture = CHASE_SOURCE_DIR "/tests/fixtures/ui";

// A one-shot as it was when it started. MaxDistance is copied at that moment, so later changes to
// the source don't alter the record, and Frame lets the loopback test find the matching samples.
struct Played {
    std::string Clip;
    float MaxDistance = 0.0f;
    std::int64_t Frame = 0;
};

// Shortcuts into one spawned character, none of them owning. They dangle once the character's
// object is destroyed, and Label stays null if the template has no "Nickname" child.
struct Walker {
    chase::testing::TestCharacter Character;
    chase::PlayerCharacter* Base = nullptr;
    CharacterFootEffects* Feet = nullptr;
    AudioSource* Source = nullptr;
    engine::SceneObject* Label = nullptr;
};

class PresentationTest : public chase::testing::AbilityTest {
protected:
    PresentationTest()
    {
        engine::Assets::SetRoot(Fixture);
        // The clip library is shared by all tests in the process, so clips left by an earlier one
        // are dropped before this root is used.
        engine::AudioClipLibrary::Clear();
        m_Runtime.AddSystem(m_Audio);
        m_Audio.OneShotPlayed.AddListener(PlayedListener::Bind<&PresentationTest::OnPlayed>(this));
    }
    ~PresentationTest() override
    {
        // The world goes in the base's destructor, which still needs the characters it made.
        m_Audio.OneShotPlayed.RemoveListener(PlayedListener::Bind<&PresentationTest::OnPlayed>(this));
        // m_Audio is a member of this class and is gone before the base's m_Runtime, which must no
        // longer refer to it by then.
        m_Runtime.RemoveSystem(m_Audio);
        engine::AudioClipLibrary::Clear();
    }

    using PlayedListener = engine::Callback<void(const AudioSource&, const AudioClip&, float)>;
    void OnPlayed(const AudioSource& source, const AudioClip& clip, float /*scale*/)
    {
        m_Played.push_back({clip.Name(), source.MaxDistance(), engine::Time::FrameCount()});
    }

    Walker SpawnWalker(const Vector3& position = {})
    {
        Walker walker;
        walker.Character = Spawn("Templates/Walker", position);
        walker.Base = walker.Character.Object->GetComponent<chase::PlayerCharacter>();
        walker.Feet = walker.Character.Object->GetComponent<CharacterFootEffects>();
        walker.Source = walker.Character.Object->GetComponent<AudioSource>();
        if (engine::Transform* label = walker.Character.Object->GetTransform().Find("Nickname")) {
            walker.Label = &label->GetSceneObject();
        }
        return walker;
    }
    // Puts on a humanoid skin and tells the character, as the skin handler does.
    static void Dress(const Walker& walker)
    {
        // The skeleton has to be there before the event, because the feet are looked up when the
        // event arrives. The event's skin argument is null, so they are found on the character
        // itself.
        MakeHumanoid(walker.Character);
        chase::EventHandler::Execute(walker.Character.Object, chase::CharacterEvents::OnCharacterSkinChanged,
                                     static_cast<chase::CharacterSkin*>(nullptr));
    }
    static void SetInput(const Walker& walker, float forward) { walker.Character.Driver->Forward = forward; }

    // One-shots of the clip whose name holds `clip` ("Step", "Land").
    int Count(const std::string& clip) const
    {
        // Matches by part of the name and runs over everything recorded since m_Played was last
        // cleared, whichever walker made the sound.
        int count = 0;
        for (const Played& played : m_Played) {
            count += played.Clip.find(clip) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    engine::AudioSystem m_Audio;
    std::vector<Played> m_Played;
};

// --- Footsteps -----------------------------------------------------------------------------

class FootStepTest : public PresentationTest {
protected:
    // A dressed walker whose feet are moved by hand: the skin's own walk is switched off.
    FootStepTest()
    {
        m_Walker = SpawnWalker();
        Dress(m_Walker);
        // A test that runs a frame would otherwise have the controller writing the same bones that
        // Lower moves.
        m_Walker.Character.Object->GetComponentInChildren<engine::AnimationController>()->SetEnabled(false);
    }

    // Lowers the foot by 1 cm per call of the detection, `calls` times; the calls (1-based) that
    // made a step sound.
    std::vector<int> Lower(int foot, int calls)
    {
        // The bone is looked up anew in each call, so Lower also works after a change of skin. The
        // foot is never lifted back: a second call goes on from the height the first one reached.
        engine::Transform& bone = *m_Walker.Feet->Feet()[static_cast<std::size_t>(foot)].Transform();
        std::vector<int> sounding;
        for (int call = 1; call <= calls; ++call) {
            // Comparing the play count around a single detection ties a sound to the exact call
            // that made it.
            const int before = m_Walker.Source->PlayCount();
            bone.SetPosition(bone.Position() - Vector3(0, 0.01f, 0));
            m_Walker.Feet->DetectBodyStep();
            if (m_Walker.Source->PlayCount() > before) {
                sounding.push_back(call);
            }
        }
        return sounding;
    }

    Walker m_Walker;
};

// Indices into Feet(), passed to Lower as its foot.
constexpr int Left = 0;
constexpr int Right = 1;

TEST_F(FootStepTest, StepsAlternateAndTheOtherFootSoundsOnItsNinthDownwardStep)
{
    ASSERT_EQ(m_Walker.Feet->Feet().size(), 2u);
    // Calls 1 to 8 only count and call 9 sounds. Calls 10 to 12 go down as well but stay silent,
    // since this foot made the last sound.
    EXPECT_EQ(Lower(Left, 12), std::vector<int>{9}) << "8 counted, the 9th sounds";
    EXPECT_EQ(Lower(Left, 20), std::vector<int>{}) << "the same foot never twice in a row";
    EXPECT_EQ(Lower(Right, 12), std::vector<int>{9});
    // The left foot went down 23 more times after its own step. Had those been kept, it would
    // sound on call 1 here instead of call 9.
    EXPECT_EQ(Lower(Left, 9), std::vector<int>{9}) << "its count started again at the other foot's step";

    // Rising and level feet count nothing.
    engine::Transform& right = *m_Walker.Feet->Feet()[Right].Transform();
    // Ten rises of 1 cm alternate with ten level calls. If level calls counted, the right foot
    // would sound inside this loop, and the total below would be more than 4.
    for (int i = 0; i < 20; ++i) {
        right.SetPosition(right.Position() + Vector3(0, i % 2 == 0 ? 0.01f : 0.0f, 0));
        m_Walker.Feet->DetectBodyStep();
    }
    EXPECT_EQ(Lower(Right, 9), std::vector<int>{9});
    EXPECT_EQ(Count("Step"), 4);
}

TEST_F(FootStepTest, TheFeetOfAGoneSkinAreNeverReadAndTheNextSkinsFeetAre)
{
    EXPECT_EQ(Lower(Left, 9), std::vector<int>{9});
    // Climbs from the foot bone to the object that holds the animation controller, which is the
    // root of the skin. The loop has no other end, so it relies on a controller being somewhere
    // above the foot.
    engine::SceneObject* skin = &m_Walker.Feet->Feet()[Left].Transform()->GetSceneObject();
    while (skin->GetComponent<engine::AnimationController>() == nullptr) {
        skin = &skin->GetTransform().Parent()->GetSceneObject();
    }
    engine::SceneObject::DestroyImmediate(skin);
    m_Runtime.RunFrame(); // its memory is freed
    // The entry for the foot stays in the list and its transform reads as null, so the detection
    // that follows has to skip it.
    EXPECT_EQ(m_Walker.Feet->Feet()[Left].Transform(), nullptr);
    m_Walker.Feet->DetectBodyStep();
    EXPECT_EQ(Count("Step"), 1);

    Dress(m_Walker);
    // The new skin brings a controller of its own, which has to be switched off like the first.
    m_Walker.Character.Object->GetComponentInChildren<engine::AnimationController>()->SetEnabled(false);
    // Right goes first because Left made the last sound, and a foot doesn't sound twice in a row.
    EXPECT_EQ(Lower(Right, 9), std::vector<int>{9});
    EXPECT_EQ(Lower(Left, 9), std::vector<int>{9});
}

TEST_F(FootStepTest, SpreadDistanceFollowsTheMovementAndCrouchingWinsOverRunning)
{
    chase::CharacterAbilities& abilities = *m_Walker.Character.Abilities;
    chase::Ability* run = abilities.GetAbility<chase::SpeedChange>();
    chase::Ability* crouch = abilities.GetAbility<chase::HeightChange>();
    // Plain movement carries 20, running 30 and crouching 10. The last case has both abilities
    // active and expects 10, not 30.
    const struct {
        bool Running;
        bool Crouching;
        float MaxDistance;
    } cases[] = {{false, false, 20.0f}, {true, false, 30.0f}, {false, true, 10.0f}, {true, true, 10.0f}};
    const auto steps = engine::Assets::Load<chase::AudioClipSet>("Sounds/Steps");
    for (const auto& c : cases) {
        if (c.Running) {
            ASSERT_TRUE(abilities.TryStartAbility(run, true));
        }
        if (c.Crouching) {
            ASSERT_TRUE(abilities.TryStartAbility(crouch, true));
        }
        // Called directly, so the distance depends on the active abilities and not on any walking.
        m_Walker.Feet->FootStep(steps.get());
        EXPECT_EQ(m_Walker.Source->MaxDistance(), c.MaxDistance) << "running " << c.Running << ", crouching "
                                                                 << c.Crouching;
        ASSERT_FALSE(m_Played.empty());
        // OnPlayed copied this value as the sound started. The check on the source alone would
        // also pass if the distance were set too late.
        EXPECT_EQ(m_Played.back().MaxDistance, c.MaxDistance) << "set before the sound starts";
        // Both are stopped whichever were started, so that no ability carries over into the next
        // case.
        abilities.TryStopAbility(run, true);
        abilities.TryStopAbility(crouch, true);
    }
}

TEST_F(FootStepTest, TheClipsAreReadWhenTheCharacterIsMadeNotAtItsFirstStep)
{
    // Drawing a clip of a set that was read beforehand only finds it; one read now would allocate.
    for (const char* set : {"Sounds/Steps", "Sounds/Landings"}) {
        SCOPED_TRACE(set);
        const auto sounds = engine::Assets::Load<chase::AudioClipSet>(set);
        ASSERT_NE(sounds, nullptr);
        // Taken after Load, which may allocate. The counter covers the whole program, so nothing
        // else may allocate until it is read again, the passing EXPECT_NE included.
        const std::uint64_t before = chase::testing::AllocationCount();
        // Four draws per clip make it likely that a clip not yet read, if there were one, would
        // come up.
        for (std::size_t i = 0; i < 4 * sounds->Clips().size(); ++i) {
            EXPECT_NE(sounds->GetRandomClip(), nullptr);
        }
        EXPECT_EQ(chase::testing::AllocationCount() - before, 0u);
    }
}

TEST_F(FootStepTest, AnEmptyClipSetIsSilentAndDoesNotFail)
{
    // Opened before the load, so an error from reading the empty set would be counted too.
    const engine::LogCapture log;
    const auto empty = engine::Assets::Load<chase::AudioClipSet>("Sounds/Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetRandomClip(), nullptr);
    // Two silent paths: a set that has no clip to give, and no set at all.
    m_Walker.Feet->FootStep(empty.get());
    m_Walker.Feet->FootStep(nullptr);
    EXPECT_EQ(m_Walker.Source->PlayCount(), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(PresentationTest, ASkinWithoutFeetStopsTheStepsAndLaterSkinsOnlyReplaceTheFeet)
{
    const Walker walker = SpawnWalker();
    // No skeleton was made, so the event finds no feet and the component switches itself off. The
    // first Dress below switches it on again.
    chase::EventHandler::Execute(walker.Character.Object, chase::CharacterEvents::OnCharacterSkinChanged,
                                 static_cast<chase::CharacterSkin*>(nullptr));
    EXPECT_TRUE(walker.Feet->Feet().empty());
    EXPECT_FALSE(walker.Feet->Enabled());

    Dress(walker);
    EXPECT_EQ(walker.Feet->Feet().size(), 2u);
    EXPECT_TRUE(walker.Feet->Enabled());
    walker.Feet->SetEnabled(false);
    Dress(walker); // a second skin: its feet are taken, the enabled state is left alone
    EXPECT_EQ(walker.Feet->Feet().size(), 2u);
    EXPECT_FALSE(walker.Feet->Enabled());
}

TEST_F(PresentationTest, WalkingStepsButNotWhileStandingStillAirborneOrDead)
{
    const struct {
        const char* Name;
        Vector3 Start;
        float Input;
        bool Dead;
        // The airborne case runs 105 steps, about 2.1 s. At ordinary gravity that is a fall of
        // some 22 m, so from 40 m up it doesn't reach the floor.
        bool Steps;
    } cases[] = {{"walking", {0, 0, -10}, 1.0f, false, true},
                 {"standing still", {0, 0, -10}, 0.0f, false, false},
                 {"airborne", {0, 40, -10}, 1.0f, false, false},
                 {"dead", {0, 0, -10}, 1.0f, true, false}};
    for (const auto& c : cases) {
        const Walker walker = SpawnWalker(c.Start);
        Dress(walker);
        if (c.Dead) {
            walker.Base->Health->Die(c.Start, Vector3::Zero());
        }
        RunSteps(walker.Character, 5); // settles on the floor
        SetInput(walker, c.Input);
        RunSteps(walker.Character, 100); // 2 s
        const int steps = walker.Source->PlayCount();
        if (c.Steps) {
            // About two steps a second at a walk.
            EXPECT_GE(steps, 3) << c.Name;
            EXPECT_LE(steps, 6) << c.Name;
        } else {
            EXPECT_EQ(steps, 0) << c.Name;
        }
        engine::SceneObject::DestroyImmediate(walker.Character.Object);
        // The fixture's list would otherwise keep an entry for the destroyed character. The next
        // case starts with a new walker, whose play count begins at 0.
        m_Characters.clear();
    }
}

TEST_F(PresentationTest, LandingFromAFallPlaysOneLandingSoundAndStartingItPlaysNone)
{
    const Walker walker = SpawnWalker({0, 3, 0});
    Dress(walker);
    chase::Ability* fall = walker.Character.Abilities->GetAbility<chase::Fall>();
    // Limited to 50 steps, so a fall that never starts fails the assertion below instead of
    // looping forever.
    while (!fall->IsActive() && walker.Character.Driver->Steps < 50) {
        m_Runtime.RunFrame();
    }
    ASSERT_TRUE(fall->IsActive());
    EXPECT_EQ(Count("Land"), 0) << "starting a fall is silent";
    RunSteps(walker.Character, 100);
    EXPECT_FALSE(fall->IsActive());
    EXPECT_EQ(Count("Land"), 1);
    EXPECT_EQ(Count("Step"), 0) << "no input, no steps";
    ASSERT_FALSE(m_Played.empty());
    EXPECT_EQ(m_Played.back().MaxDistance, 20.0f);
}

// --- Sound that is heard ---------------------------------------------------------------------

class LoopbackTest : public PresentationTest {
protected:
    static constexpr int SampleRate = 48000;
    // 48000 / 60 = 800 samples for each channel in a frame.
    static constexpr int FrameSamples = SampleRate / 60;

    // Runs a frame and mixes its sixtieth of a second; the peak magnitude of both channels.
    float RunFrameAndRender()
    {
        // The frame runs before the mixing, so a sound started in it is already in this frame's
        // samples.
        m_Runtime.RunFrame();
        // Two channels of 800 samples make 1600 values, all zero at first.
        std::vector<float> buffer(2 * FrameSamples);
        m_Audio.RenderSamples(buffer);
        float peak = 0.0f;
        for (const float sample : buffer) {
            peak = std::max(peak, std::abs(sample));
        }
        return peak;
    }
};

TEST_F(LoopbackTest, FootstepsOfAWalkingCharacterAreHeardAndBeyondTheirReachAreSilent)
{
    // Opened before any walker exists, so every sound of the test goes to the loopback device.
    if (!m_Audio.OpenLoopback(SampleRate)) {
        GTEST_SKIP() << "OpenAL without the loopback extension";
    }
    engine::SceneObject* ears = engine::SceneObject::Create("Ears");
    ears->AddComponent<engine::AudioListener>();
    // One distance on each side of the 20 m reach of a walking step.
    for (const float distance : {4.0f, 25.0f}) {
        // Drops the previous round's records, so that front() below is this round's first sound.
        m_Played.clear();
        // The walker sets off at `distance` from the listener, square to its path, so it only
        // gets farther.
        ears->GetTransform().SetPosition({distance, 0, -6});
        const Walker walker = SpawnWalker({0, 0, -6});
        Dress(walker);
        RunSteps(walker.Character, 5);
        SetInput(walker, 1.0f);
        // Filled together with frames: the same index in both means the same frame.
        std::vector<float> peaks; // per frame
        std::vector<std::int64_t> frames;
        for (int i = 0; i < 150; ++i) {
            peaks.push_back(RunFrameAndRender());
            frames.push_back(engine::Time::FrameCount());
        }
        // Shows that silence at 25 m comes from the distance and not from missing steps. It also
        // guards front() on the next line.
        ASSERT_GE(Count("Step"), 2) << distance << " m: the steps are played either way";
        const std::int64_t firstStep = m_Played.front().Frame;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const bool stepSounding = distance < 20.0f && frames[i] >= firstStep;
            // Exact silence is expected before the first step, and in every frame when the
            // listener is out of reach. Near frames after the first step are not held to it, as a
            // clip may still be sounding.
            if (frames[i] < firstStep || distance > 20.0f) {
                EXPECT_EQ(peaks[i], 0.0f) << distance << " m, frame " << frames[i];
            }
            if (stepSounding && frames[i] == firstStep) {
                EXPECT_GT(peaks[i], 0.01f) << "the first step is heard in its own frame";
            }
        }
        // Every near step has to be loud in its own frame, not just the first. In the 25 m round
        // this loop checks nothing.
        for (const Played& step : m_Played) {
            for (std::size_t i = 0; i < frames.size(); ++i) {
                if (distance < 20.0f && frames[i] == step.Frame) {
                    EXPECT_GT(peaks[i], 0.01f) << "step of frame " << step.Frame;
                }
            }
        }
        engine::SceneObject::DestroyImmediate(walker.Character.Object);
        m_Characters.clear();
    }
}

// --- Nickname labels -------------------------------------------------------------------------

TEST_F(PresentationTest, LabelShowsTheNicknameOfALivingSurvivorOnly)
{
    const Walker survivor = SpawnWalker({-3, 0, 0});
    const Walker enemy = SpawnWalker({3, 0, 0});
    m_Runtime.RunFrame();
    ASSERT_NE(survivor.Label, nullptr);
    EXPECT_EQ(survivor.Label->GetComponent<engine::UIWorldText>()->Text(), survivor.Base->Nickname);
    EXPECT_TRUE(survivor.Label->ActiveSelf());

    // An enemy is switched off at spawn and on again later: its label takes the flag then.
    enemy.Base->IsEnemy = true;
    enemy.Character.Object->SetActive(false);
    enemy.Character.Object->SetActive(true);
    EXPECT_FALSE(enemy.Label->ActiveSelf());

    // Death hides either label, though the enemy's is hidden already. Revive is the telling part:
    // it must look at the side again and not simply show the label.
    for (const Walker* walker : {&survivor, &enemy}) {
        walker->Base->Health->Die(Vector3::Zero(), Vector3::Zero());
        EXPECT_FALSE(walker->Label->ActiveSelf()) << "dead";
        walker->Base->Health->Revive();
    }
    EXPECT_TRUE(survivor.Label->ActiveSelf()) << "a revived survivor's label shows again";
    EXPECT_FALSE(enemy.Label->ActiveSelf()) << "a revived enemy's label stays hidden";
}

TEST_F(PresentationTest, LabelTurnsAboutTheVerticalToFaceTheCamera)
{
    engine::SceneObject* camera = engine::SceneObject::Create("Camera");
    // Level with the walker in z and 10 m away in x, so the expected forward is exactly +x. The
    // camera's height of 8 must not tilt the label, hence y near 0.
    camera->GetTransform().SetPosition({10, 8, 2.15f});
    camera->AddComponent<engine::Camera>();
    const Walker walker = SpawnWalker({0, 0, 2.15f});
    m_Runtime.RunFrame();
    // A reference, so that reading it after the camera has moved gives the new direction; forward
    // is a copy of the first one.
    const engine::Transform& label = walker.Label->GetTransform();
    const Vector3 forward = label.Forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-4f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-4f);
    EXPECT_NEAR(label.Up().y, 1.0f, 1e-4f) << "upright";

    // From z 2.15 to z -10 with no offset in x, the direction to the camera is -z.
    camera->GetTransform().SetPosition({0, 8, -10});
    m_Runtime.RunFrame();
    EXPECT_NEAR(label.Forward().z, -1.0f, 1e-4f) << "it follows the camera";
}

} // namespace
