/*
 * Plays one random clip of a set at full volume on the caller's source, and nothing when source,
 * set or clip is null.
 */
#include "src/ui/AudioManager.h"

#include "src/ui/AudioClipSet.h"

#include "engine/audio/AudioSource.h"

namespace chase {

void AudioManager::PlayAudioClipSet(engine::AudioSource* source, const AudioClipSet* clipSet)
{
    if (source == nullptr || clipSet == nullptr) {
        return;
    }
    if (const engine::AudioClip* clip = clipSet->GetRandomClip()) {
        source->PlayOneShot(clip, 1.0f);
    }
}

} // namespace chase
