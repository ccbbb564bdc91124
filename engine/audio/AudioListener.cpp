/*
 * Remembers one listener through a weak handle; disabling it does not bring back an earlier one.
 */
#include "engine/audio/AudioListener.h"

namespace engine {

namespace {
WeakHandle<AudioListener> g_Active;
}

AudioListener* AudioListener::Active()
{
    AudioListener* listener = g_Active.Get();
    return listener != nullptr && listener->IsActiveAndEnabled() ? listener : nullptr;
}

void AudioListener::OnEnable() { g_Active = WeakHandle<AudioListener>(this); }

void AudioListener::OnDisable()
{
    // An older listener being disabled must not clear a newer one.
    if (g_Active.Get() == this) {
        g_Active.Reset();
    }
}

} // namespace engine
