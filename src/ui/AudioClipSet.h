#pragma once

#include <string>
#include <vector>

namespace engine {
class AudioClip;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

// Interchangeable clips, one of which is played at random (a data asset).
class AudioClipSet {
public:
    static void Describe(engine::FieldList<AudioClipSet>& fields);

    // The clips by asset path ("Sounds/Footstep1").
    const std::vector<std::string>& Clips() const { return clips; }
    // One clip drawn uniformly by the engine's generator; none for an empty set.
    const engine::AudioClip* GetRandomClip() const;
    // Reads every clip now, so that playing one later (from inside a contact, say) finds it loaded.
    void Preload() const;

    std::vector<std::string> clips;
};

} // namespace chase
