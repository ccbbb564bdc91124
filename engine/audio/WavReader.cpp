/*
 * Turns the bytes of a RIFF/WAVE file into interleaved 16-bit samples in one forward walk over its
 * chunks. The walk checks that a chunk fits in the input before its body is read, and the small
 * readers at the top rely on that because they do no bounds checks of their own. The format chunk
 * has to come before the data chunk, since the channel count decides how the data is split into
 * frames. The first data chunk ends the walk.
 */
#include "engine/audio/WavReader.h"

#include <fmt/core.h>

#include <cstddef>

namespace engine {

namespace {

constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t FormatExtensible = 0xFFFE;
// Higher rates are rejected, which also keeps the later conversion of the rate from unsigned to
// int in range.
constexpr int MaxSampleRate = 384000;

// Little-endian: the bytes 34 12 (hex) give 0x1234. The caller must have checked that at + 1 is
// inside the span.
std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    // The bytes are widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more shifted by 24 would land in the sign bit.
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// The array type accepts four-letter literals, with the fifth element being the terminator, which
// is not compared. Four bytes from `at` must exist.
bool HasTag(std::span<const std::uint8_t> bytes, std::size_t at, const char (&tag)[5])
{
    for (std::size_t i = 0; i < 4; ++i) {
        if (bytes[at + i] != static_cast<std::uint8_t>(tag[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

// `sound` is written only once the data chunk has been accepted, so a failed call leaves it as it
// was.
bool WavReader::Decode(std::span<const std::uint8_t> bytes, Sound& sound, std::string& error)
{
    // The size test comes first so that the tag reads stay inside the span. The length stored in
    // bytes 4 to 7 is not used; bounds come from the span itself.
    if (bytes.size() < 12 || !HasTag(bytes, 0, "RIFF") || !HasTag(bytes, 8, "WAVE")) {
        error = "not a RIFF/WAVE file";
        return false;
    }

    bool haveFormat = false;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = ReadU32(bytes, at + 4);
        const std::size_t body = at + 8;
        // The loop condition guarantees body <= bytes.size(), so the subtraction cannot wrap.
        // Comparing against what remains also avoids adding an untested size to an offset.
        if (size > bytes.size() - body) {
            error = fmt::format("truncated: chunk at byte {} claims {} bytes, {} remain", at, size, bytes.size() - body);
            return false;
        }
        if (HasTag(bytes, at, "fmt ")) {
            // The fields read below end with the sample size at offsets 14 and 15, hence 16 bytes.
            if (size < 16) {
                error = "format chunk too short";
                return false;
            }
            std::uint16_t format = ReadU16(bytes, body);
            channels = ReadU16(bytes, body + 2);
            sampleRate = ReadU32(bytes, body + 4);
            bitsPerSample = ReadU16(bytes, body + 14);
            // The sub-format tag sits at offsets 24 and 25, so 26 bytes are needed. A shorter
            // extensible chunk keeps the tag 0xFFFE and is rejected below as encoding 65534.
            if (format == FormatExtensible && size >= 26) {
                format = ReadU16(bytes, body + 24); // the sub-format GUID starts with the tag
            }
            if (format != FormatPcm) {
                error = fmt::format("unsupported encoding (format tag {}); only PCM is read", format);
                return false;
            }
            if (bitsPerSample != 16) {
                error = fmt::format("unsupported sample size of {} bits; only 16-bit PCM is read", bitsPerSample);
                return false;
            }
            if (channels != 1 && channels != 2) {
                error = fmt::format("unsupported channel count {}; mono or stereo only", channels);
                return false;
            }
            if (sampleRate == 0 || sampleRate > MaxSampleRate) {
                error = fmt::format("unsupported sample rate {}", sampleRate);
                return false;
            }
            haveFormat = true;
        } else if (HasTag(bytes, at, "data")) {
            if (!haveFormat) {
                error = "data chunk before the format chunk";
                return false;
            }
            const std::size_t frameBytes = 2u * channels;
            // The division drops an incomplete last frame: 10 bytes of stereo make 10 / 4 = 2
            // frames, so 4 samples, and the last 2 bytes are ignored.
            const std::size_t frames = size / frameBytes;
            if (frames == 0) {
                error = "no samples";
                return false;
            }
            sound.Channels = channels;
            sound.SampleRate = static_cast<int>(sampleRate);
            sound.Samples.resize(frames * channels);
            for (std::size_t i = 0; i < sound.Samples.size(); ++i) {
                sound.Samples[i] = static_cast<std::int16_t>(ReadU16(bytes, body + 2 * i));
            }
            return true;
        }
        // Chunks are padded to an even length.
        at = body + size + (size & 1u);
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

} // namespace engine
