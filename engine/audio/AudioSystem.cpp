/*
 * Plays one-shots through a fixed pool of OpenAL sources, here called voices, and uploads each
 * clip to a device buffer on first use. Open or OpenLoopback creates the device, context and
 * voices; PlayOneShot takes a voice and starts it; Render then moves the listener and the playing
 * voices to match the scene. Finished voices are not reclaimed when their sound ends but when
 * Refresh next looks at them. OpenAL calls act on the current context and several systems may be
 * alive, so the methods call MakeCurrent first. Without a context the playing methods do nothing
 * beyond raising the OneShotPlayed event.
 */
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
#include <cstdlib>
#include <string>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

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

// OpenAL Soft writes its own errors to stderr, so a machine without sound would print them on
// every start before our one "sound is off" line. Its log level is read from ALSOFT_LOGLEVEL at
// its first call, so this must run before any OpenAL call; a level the user set is kept.
void QuietOpenAlLog() { setenv("ALSOFT_LOGLEVEL", "0", 0); }

// alsa-lib, which OpenAL Soft's ALSA backend loads, prints its own errors (eight lines when there
// is no card). For the length of a device open its error handler is a silent one; the default
// comes back afterwards. The library is the same instance OpenAL loads, so the handler reaches
// it; where there is no alsa-lib this does nothing.
class QuietAlsaScope {
public:
    QuietAlsaScope()
    {
#if defined(__linux__) && !defined(__ANDROID__)
        // Opening a library that is already loaded returns the same instance and adds a reference,
        // which the destructor gives back.
        m_Library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (m_Library != nullptr) {
            m_SetHandler = reinterpret_cast<SetHandler>(dlsym(m_Library, "snd_lib_error_set_handler"));
        }
        if (m_SetHandler != nullptr) {
            m_SetHandler(&Silent);
        }
#endif
    }
    QuietAlsaScope(const QuietAlsaScope&) = delete;
    QuietAlsaScope& operator=(const QuietAlsaScope&) = delete;
    ~QuietAlsaScope()
    {
#if defined(__linux__) && !defined(__ANDROID__)
        // Done before dlclose, because the function pointer leads into the library. A null handler
        // brings alsa-lib's default back.
        if (m_SetHandler != nullptr) {
            m_SetHandler(nullptr);
        }
        if (m_Library != nullptr) {
            dlclose(m_Library);
        }
#endif
    }

private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    static void Silent(const char*, int, const char*, int, const char*, ...) {}

    void* m_Library = nullptr;
    SetHandler m_SetHandler = nullptr;
};

// Our frame is left-handed (x right, y up, z ahead); OpenAL's is right-handed with -z ahead, so
// positions and directions cross over with z mirrored.
void ToOpenAl(const Vector3& v, float out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

} // namespace

AudioSystem::AudioSystem()
{
    QuietOpenAlLog();
    // A system is current from construction, even before Open, so its event and play calls work
    // without a device.
    LiveSystems().push_back(this);
}

AudioSystem::~AudioSystem()
{
    Close();
    // Destroying the newest system makes the one before it current again; destroying an older one
    // changes nothing for callers of Current.
    std::erase(LiveSystems(), this);
}

AudioSystem* AudioSystem::Current()
{
    const std::vector<AudioSystem*>& systems = LiveSystems();
    return systems.empty() ? nullptr : systems.back();
}

