// Any bytes as a sound file, decoded as the game decodes its clips. A clip that loads must hold
// what it says: whole frames of one or two channels at a positive rate.
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Rejected input is logged; printing it would slow the fuzzer down (CHASE_FUZZ_LOG shows it).
    static const bool print = [] {
        engine::Log::SetPrintEnabled(std::getenv("CHASE_FUZZ_LOG") != nullptr);
        return true;
    }();
    static_cast<void>(print);
    const std::unique_ptr<engine::AudioClip> clip = engine::AudioClip::LoadWav({data, size}, "Fuzz.wav");
    if (clip != nullptr && (clip->Channels() < 1 || clip->Channels() > 2 || clip->Frequency() <= 0 ||
                            clip->Samples().size() % static_cast<std::size_t>(clip->Channels()) != 0 || !(clip->Length() >= 0.0f))) {
        std::abort();
    }
    return 0;
}
