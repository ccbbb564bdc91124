// OpenAL on the desktop, opened the first time the game calls it (engine/platform/LibraryOnDemand.h):
// a headless run plays no sound and never loads it. These are the functions the audio system
// calls. Android links its OpenAL and does not compile this.
#include "engine/platform/LibraryOnDemand.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace {

// The one library object that the forwards below share, so they all work on the same loaded copy
// of OpenAL. constinit makes the compiler insist on constant initialisation: the object is ready
// before dynamic initialisers run, and a constructor here that needed run-time work would fail to
// compile instead of adding an initialisation-order problem.
constinit engine::LibraryOnDemand g_OpenAl("libopenal.so.1", "OpenAL");

} // namespace

// Each line gives the library object, the return type, the OpenAL name, the parameter list and
// then the same parameters as call arguments. The last two lists must agree in names and order. A
// slip can compile unnoticed: size and freq of alBufferData are both ALsizei, so swapping them in
// the argument list would pass the sample rate as the byte count. Functions without parameters
// take (void) and an empty argument list. When the audio system starts to call another OpenAL
// function, add its line here with the signature from al.h or alc.h.
CHASE_FORWARD(g_OpenAl, void, alBufferData, (ALuint buffer, ALenum format, const ALvoid *data, ALsizei size, ALsizei freq), (buffer, format, data, size, freq))
CHASE_FORWARD(g_OpenAl, void, alDeleteBuffers, (ALsizei n, const ALuint *buffers), (n, buffers))
CHASE_FORWARD(g_OpenAl, void, alDeleteSources, (ALsizei n, const ALuint *sources), (n, sources))
CHASE_FORWARD(g_OpenAl, void, alDistanceModel, (ALenum distanceModel), (distanceModel))
CHASE_FORWARD(g_OpenAl, void, alDopplerFactor, (ALfloat value), (value))
CHASE_FORWARD(g_OpenAl, void, alGenBuffers, (ALsizei n, ALuint *buffers), (n, buffers))
CHASE_FORWARD(g_OpenAl, void, alGenSources, (ALsizei n, ALuint *sources), (n, sources))
CHASE_FORWARD(g_OpenAl, ALenum, alGetError, (void), ())
CHASE_FORWARD(g_OpenAl, void, alGetSourcei, (ALuint source, ALenum param, ALint *value), (source, param, value))
CHASE_FORWARD(g_OpenAl, void, alListenerf, (ALenum param, ALfloat value), (param, value))
CHASE_FORWARD(g_OpenAl, void, alListenerfv, (ALenum param, const ALfloat *values), (param, values))
CHASE_FORWARD(g_OpenAl, void, alSource3f, (ALuint source, ALenum param, ALfloat value1, ALfloat value2, ALfloat value3), (source, param, value1, value2, value3))
CHASE_FORWARD(g_OpenAl, void, alSourcePlay, (ALuint source), (source))
CHASE_FORWARD(g_OpenAl, void, alSourceStop, (ALuint source), (source))
CHASE_FORWARD(g_OpenAl, void, alSourcef, (ALuint source, ALenum param, ALfloat value), (source, param, value))
CHASE_FORWARD(g_OpenAl, void, alSourcefv, (ALuint source, ALenum param, const ALfloat *values), (source, param, values))
CHASE_FORWARD(g_OpenAl, void, alSourcei, (ALuint source, ALenum param, ALint value), (source, param, value))
CHASE_FORWARD(g_OpenAl, ALCboolean, alcCloseDevice, (ALCdevice *device), (device))
CHASE_FORWARD(g_OpenAl, ALCcontext*, alcCreateContext, (ALCdevice *device, const ALCint* attrlist), (device, attrlist))
CHASE_FORWARD(g_OpenAl, void, alcDestroyContext, (ALCcontext *context), (context))
CHASE_FORWARD(g_OpenAl, ALCcontext*, alcGetCurrentContext, (void), ())
CHASE_FORWARD(g_OpenAl, void*, alcGetProcAddress, (ALCdevice *device, const ALCchar *funcname), (device, funcname))
CHASE_FORWARD(g_OpenAl, const ALCchar*, alcGetString, (ALCdevice *device, ALCenum param), (device, param))
CHASE_FORWARD(g_OpenAl, ALCboolean, alcIsExtensionPresent, (ALCdevice *device, const ALCchar *extname), (device, extname))
CHASE_FORWARD(g_OpenAl, ALCboolean, alcMakeContextCurrent, (ALCcontext *context), (context))
CHASE_FORWARD(g_OpenAl, ALCdevice*, alcOpenDevice, (const ALCchar *devicename), (devicename))
