/*
 * Measures what the audio system really mixes, by rendering through OpenAL's loopback device into
 * memory and taking the peak of each stereo side. Most tests place a source, play a generated
 * tone, render a tenth of a second and compare the two peaks. Gain changes are ramped over a few
 * samples, so a block is often rendered and thrown away before the one that counts. The remaining
 * tests cover the rolloff formula by itself, a device that can't be opened, and the null driver.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using engine::AudioClip;
using engine::AudioListener;
using engine::AudioSource;
using engine::AudioSystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::Vector3;

// Shared by the generated clip and the loopback device, so both run at the same rate.
constexpr int SampleRate = 16000;

std::unique_ptr<AudioClip> Tone(float seconds = 1.0f)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * SampleRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The amplitude 16000 is a little under half of the 16-bit maximum 32767. At 440 Hz a
        // tenth of a second holds 44 full cycles, so each rendered block contains the true peak.
        samples[i] = static_cast<std::int16_t>(16000.0 * std::sin(2.0 * 3.14159265 * 440.0 * i / SampleRate));
    }
    return AudioClip::FromSamples(std::move(samples), 1, SampleRate, "Tone");
}

struct Levels {
    float Left = 0.0f;  // peak magnitudes
    float Right = 0.0f;
};

class AudioSystemTest : public chase::testing::RuntimeTest {
protected:
    AudioSystemTest() { m_Runtime.AddSystem(m_Audio); }
    // m_Audio is a member of this class and is destroyed before the base class's m_Runtime, so the
    // runtime must let go of it first.
    ~AudioSystemTest() override { m_Runtime.RemoveSystem(m_Audio); }

    // The voice count limits how many sounds can play at the same time; a test of that limit
    // passes a small number.
    void OpenLoopback(int voices = AudioSystem::DefaultVoiceCount)
    {
        if (!m_Audio.OpenLoopback(SampleRate, voices)) {
            GTEST_SKIP() << "OpenAL without the loopback extension";
        }
    }

    AudioSource& MakeSource(const Vector3& position, float maxDistance = 20.0f)
    {
        SceneObject* object = SceneObject::Create("Speaker");
        object->GetTransform().SetPosition(position);
        auto* source = object->AddComponent<AudioSource>();
        source->SetMaxDistance(maxDistance);
        return *source;
    }

    // Mixes a tenth of a second.
    Levels Render()
    {
        // 2 * 16000 / 10 = 3200 floats, which is 1600 stereo frames.
        std::vector<float> buffer(2 * SampleRate / 10);
        m_Audio.RenderSamples(buffer);
        Levels levels;
        // The samples are interleaved: even indices are left, odd ones right. Magnitudes are
        // compared, so the negative half of the wave counts as well.
        for (std::size_t i = 0; i < buffer.size(); i += 2) {
            levels.Left = std::max(levels.Left, std::abs(buffer[i]));
            levels.Right = std::max(levels.Right, std::abs(buffer[i + 1]));
        }
        return levels;
    }

    AudioSystem m_Audio;
    // Declared after m_Audio and therefore destroyed before it: a clip that is still playing goes
    // away while the audio system exists.
    std::unique_ptr<AudioClip> m_Tone = Tone();
};

TEST(AudioSourceRolloff, FallsLinearlyFromMinimumToSilenceAtMaximumDistance)
{
    // Scene objects need a runtime, but the rolloff is plain arithmetic on the source, so no audio
    // system is added.
    engine::Runtime runtime;
    auto* source = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
    source->SetMinDistance(1.0f);
    source->SetMaxDistance(20.0f);
    // Between the two distances the gain is (max - d) / (max - min): at 10.5 it is 9.5 / 19 = 0.5,
    // at 15.25 it is 4.75 / 19 = 0.25.
    const struct {
        float Distance;
        float Gain;
    } cases[] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {10.5f, 0.5f}, {15.25f, 0.25f}, {20.0f, 0.0f}, {30.0f, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(source->RolloffGain(c.Distance), c.Gain) << c.Distance << " m";
    }

    // A minimum at or past the maximum still leaves the sound silent from the maximum on.
    source->SetMinDistance(30.0f);
    EXPECT_FLOAT_EQ(source->RolloffGain(19.0f), 1.0f);
    EXPECT_FLOAT_EQ(source->RolloffGain(20.0f), 0.0f);
    source->SetMaxDistance(0.0f);
    // With a maximum of 0 even a listener right at the source hears nothing: the maximum is
    // decided before the minimum.
    EXPECT_FLOAT_EQ(source->RolloffGain(0.0f), 0.0f);
}

TEST_F(AudioSystemTest, MasterVolumeScalesEverySound)
{
    OpenLoopback();
    AudioSource& source = MakeSource({0, 0, 1});
    // Switches off distance and panning, so that the volume alone changes the level.
    source.SetSpatialBlend(0.0f);
    source.PlayOneShot(m_Tone.get());
    Render();
    // The later level is compared with this measured one, so the test doesn't depend on the
    // absolute gain of the mixer.
    const float full = Render().Left;
    m_Audio.SetMasterVolume(0.5f);
    Render(); // the gain ramps over a few samples
    EXPECT_NEAR(Render().Left, 0.5f * full, 0.02f * full);
    m_Audio.SetMasterVolume(0.0f);
    Render();
    EXPECT_EQ(Render().Left, 0.0f);
}

TEST_F(AudioSystemTest, OneShotInRangeIsHeardAndBeyondMaximumDistanceIsSilent)
{
    OpenLoopback();
    AudioSource& near = MakeSource({0, 0, 5});
    near.PlayOneShot(m_Tone.get());
    const Levels heard = Render();
    // Gain (20 - 5) / 19 of a half-scale tone, shared between two speakers.
    EXPECT_GT(heard.Left, 0.1f);
    EXPECT_GT(heard.Right, 0.1f);
    // Stops the first sound and renders its fade away, so that nothing of it is left in the block
    // that must be exactly silent.
    near.Stop();
    Render();

    AudioSource& far = MakeSource({0, 0, 25});
    far.PlayOneShot(m_Tone.get());
    EXPECT_EQ(m_Audio.PlayingCount(), 1) << "it plays, at zero gain";
    const Levels silent = Render();
    EXPECT_EQ(silent.Left, 0.0f);
    EXPECT_EQ(silent.Right, 0.0f);
}

TEST_F(AudioSystemTest, PlayingSoundFollowsItsSourceAndIsPannedTowardsIt)
{
    OpenLoopback();
    AudioSource& source = MakeSource({0, 0, 25});
    source.PlayOneShot(m_Tone.get());
    EXPECT_EQ(Render().Left, 0.0f);

    source.GetTransform().SetPosition({4, 0, 0}); // to the listener's right
    // The source was moved after its sound started; running a frame passes the new position on to
    // the playing voice.
    m_Runtime.RunFrame();
    Render(); // lets the gain ramp settle
    const Levels levels = Render();
    // At 4 units the gain is (20 - 4) / 19, about 0.84, so the right side must be clearly audible
    // and not just louder than the left.
    EXPECT_GT(levels.Right, 0.1f);
    EXPECT_GT(levels.Right, 2.0f * levels.Left);
}

TEST_F(AudioSystemTest, ListenerOrientationDecidesTheSide)
{
    OpenLoopback();
    auto* listener = SceneObject::Create("Camera")->AddComponent<AudioListener>();
    listener->GetTransform().SetEulerAngles({0, 180, 0}); // facing -z: world +x is on its left
    AudioSource& source = MakeSource({4, 0, 0});
    source.PlayOneShot(m_Tone.get());
    Render();
    const Levels levels = Render();
    EXPECT_GT(levels.Left, 2.0f * levels.Right);
}

TEST_F(AudioSystemTest, TwoDimensionalSourceIgnoresDistance)
{
    OpenLoopback();
    AudioSource& source = MakeSource({0, 0, 100});
    source.SetSpatialBlend(0.0f);
    // At 100 units the source is far past its maximum of 20 and would be silent if distance
    // counted. The volume of 0.5 explains the lower threshold below.
    source.PlayOneShot(m_Tone.get(), 0.5f);
    const Levels levels = Render();
    EXPECT_GT(levels.Left, 0.05f);
    EXPECT_NEAR(levels.Left, levels.Right, 1e-4f) << "centred";
}

TEST_F(AudioSystemTest, OneShotsOverlapAndTheOldestVoiceIsTakenWhenAllAreBusy)
{
    // Two voices, so that the third sound has to take one from a sound that is still playing.
    OpenLoopback(2);
    AudioSource& first = MakeSource({0, 0, 1});
    AudioSource& second = MakeSource({0, 0, 1});
    first.PlayOneShot(m_Tone.get());
    first.PlayOneShot(m_Tone.get());
    EXPECT_EQ(m_Audio.PlayingCount(), 2) << "overlapping one-shots of one source";

    // The count stays at 2: one voice remains with the first source, and the other now belongs to
    // the second.
    second.PlayOneShot(m_Tone.get());
    EXPECT_EQ(m_Audio.PlayingCount(), 2);
    EXPECT_TRUE(first.IsPlaying()) << "only its older sound was taken";
    EXPECT_TRUE(second.IsPlaying());
}

TEST_F(AudioSystemTest, DisablingTheSourceStopsItsSounds)
{
    OpenLoopback();
    AudioSource& source = MakeSource({0, 0, 1});
    source.PlayOneShot(m_Tone.get());
    source.SetEnabled(false);
    // No frame runs in between, so disabling must stop the sounds at once and not at the next
    // update.
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(Render().Left, 0.0f);
}

TEST_F(AudioSystemTest, ClipDestroyedWhilePlayingStopsItsSound)
{
    OpenLoopback();
    AudioSource& source = MakeSource({0, 0, 1});
    source.PlayOneShot(m_Tone.get());
    // The sound reads from this clip, so it has to end within the destruction itself; the count is
    // checked without running a frame.
    m_Tone.reset();
    EXPECT_EQ(m_Audio.PlayingCount(), 0);
    EXPECT_EQ(Render().Left, 0.0f);
}

TEST_F(AudioSystemTest, WithoutADeviceEverythingWorksSilentlyAndTheLogStaysQuiet)
{
    LogCapture log;
    EXPECT_FALSE(m_Audio.Open("no such device"));
    EXPECT_FALSE(m_Audio.IsOpen());
    // A missing device is reported once, as information and not as an error.
    EXPECT_EQ(log.Count(LogLevel::Info, "sound is off"), 1u);

    struct Heard {
        int Count = 0;
        void OnPlayed(const AudioSource&, const AudioClip&, float) { ++Count; }
    } heard;
    m_Audio.OneShotPlayed.AddListener(
        engine::Callback<void(const AudioSource&, const AudioClip&, float)>::Bind<&Heard::OnPlayed>(&heard));
    AudioSource& source = MakeSource({0, 0, 1});
    for (int i = 0; i < 3; ++i) {
        source.PlayOneShot(m_Tone.get());
        // Running a frame after each sound takes the per-frame update through the closed state as
        // well.
        m_Runtime.RunFrame();
    }
    // Plays are counted and announced to listeners even with no device, while IsPlaying and
    // PlayingCount report actual voices and so stay at none.
    EXPECT_EQ(source.PlayCount(), 3);
    EXPECT_EQ(heard.Count, 3);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(m_Audio.PlayingCount(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u);
}

TEST_F(AudioSystemTest, DefaultDeviceOpensOnTheNullDriver)
{
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    // The null check comes first, because a string_view must not be built from a null pointer. Any
    // other driver setting skips the test, so it won't open real sound hardware.
    if (drivers == nullptr || std::string_view(drivers) != "null") {
        GTEST_SKIP() << "needs ALSOFT_DRIVERS=null (set by ctest)";
    }
    ASSERT_TRUE(m_Audio.Open());
    AudioSource& source = MakeSource({0, 0, 1});
    source.PlayOneShot(m_Tone.get());
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioSystemTest, MisuseIsLoggedOncePerSourceAndIgnored)
{
    OpenLoopback();
    AudioSource& source = MakeSource({0, 0, 1});
    LogCapture log;
    source.PlayOneShot(nullptr);
    source.PlayOneShot(nullptr);
    source.PlayOneShot(m_Tone.get(), -1.0f);
    source.SetMaxDistance(-5.0f);
    source.GetSceneObject().SetActive(false);
    source.PlayOneShot(m_Tone.get());
    source.PlayOneShot(m_Tone.get());
    // Six faulty calls but four messages: a null clip (twice), a negative volume, a negative
    // distance, and playing while inactive (twice). Each kind is logged once.
    EXPECT_EQ(log.Count(LogLevel::Error), 4u);
    // The refused distance leaves the value set by MakeSource in place.
    EXPECT_EQ(source.MaxDistance(), 20.0f);
    EXPECT_EQ(source.PlayCount(), 0);
    EXPECT_EQ(m_Audio.PlayingCount(), 0);
}

} // namespace