bool AudioSystem::Open(std::string_view deviceName, int voiceCount)
{
    // Opening again drops the earlier device with its voices and buffers.
    Close();
    // OpenAL needs a null-terminated string, which a string_view does not promise. An empty name
    // selects the default device.
    const std::string name(deviceName);
    ALCdevice* device = nullptr;
    {
        const QuietAlsaScope quiet;
        device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    }
    if (device == nullptr) {
        Log::Info("Audio: no output device{}{}; sound is off", name.empty() ? "" : " named ", name);
        return false;
    }
    // Stored before CreateContext, which reads it, and so that Close can release it on failure.
    m_Device = device;
    if (!CreateContext(nullptr, voiceCount)) {
        Log::Info("Audio: the output device '{}' refused a context; sound is off",
                  alcGetString(device, ALC_DEVICE_SPECIFIER));
        // Comes after the message, which still asks the device for its name. It also destroys a
        // context that was created but gave no voices.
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
    // Extension functions are fetched by name at run time. This one is kept for RenderSamples,
    // which casts it back to its real type.
    m_RenderSamples = reinterpret_cast<void*>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* device = openLoopback != nullptr ? openLoopback(nullptr) : nullptr;
    if (device == nullptr || m_RenderSamples == nullptr ||
        isFormatSupported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
        Log::Info("Audio: no loopback device for stereo float at {} Hz; sound is off", sampleRate);
        // The device is not yet in m_Device, so Close would not reach it.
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

// Needs m_Device set. It returns false when there is no context or not a single voice, and leaves
// the cleanup to the caller's Close.
bool AudioSystem::CreateContext(const int* attributes, int voiceCount)
{
    ALCcontext* context = alcCreateContext(DeviceOf(m_Device), attributes);
    if (context == nullptr) {
        return false;
    }
    m_Context = context;
    MakeCurrent();
    // Full volume up to a source's reference (minimum) distance, linearly down to silence at its
    // maximum distance; the roll-off factor carries the spatial blend (see UpdateVoice).
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    // Turns Doppler shift off, so pitch comes from the source's setting alone.
    alDopplerFactor(0.0f);
    // Clears any earlier error, so the check in the loop sees just its own call.
    alGetError();

    m_Voices.reserve(static_cast<std::size_t>(std::max(voiceCount, 1)));
    for (int i = 0; i < voiceCount; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        // A device may offer fewer sources than asked for. If 32 are wanted and the 17th fails,
        // the system runs with 16.
        if (alGetError() != AL_NO_ERROR) {
            break;
        }
        Voice voice;
        voice.Source = source;
        m_Voices.push_back(voice);
    }
    m_Buffers.reserve(64);
    return !m_Voices.empty();
}

// Releases in the order OpenAL requires: sources before the buffers they hold, the context before
// its device. Every field is reset, so calling it again, or without a device, does nothing.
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
        // A context must not be current when it is destroyed.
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
    // Just stored; UpdateListener hands it to OpenAL at the next Render or PlayOneShot.
    m_MasterVolume = Mathf::Clamp01(volume);
}

void AudioSystem::RenderSamples(std::span<float> interleavedStereo)
{
    if (!m_Loopback || m_Context == nullptr) {
        Log::Error("AudioSystem: RenderSamples needs a loopback device");
        return;
    }
    // Applies the present positions and settings before the samples are mixed.
    Render();
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(m_RenderSamples);
    // The count is in stereo frames, so a span of 960 floats asks for 480.
    render(DeviceOf(m_Device), interleavedStereo.data(), static_cast<ALCsizei>(interleavedStereo.size() / 2));
}

// Tells whether a voice is still in use, and frees it when its sound has ended or its owner is
// destroyed, disabled or inactive. After true, the owner may be dereferenced until scene code runs
// again.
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
    // Detaching the buffer is possible only once the source has stopped, and OpenAL refuses to
    // delete a buffer that is still attached.
    alSourcei(voice.Source, AL_BUFFER, 0);
    voice.Active = false;
    voice.Owner.Reset();
    voice.Clip = nullptr;
}

void AudioSystem::UpdateListener() const
{
    Vector3 position;
    Quaternion rotation;
    if (const AudioListener* listener = AudioListener::Active()) {
        position = listener->GetTransform().Position();
        rotation = listener->GetTransform().Rotation();
    }
    float alPosition[3];
    ToOpenAl(position, alPosition);
    float orientation[6]; // "at", then "up"
    // Unrotated, Forward (0, 0, 1) becomes (0, 0, -1), which is straight ahead for OpenAL.
    ToOpenAl(rotation * Vector3::Forward(), orientation);
    ToOpenAl(rotation * Vector3::Up(), orientation + 3);
    alListenerfv(AL_POSITION, alPosition);
    alListenerfv(AL_ORIENTATION, orientation);
    // The listener's gain scales every voice, so the master volume needs no part in UpdateVoice.
    alListenerf(AL_GAIN, m_MasterVolume);
}

void AudioSystem::UpdateVoice(Voice& voice) const
{
    // Not checked for null: callers pass a voice that Refresh has just accepted or whose owner was
    // just set.
    const AudioSource& source = *voice.Owner.Get();
    const AudioSource::Rolloff rolloff = source.RolloffDistances();
    const float blend = source.SpatialBlend();
    float gain = source.Volume() * voice.VolumeScale;
    // With both distances 0 the linear model would divide by zero and could not give silence, so
    // the gain carries the blend. A blend of 0.25 leaves 0.75 of the volume, which is the 2D
    // share.
    if (rolloff.Max <= 0.0f) {
        gain *= 1.0f - blend; // silent everywhere in 3D
    }
    alSourcef(voice.Source, AL_GAIN, gain);
    alSourcef(voice.Source, AL_PITCH, source.Pitch());
    if (blend > 0.0f) {
        // OpenAL's linear-clamped model gives 1 - rolloff × (d - ref) / (max - ref), so a roll-off
        // factor of `blend` is the blend between 2D (1) and the full 3D roll-off.
        float position[3];
        ToOpenAl(source.GetTransform().Position(), position);
        alSourcei(voice.Source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcefv(voice.Source, AL_POSITION, position);
        alSourcef(voice.Source, AL_REFERENCE_DISTANCE, rolloff.Min);
        alSourcef(voice.Source, AL_MAX_DISTANCE, std::max(rolloff.Max, rolloff.Min));
        // With Min 1, Max 5, distance 3 and blend 0.5 this gives 1 - 0.5 × 2 / 4 = 0.75, halfway
        // between 1 in 2D and 0.5 in 3D.
        alSourcef(voice.Source, AL_ROLLOFF_FACTOR, blend);
    } else {
        // 2D: on the listener, unattenuated, centred.
        alSourcei(voice.Source, AL_SOURCE_RELATIVE, AL_TRUE);
        // A relative position of zero is the listener's own place, wherever it moves.
        alSource3f(voice.Source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(voice.Source, AL_ROLLOFF_FACTOR, 0.0f);
    }
}

void AudioSystem::Render()
{
    if (m_Context == nullptr) {
        return;
    }
    MakeCurrent();
    UpdateListener();
    for (Voice& voice : m_Voices) {
        // Refresh goes first because UpdateVoice needs a living owner.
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
        // Stays stopped for a free voice, which then adds nothing. An active one is asked, as its
        // sound may have ended since the last Refresh.
        ALint state = AL_STOPPED;
        if (voice.Active) {
            alGetSourcei(voice.Source, AL_SOURCE_STATE, &state);
        }
        count += state == AL_PLAYING ? 1 : 0;
    }
    return count;
}

// Returns the clip's buffer on this device, uploading it when there is none. 0 means failure, as
// OpenAL never gives that name to a buffer.
unsigned AudioSystem::BufferFor(const AudioClip& clip)
{
    for (const Buffer& buffer : m_Buffers) {
        if (buffer.Clip == &clip) {
            return buffer.Id;
        }
    }
    ALuint id = 0;
    // Drops a leftover error that would otherwise be blamed on this upload.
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
    // Recorded only on success, so a clip that failed is tried again at its next play.
    m_Buffers.push_back(Buffer{&clip, id});
    return id;
}

// Returns the first free voice, or takes over the one started longest ago when all are busy. With
// start numbers 7, 5 and 9 the voice numbered 5 is cut off. Null only when there are no voices.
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
    // Raised before the context test, so subscribers learn of plays on a silent system too.
    OneShotPlayed.Invoke(source, clip, volumeScale);
    if (m_Context == nullptr) {
        return;
    }
    MakeCurrent();
    // The buffer comes first: if the upload fails, no playing sound is cut off for nothing.
    const unsigned buffer = BufferFor(clip);
    Voice* voice = buffer != 0 ? TakeVoice() : nullptr;
    if (voice == nullptr) {
        return;
    }
    voice->Active = true;
    voice->Owner = WeakHandle<AudioSource>(&source);
    voice->Clip = &clip;
    voice->VolumeScale = volumeScale;
    // A rising number per play, which TakeVoice compares to find the oldest.
    voice->Started = ++m_PlaySequence;
    alSourcei(voice->Source, AL_BUFFER, static_cast<ALint>(buffer));
    // Position, gain and pitch are set before the source starts, so its first samples do not use
    // those of the voice's previous sound.
    UpdateListener();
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
            // Active alone is not enough, since it stays set after a sound ends until Refresh sees
            // the voice.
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
    // Voices let go of the buffer first, or OpenAL would refuse to delete it.
    for (Voice& voice : m_Voices) {
        if (voice.Active && voice.Clip == &clip) {
            ReleaseVoice(voice);
        }
    }
    for (auto it = m_Buffers.begin(); it != m_Buffers.end(); ++it) {
        if (it->Clip == &clip) {
            alDeleteBuffers(1, &it->Id);
            m_Buffers.erase(it);
            // BufferFor keeps at most one buffer per clip, so the search can end, and the erase
            // has made the iterator invalid.
            break;
        }
    }
}

void AudioSystem::ForgetClip(const AudioClip& clip)
{
    // Each live system may have uploaded the clip to its own device, so telling the current one is
    // not enough.
    for (AudioSystem* system : LiveSystems()) {
        system->Forget(clip);
    }
}

} // namespace engine
