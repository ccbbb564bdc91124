#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Decodes RIFF/WAVE files holding 16-bit PCM, mono or stereo (format tag 1, or the extensible
// tag with the PCM sub-format). Chunks other than "fmt " and "data" are skipped. Anything else,
// and a file shorter than its chunks say, is rejected with a reason.
class WavReader {
public:
    struct Sound {
        int Channels = 0;        // 1 or 2
        int SampleRate = 0;      // frames per second
        std::vector<std::int16_t> Samples; // interleaved, Channels per frame
    };

    // True with `sound` filled on success; false with `error` saying what is wrong.
    static bool Decode(std::span<const std::uint8_t> bytes, Sound& sound, std::string& error);
};

} // namespace engine
