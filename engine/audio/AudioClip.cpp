/*
 * Turns a WAV file or raw samples into an immutable clip. LoadFile reads the bytes and passes them
 * to LoadWav, which decodes them and passes the samples to FromSamples, so all three routes meet
 * the same final check. Each stage logs its own failure and returns null.
 */
#include "engine/audio/AudioClip.h"

#include "engine/assets/AssetFile.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavReader.h"
#include "engine/core/Log.h"

#include <string>

namespace engine {

AudioClip::AudioClip(std::vector<std::int16_t> samples, int channels, int sampleRate, std::string name)
    : m_Samples(std::move(samples)), m_Channels(channels), m_SampleRate(sampleRate), m_Name(std::move(name))
{
}

// Runs before the samples are freed. Audio systems key their device buffers by clip address, so a
// later clip at the same address would otherwise find this one's buffer.
AudioClip::~AudioClip() { AudioSystem::ForgetClip(*this); }

std::unique_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& path)
{
    std::string bytes;
    std::string why;
    if (const AssetFileResult read = ReadAssetFile(path, bytes, why); read != AssetFileResult::Read) {
        Log::Error("Audio clip '{}' could not be read: the file {}", path.string(), DescribeAssetFileResult(read, why));
        return nullptr;
    }
    return LoadWav({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, path.string());
}

std::unique_ptr<AudioClip> AudioClip::LoadWav(std::span<const std::uint8_t> bytes, std::string name)
{
    WavReader::Sound sound;
    std::string error;
    if (!WavReader::Decode(bytes, sound, error)) {
        Log::Error("Audio clip '{}' was not loaded: {}", name, error);
        return nullptr;
    }
    return FromSamples(std::move(sound.Samples), sound.Channels, sound.SampleRate, std::move(name));
}

std::unique_ptr<AudioClip> AudioClip::FromSamples(std::vector<std::int16_t> samples, int channels, int sampleRate,
                                                  std::string name)
{
    // Keeps the divisors in SampleCount and Length above zero. Five samples in two channels are
    // refused, as the last frame would be half empty.
    if ((channels != 1 && channels != 2) || sampleRate <= 0 || samples.empty() ||
        samples.size() % static_cast<std::size_t>(channels) != 0) {
        Log::Error("Audio clip '{}': {} samples in {} channels at {} Hz make no sound", name, samples.size(), channels,
                   sampleRate);
        return nullptr;
    }
    return std::unique_ptr<AudioClip>(new AudioClip(std::move(samples), channels, sampleRate, std::move(name)));
}

} // namespace engine
