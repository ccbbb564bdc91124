/*
 * Validates play requests and settings, then leaves the sound itself to the current AudioSystem.
 * The system reads the settings back while a sound plays, so a change reaches sounds already
 * started. Each misuse of PlayOneShot has its own flag, so one kind being logged does not hide
 * another.
 */
#include "engine/audio/AudioSource.h"

#include "engine/assets/FieldList.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale)
{
    if (clip == nullptr) {
        if (!m_ReportedNullClip) {
            m_ReportedNullClip = true;
            Log::Error("AudioSource on '{}': PlayOneShot without a clip is ignored", GetSceneObject().Name());
        }
        return;
    }
    if (!std::isfinite(volumeScale) || volumeScale < 0.0f) {
        if (!m_ReportedBadScale) {
            m_ReportedBadScale = true;
            Log::Error("AudioSource on '{}': PlayOneShot volume scale {} is ignored; it must be 0 or more",
                       GetSceneObject().Name(), volumeScale);
        }
        return;
    }
    if (!IsActiveAndEnabled()) {
        if (!m_ReportedInactive) {
            m_ReportedInactive = true;
            Log::Error("AudioSource on '{}': cannot play while disabled or inactive", GetSceneObject().Name());
        }
        return;
    }
    // Counted before the system is looked up, so the count does not depend on there being one.
    ++m_PlayCount;
    if (AudioSystem* system = AudioSystem::Current()) {
        system->PlayOneShot(*this, *clip, volumeScale);
    }
}

void AudioSource::Stop()
{
    if (AudioSystem* system = AudioSystem::Current()) {
        system->StopSource(*this);
    }
}

bool AudioSource::IsPlaying() const
{
    const AudioSystem* system = AudioSystem::Current();
    return system != nullptr && system->IsPlaying(*this);
}

bool AudioSource::CheckSetting(float value, const char* what) const
{
    if (std::isfinite(value) && value >= 0.0f) {
        return true;
    }
    Log::Error("AudioSource on '{}': {} {} refused; it must be finite and not negative", GetSceneObject().Name(), what,
               value);
    return false;
}

void AudioSource::SetVolume(float volume)
{
    if (CheckSetting(volume, "volume")) {
        // Values above 1 are clamped without a message: 1.5 is stored as 1.
        m_Volume = Mathf::Clamp01(volume);
    }
}

void AudioSource::SetPitch(float pitch)
{
    // CheckSetting lets 0 through, so zero gets its own message below. Negative or non-finite
    // values were logged already and fail both tests.
    if (CheckSetting(pitch, "pitch") && pitch > 0.0f) {
        m_Pitch = pitch;
    } else if (pitch == 0.0f) {
        Log::Error("AudioSource on '{}': pitch 0 refused", GetSceneObject().Name());
    }
}

void AudioSource::SetSpatialBlend(float blend)
{
    if (CheckSetting(blend, "spatial blend")) {
        m_SpatialBlend = Mathf::Clamp01(blend);
    }
}

void AudioSource::SetMinDistance(float distance)
{
    if (CheckSetting(distance, "minimum distance")) {
        m_MinDistance = distance;
    }
}

void AudioSource::SetMaxDistance(float distance)
{
    if (CheckSetting(distance, "maximum distance")) {
        m_MaxDistance = distance;
    }
}

AudioSource::Rolloff AudioSource::RolloffDistances() const
{
    const float max = std::max(m_MaxDistance, 0.0f);
    // With Min 10 and Max 5 the result is Min 4.99. With Max 0.005 the inner max lifts the upper
    // bound from -0.005 to 0, since std::clamp needs a bound no lower than its 0.
    return {std::clamp(m_MinDistance, 0.0f, std::max(max - FadeMargin, 0.0f)), max};
}

float AudioSource::RolloffGain(float distance) const
{
    const Rolloff rolloff = RolloffDistances();
    // Tested before Min so that a Max of 0 is silent even at distance 0, where both tests hold.
    if (distance >= rolloff.Max) {
        return 0.0f;
    }
    if (distance <= rolloff.Min) {
        return 1.0f;
    }
    // The distance lies strictly between Min and Max here, so the divisor is positive. With Min 1
    // and Max 5, a distance of 3 gives (5 - 3) / (5 - 1) = 0.5.
    return (rolloff.Max - distance) / (rolloff.Max - rolloff.Min);
}

// Cuts the sounds at once instead of leaving them to the system's next Render.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::Describe(FieldList<AudioSource>& fields)
{
    fields.Add("m_Volume", &AudioSource::m_Volume);
    fields.Add("m_Pitch", &AudioSource::m_Pitch);
    fields.Add("m_SpatialBlend", &AudioSource::m_SpatialBlend);
    fields.Add("m_MinDistance", &AudioSource::m_MinDistance);
    fields.Add("m_MaxDistance", &AudioSource::m_MaxDistance);
}

} // namespace engine
