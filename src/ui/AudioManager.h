#pragma once

#include "src/core/Singleton.h"

namespace engine {
class AudioSource;
}

namespace chase {

class AudioClipSet;

// The one service that plays sound sets.
class AudioManager : public Singleton<AudioManager> {
public:
    // Plays one random clip of the set once on the source, over whatever it already plays; a set
    // without clips (or no set) plays nothing.
    void PlayAudioClipSet(engine::AudioSource* source, const AudioClipSet* clipSet);
};

} // namespace chase
