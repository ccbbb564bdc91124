/*
 * Caches clips by asset path in one map that owns them; Load fills it on demand and hands out
 * plain pointers.
 */
#include "engine/audio/AudioClipLibrary.h"

#include "engine/assets/Assets.h"
#include "engine/assets/FieldList.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

#include <map>
#include <memory>
#include <string>

namespace engine {

namespace {

std::map<std::string, std::unique_ptr<AudioClip>, std::less<>>& Clips()
{
    static std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;
    return clips;
}

} // namespace

const AudioClip* AudioClipLibrary::Load(std::string_view assetPath)
{
    auto& clips = Clips();
    auto found = clips.find(assetPath);
    if (found == clips.end()) {
        std::filesystem::path file = Assets::Root() / std::filesystem::path(std::string(assetPath));
        // Appended rather than replacing an extension, so "Jump.v2" becomes "Jump.v2.wav".
        file += ".wav";
        // A failed load is stored as null too, which keeps later calls from reading the file
        // again.
        found = clips.emplace(std::string(assetPath), AudioClip::LoadFile(file)).first;
    }
    return found->second.get();
}

// Destroys the clips, so pointers from Load dangle and their sounds stop.
void AudioClipLibrary::Clear() { Clips().clear(); }

void RegisterAudioTypes()
{
    TypeRegistry::RegisterComponent<AudioSource>("AudioSource");
    TypeRegistry::RegisterComponent<AudioListener>("AudioListener");
}

} // namespace engine
