#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace {

// Live systems in the order they were made; the last one is current.
std::vector<AudioSystem*>& LiveSystems()
{
    static std::vector<AudioSystem*> systems;
    return systems;
}

ALCdevice* DeviceOf(void* device) { return static_cast<ALCdevice*>(device); }
ALCcontext* ContextOf(void* context) { return static_cast<ALCcontext*>(context); }

} // namespace

AudioSystem::AudioSystem() { LiveSystems().push_back(this); }

AudioSystem::~AudioSystem()
{
    Close();
    std::erase(LiveSystems(), this);
}

AudioSystem* AudioSystem::Current()
{
    const std::vector<AudioSystem*>& systems = LiveSystems();
    return systems.empty() ? nullptr : systems.back();
}

bool AudioSystem::Open(std::string_view deviceName, int voiceCount)
{
    Close();
    const std::string name(deviceName);
    ALCdevice* device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (device == nullptr) {
        Log::Info("Audio: no output device{}{}; sound is off", name.empty() ? "" : " named ", name);
        return false;
    }
    m_Device = device;
    if (!CreateContext(nullptr, voiceCount)) {
        Log::Info("Audio: the output device '{}' refused a context; sound is off",
                  alcGetString(device, ALC_DEVICE_SPECIFIER));
        Close();
        return false;
    }
    Log::Info("Audio: playing on '{}' with {} voices", alcGetString(device, ALC_DEVICE_SPECIFIER), m_Voices.size());
    return true;
}

bool AudioSystem::OpenLoopback(int sampleRate, int voiceCount)
{
    Close();
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        Log::Info("Audio: OpenAL has no loopback device; sound is off");
        return false;
    }
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto isFormatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    m_RenderSamples = reinterpret_cast<void*>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* device = openLoopback != nullptr ? openLoopback(nullptr) : nullptr;
    if (device == nullptr || m_RenderSamples == nullptr ||
        isFormatSupported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
        Log::Info("Audio: no loopback device for stereo float at {} Hz; sound is off", sampleRate);
        if (device != nullptr) {
            alcCloseDevice(device);
        }
        m_RenderSamples = nullptr;
        return false;
    }
    m_Device = device;
    m_Loopback = true;
    // Float output is not dithered, so silence renders as exact zeros; no HRTF, so the stereo
    // image is plain panning.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    if (!CreateContext(attributes, voiceCount)) {
        Log::Info("Audio: the loopback device refused a context; sound is off");
        Close();
        return false;
    }
    return true;
}

bool AudioSystem::CreateContext(const int* attributes, int voiceCount)
{
    ALCcontext* context = alcCreateContext(DeviceOf(m_Device), attributes);
    if (context == nullptr) {
        return false;
    }
    m_Context = context;
    MakeCurrent();
    alDistanceModel(AL_NONE); // the roll-off is computed here, per source
    alDopplerFactor(0.0f);
    alGetError();

    m_Voices.reserve(static_cast<std::size_t>(std::max(voiceCount, 1)));
    for (int i = 0; i < voiceCount; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            break;
        }
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        Voice voice;
        voice.Source = source;
        m_Voices.push_back(voice);
    }
    m_Buffers.reserve(64);
    return !m_Voices.empty();
}

