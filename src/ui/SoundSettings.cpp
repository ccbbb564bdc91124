/*
 * Keeps the master volume in the settings store as a percentage and passes it to the audio system;
 * Apply reads the store back, so SetMasterVolume must store first.
 */
#include "src/ui/SoundSettings.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/settings/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace chase {

float SoundSettings::MasterVolume()
{
    const int percent = engine::SettingsStore::GetInt(MasterVolumeKey, DefaultMasterVolumePercent);
    return static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
}

void SoundSettings::SetMasterVolume(float volume)
{
    // Clamping would let NaN through to the integer conversion.
    if (!std::isfinite(volume)) {
        engine::Log::Error("SoundSettings: master volume {} refused", volume);
        return;
    }
    // 0.456 is stored as 46 and read back as 0.46.
    const int percent = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * 100.0f));
    engine::SettingsStore::SetInt(MasterVolumeKey, percent);
    Apply();
}

void SoundSettings::Apply()
{
    if (engine::AudioSystem* audio = engine::AudioSystem::Current()) {
        audio->SetMasterVolume(MasterVolume());
    }
}

} // namespace chase
