#pragma once

#include "engine/core/Notification.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip;
class AudioSource;

// The sound output, on OpenAL Soft. Add it to the runtime (Runtime::AddSystem) so that playing
// sounds follow their sources and the listener once per frame, after the after-update hooks.
//
// Until Open succeeds (and after Close, or when there is no device: CI, headless) the system is
// silent: one-shots are still counted and announced through OneShotPlayed, nothing is heard and
// nothing is logged per sound. A failed Open is logged once, as information.
//
// Sounds play on a fixed set of voices made at Open; a one-shot takes a free voice, or the one
// that started longest ago when all are busy. Voices sit at their sources' world positions and
// OpenAL attenuates and pans them against the listener (AudioListener) with its linear-clamped
// distance model: gain = source volume × one-shot scale × master volume × the roll-off (see
// AudioSource).
//
// Opening a device keeps OpenAL Soft's and alsa-lib's own error lines off stderr: on a machine
// without sound the one information line of a failed Open is all there is.
//
// Main thread only. Nothing is allocated per frame; a clip's first play on a device uploads it.
class AudioSystem final : public RuntimeSystem {
public:
    static constexpr int DefaultVoiceCount = 32;

    AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;
    ~AudioSystem() override;

    // The most recently made system that still lives; sources play through it. Null when none.
    static AudioSystem* Current();

    // Opens the named output device, or the default one when the name is empty, closing any
    // device open before. Returns false (logged as information) and stays silent when there is
    // none.
    bool Open(std::string_view deviceName = {}, int voiceCount = DefaultVoiceCount);
    // Opens a device that renders only when asked, into memory (RenderSamples): stereo float
    // samples at `sampleRate` Hz. False (logged as information) when OpenAL lacks the loopback
    // extension.
    bool OpenLoopback(int sampleRate, int voiceCount = DefaultVoiceCount);
    void Close();
    bool IsOpen() const { return m_Context != nullptr; }
    bool IsLoopback() const { return m_Loopback; }
    int VoiceCount() const { return static_cast<int>(m_Voices.size()); }

    // Loopback only: mixes the next frames into `interleavedStereo` (left, right, ...; size / 2
    // frames). Voices are updated first, as a frame would.
    void RenderSamples(std::span<float> interleavedStereo);

    // A factor on every sound, [0, 1].
    float MasterVolume() const { return m_MasterVolume; }
    void SetMasterVolume(float volume);

    // Voices still sounding.
    int PlayingCount() const;

    // Every one-shot asked of a source while this system is current, heard or not: the source,
    // the clip and the one-shot's volume scale.
    Notification<const AudioSource&, const AudioClip&, float> OneShotPlayed;

    void Render() override;

    // Called by a clip that is going away: its sounds stop and its device copies are freed.
    static void ForgetClip(const AudioClip& clip);

private:
    friend class AudioSource;

    struct Voice {
        unsigned Source = 0;
        WeakHandle<AudioSource> Owner;
        const AudioClip* Clip = nullptr;
        float VolumeScale = 1.0f;
        std::uint64_t Started = 0;
        bool Active = false;
    };
    struct Buffer {
        const AudioClip* Clip = nullptr;
        unsigned Id = 0;
    };

    void PlayOneShot(AudioSource& source, const AudioClip& clip, float volumeScale);
    void StopSource(const AudioSource& source);
    bool IsPlaying(const AudioSource& source) const;

    bool CreateContext(const int* attributes, int voiceCount);
    void MakeCurrent() const;
    unsigned BufferFor(const AudioClip& clip);
    Voice* TakeVoice();
    // Whether the voice still sounds; releases it when it has finished.
    bool Refresh(Voice& voice) const;
    void UpdateListener() const;
    void UpdateVoice(Voice& voice) const;
    void ReleaseVoice(Voice& voice) const;
    void Forget(const AudioClip& clip);

    void* m_Device = nullptr;  // ALCdevice
    void* m_Context = nullptr; // ALCcontext
    void* m_RenderSamples = nullptr; // alcRenderSamplesSOFT, loopback only
    bool m_Loopback = false;
    float m_MasterVolume = 1.0f;
    std::uint64_t m_PlaySequence = 0;
    std::vector<Voice> m_Voices;
    std::vector<Buffer> m_Buffers;
};

} // namespace engine
