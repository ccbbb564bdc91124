#pragma once

#include <string_view>

namespace engine {

class AudioClip;

// Sound clips by asset path ("Sounds/Jump" is <assets root>/Sounds/Jump.wav), each read once and
// kept for the rest of the run, so that sources may play them at any time. A clip that cannot be
// read logs an error once and stays null.
class AudioClipLibrary {
public:
    static const AudioClip* Load(std::string_view assetPath);
    // Forgets every clip (tests that change the assets root).
    static void Clear();
};

// Registers the audio components with the type registry, for templates and scenes.
void RegisterAudioTypes();

} // namespace engine
