/*
 * Draws a random clip path from the set and loads it through the shared clip library, which
 * Preload can fill beforehand.
 */
#include "src/ui/AudioClipSet.h"

#include "engine/assets/FieldList.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/core/Random.h"

namespace chase {

void AudioClipSet::Describe(engine::FieldList<AudioClipSet>& fields) { fields.Add("clips", &AudioClipSet::clips); }

const engine::AudioClip* AudioClipSet::GetRandomClip() const
{
    if (clips.empty()) {
        return nullptr;
    }
    // The upper bound is excluded: three clips give 0 to 2.
    const std::string& path = clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
    return engine::AudioClipLibrary::Load(path);
}

void AudioClipSet::Preload() const
{
    for (const std::string& path : clips) {
        engine::AudioClipLibrary::Load(path);
    }
}

} // namespace chase
