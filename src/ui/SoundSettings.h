#pragma once

#include <string_view>

namespace chase {

// The player's master volume: kept in the settings store as a whole percentage under
// MasterVolumeKey (absent: full volume), applied to the audio system that is playing.
class SoundSettings {
public:
    SoundSettings() = delete;

    static constexpr std::string_view MasterVolumeKey = "MasterVolume";
    static constexpr int DefaultMasterVolumePercent = 100;

    // The stored volume, [0, 1]; a stored value outside 0..100 is clamped.
    static float MasterVolume();
    // Stores `volume` ([0, 1], clamped; rounded to a percentage) and applies it.
    static void SetMasterVolume(float volume);
    // Gives the stored volume to the current audio system, if there is one.
    static void Apply();
};

} // namespace chase