void AudioSystem::Close()
{
    if (m_Context != nullptr) {
        MakeCurrent();
        for (Voice& voice : m_Voices) {
            alSourceStop(voice.Source);
            alDeleteSources(1, &voice.Source);
        }
        for (const Buffer& buffer : m_Buffers) {
            alDeleteBuffers(1, &buffer.Id);
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(ContextOf(m_Context));
    }
    if (m_Device != nullptr) {
        alcCloseDevice(DeviceOf(m_Device));
    }
    m_Voices.clear();
    m_Buffers.clear();
    m_Context = nullptr;
    m_Device = nullptr;
    m_RenderSamples = nullptr;
    m_Loopback = false;
}

void AudioSystem::MakeCurrent() const
{
    if (m_Context != nullptr && alcGetCurrentContext() != ContextOf(m_Context)) {
        alcMakeContextCurrent(ContextOf(m_Context));
    }
}

void AudioSystem::SetMasterVolume(float volume)
{
    if (!std::isfinite(volume)) {
        Log::Error("AudioSystem: master volume {} refused", volume);
        return;
    }
    m_MasterVolume = Mathf::Clamp01(volume);
}

void AudioSystem::RenderSamples(std::span<float> interleavedStereo)
{
    if (!m_Loopback || m_Context == nullptr) {
        Log::Error("AudioSystem: RenderSamples needs a loopback device");
        return;
    }
    Render();
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(m_RenderSamples);
    render(DeviceOf(m_Device), interleavedStereo.data(), static_cast<ALCsizei>(interleavedStereo.size() / 2));
}

bool AudioSystem::Refresh(Voice& voice) const
{
    if (!voice.Active) {
        return false;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(voice.Source, AL_SOURCE_STATE, &state);
    AudioSource* owner = voice.Owner.Get();
    if (state == AL_PLAYING && owner != nullptr && owner->IsActiveAndEnabled()) {
        return true;
    }
    ReleaseVoice(voice);
    return false;
}

void AudioSystem::ReleaseVoice(Voice& voice) const
{
    alSourceStop(voice.Source);
    alSourcei(voice.Source, AL_BUFFER, 0);
    voice.Active = false;
    voice.Owner.Reset();
    voice.Clip = nullptr;
}

void AudioSystem::UpdateVoice(Voice& voice) const
{
    const AudioSource& source = *voice.Owner.Get();
    Vector3 listenerPosition;
    Quaternion listenerRotation;
    if (const AudioListener* listener = AudioListener::Active()) {
        listenerPosition = listener->GetTransform().Position();
        listenerRotation = listener->GetTransform().Rotation();
    }
    // In the listener's frame: x right, y up, z ahead.
    const Vector3 relative =
        Quaternion::Inverse(listenerRotation) * (source.GetTransform().Position() - listenerPosition);
    const float distance = relative.Magnitude();
    const float blend = source.SpatialBlend();
    const float rolloff = Mathf::LerpUnclamped(1.0f, source.RolloffGain(distance), blend);
    const float gain = source.Volume() * voice.VolumeScale * m_MasterVolume * rolloff;

    alSourcef(voice.Source, AL_GAIN, gain);
    alSourcef(voice.Source, AL_PITCH, source.Pitch());
    if (blend > 0.0f && distance > Mathf::Epsilon) {
        // OpenAL's frame is right-handed with -z ahead.
        alSource3f(voice.Source, AL_POSITION, relative.x, relative.y, -relative.z);
    } else {
        alSource3f(voice.Source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
}

void AudioSystem::Render()
{
    if (m_Context == nullptr) {
        return;
    }
    MakeCurrent();
    for (Voice& voice : m_Voices) {
        if (Refresh(voice)) {
            UpdateVoice(voice);
        }
    }
}

int AudioSystem::PlayingCount() const
{
    if (m_Context == nullptr) {
        return 0;
    }
    MakeCurrent();
    int count = 0;
    for (const Voice& voice : m_Voices) {
        ALint state = AL_STOPPED;
        if (voice.Active) {
            alGetSourcei(voice.Source, AL_SOURCE_STATE, &state);
        }
        count += state == AL_PLAYING ? 1 : 0;
    }
    return count;
}

unsigned AudioSystem::BufferFor(const AudioClip& clip)
{
    for (const Buffer& buffer : m_Buffers) {
        if (buffer.Clip == &clip) {
            return buffer.Id;
        }
    }
    ALuint id = 0;
    alGetError();
    alGenBuffers(1, &id);
    const std::vector<std::int16_t>& samples = clip.Samples();
    alBufferData(id, clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), clip.Frequency());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        Log::Error("Audio clip '{}' could not be given to the device", clip.Name());
        return 0;
    }
    m_Buffers.push_back(Buffer{&clip, id});
    return id;
}

AudioSystem::Voice* AudioSystem::TakeVoice()
{
    Voice* oldest = nullptr;
    for (Voice& voice : m_Voices) {
        if (!Refresh(voice)) {
            return &voice;
        }
        if (oldest == nullptr || voice.Started < oldest->Started) {
            oldest = &voice;
        }
    }
    if (oldest != nullptr) {
        ReleaseVoice(*oldest);
    }
    return oldest;
}

void AudioSystem::PlayOneShot(AudioSource& source, const AudioClip& clip, float volumeScale)
{
    OneShotPlayed.Invoke(source, clip, volumeScale);
    if (m_Context == nullptr) {
        return;
    }
    MakeCurrent();
    const unsigned buffer = BufferFor(clip);
    Voice* voice = buffer != 0 ? TakeVoice() : nullptr;
    if (voice == nullptr) {
        return;
    }
    voice->Active = true;
    voice->Owner = WeakHandle<AudioSource>(&source);
    voice->Clip = &clip;
    voice->VolumeScale = volumeScale;
    voice->Started = ++m_PlaySequence;
    alSourcei(voice->Source, AL_BUFFER, static_cast<ALint>(buffer));
    UpdateVoice(*voice);
    alSourcePlay(voice->Source);
}

void AudioSystem::StopSource(const AudioSource& source)
{
    if (m_Context == nullptr) {
        return;
    }
    MakeCurrent();
    for (Voice& voice : m_Voices) {
        if (voice.Active && voice.Owner.Get() == &source) {
            ReleaseVoice(voice);
        }
    }
}

bool AudioSystem::IsPlaying(const AudioSource& source) const
{
    if (m_Context == nullptr) {
        return false;
    }
    MakeCurrent();
    for (const Voice& voice : m_Voices) {
        if (voice.Active && voice.Owner.Get() == &source) {
            ALint state = AL_STOPPED;
            alGetSourcei(voice.Source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) {
                return true;
            }
        }
    }
    return false;
}

void AudioSystem::Forget(const AudioClip& clip)
{
    if (m_Context == nullptr) {
        return;
    }
    MakeCurrent();
    for (Voice& voice : m_Voices) {
        if (voice.Active && voice.Clip == &clip) {
            ReleaseVoice(voice);
        }
    }
    for (auto it = m_Buffers.begin(); it != m_Buffers.end(); ++it) {
        if (it->Clip == &clip) {
            alDeleteBuffers(1, &it->Id);
            m_Buffers.erase(it);
            break;
        }
    }
}

void AudioSystem::ForgetClip(const AudioClip& clip)
{
    for (AudioSystem* system : LiveSystems()) {
        system->Forget(clip);
    }
}

} // namespace engine
