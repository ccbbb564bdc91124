#pragma once

#include "engine/core/Component.h"

namespace engine {

template <typename T>
class FieldList;

class AudioClip;

// A point in the scene that plays sounds, at its transform's position (followed every frame
// while a sound plays). One-shots overlap whatever the source is already playing.
//
// Roll-off (OpenAL's linear-clamped distance model): full volume up to MinDistance from the
// listener, then linearly down to silence at MaxDistance and beyond. A MinDistance that does not
// leave at least FadeMargin before MaxDistance is taken as MaxDistance - FadeMargin (0 at the
// least), so a sound never carries past its maximum distance. SpatialBlend mixes between 2D (0: no
// roll-off, centred) and 3D (1: the roll-off and panning from the position); in between, the
// roll-off is blended and the sound is panned as in 3D.
//
// Disabling the source (or its object) stops its sounds. Without an audio system, or with a
// silent one, playing is counted but not heard.
class AudioSource final : public Component {
public:
    std::string_view TypeName() const override { return "AudioSource"; }
    // The settings data may give: m_Volume, m_Pitch, m_SpatialBlend, m_MinDistance, m_MaxDistance.
    static void Describe(FieldList<AudioSource>& fields);

    // Plays `clip` once at `volumeScale` (≥ 0) times the source's volume. A null clip, a
    // negative scale or a source that is not active and enabled is logged as an error (once
    // per source and kind of misuse) and ignored.
    void PlayOneShot(const AudioClip* clip, float volumeScale = 1.0f);
    // Stops every sound of this source.
    void Stop();
    bool IsPlaying() const;
    // One-shots accepted since the source was made, heard or not.
    int PlayCount() const { return m_PlayCount; }

    // [0, 1].
    float Volume() const { return m_Volume; }
    void SetVolume(float volume);
    // Playback speed factor, > 0 (2 is an octave up).
    float Pitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    // [0, 1]: 0 is 2D, 1 is 3D.
    float SpatialBlend() const { return m_SpatialBlend; }
    void SetSpatialBlend(float blend);
    // Metres, ≥ 0. Full volume within MinDistance; silence from MaxDistance on.
    float MinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float MaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);

    // The distances (m) the roll-off actually uses: Min within [0, Max - FadeMargin] when Max
    // allows it, Max as set.
    struct Rolloff {
        float Min = 0.0f;
        float Max = 0.0f;
    };
    static constexpr float FadeMargin = 0.01f;
    Rolloff RolloffDistances() const;
    // The 3D roll-off factor at `distance` metres from the listener, [0, 1].
    float RolloffGain(float distance) const;

protected:
    void OnDisable() override;

private:
    bool CheckSetting(float value, const char* what) const;

    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    float m_SpatialBlend = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    int m_PlayCount = 0;
    bool m_ReportedNullClip = false;
    bool m_ReportedInactive = false;
    bool m_ReportedBadScale = false;
};

} // namespace engine
