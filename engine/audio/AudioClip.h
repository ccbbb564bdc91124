#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// A sound held in memory: 16-bit PCM samples, mono or stereo. Clips are loaded once (asset load
// time) and shared by every source that plays them; an audio system uploads a clip to its
// device the first time it plays it. A clip must outlive the sources playing it; destroying it
// stops those sounds.
class AudioClip {
public:
    // Reads a WAV file (see WavReader). Null, with an error logged that names the file, when it
    // cannot be read or is not a supported WAV.
    static std::unique_ptr<AudioClip> LoadFile(const std::filesystem::path& path);
    // The same from bytes already in memory; `name` is for messages and Name().
    static std::unique_ptr<AudioClip> LoadWav(std::span<const std::uint8_t> bytes, std::string name);
    // A clip made from samples (interleaved when stereo); null with a logged error when the
    // channel count, rate or sample count make no sound.
    static std::unique_ptr<AudioClip> FromSamples(std::vector<std::int16_t> samples, int channels, int sampleRate,
                                                  std::string name);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    const std::string& Name() const { return m_Name; }
    int Channels() const { return m_Channels; }
    int Frequency() const { return m_SampleRate; }
    // Frames (one sample per channel each).
    int SampleCount() const { return static_cast<int>(m_Samples.size()) / m_Channels; }
    // Seconds.
    float Length() const { return static_cast<float>(SampleCount()) / static_cast<float>(m_SampleRate); }
    const std::vector<std::int16_t>& Samples() const { return m_Samples; }

private:
    AudioClip(std::vector<std::int16_t> samples, int channels, int sampleRate, std::string name);

    std::vector<std::int16_t> m_Samples;
    int m_Channels;
    int m_SampleRate;
    std::string m_Name;
};

} // namespace engine
