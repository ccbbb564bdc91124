/*
 * Checks the WAV decoder against files assembled byte by byte in memory, then the clip loader with
 * a broken buffer and with files on disk. WavBytes collects chunks through chained calls and
 * File() puts the RIFF header in front, so the order of the calls is the order of the chunks in
 * the file. Accepted input is compared sample by sample, rejected input by a fragment of the error
 * text. The last test loads the game's own sounds, so it needs the assets folder.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/WavReader.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using engine::AudioClip;
using engine::LogCapture;
using engine::LogLevel;
using engine::WavReader;

// Little-endian WAV bytes, built chunk by chunk.
class WavBytes {
public:
    WavBytes& Tag(const char* tag)
    {
        for (int i = 0; i < 4; ++i) {
            m_Bytes.push_back(static_cast<std::uint8_t>(tag[i]));
        }
        return *this;
    }
    WavBytes& U16(unsigned value)
    {
        m_Bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        m_Bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
        return *this;
    }
    // The low half goes first and each half is written low byte first, so 16 becomes 10 00 00 00
    // in hexadecimal.
    WavBytes& U32(std::uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
    WavBytes& Format(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits)
    {
        // Bytes per frame, one sample for each channel: 16-bit stereo gives 2 * 16 / 8 = 4, and at
        // 16000 Hz a byte rate of 64000.
        const unsigned block = channels * bits / 8;
        return Tag("fmt ").U32(16).U16(tag).U16(channels).U32(rate).U32(rate * block).U16(block).U16(bits);
    }
    WavBytes& Data(const std::vector<std::int16_t>& samples, std::uint32_t claimedBytes = 0)
    {
        // A claimedBytes of zero stands for the real size, two bytes a sample. Sample data
        // therefore has an even length and needs no padding here.
        Tag("data").U32(claimedBytes != 0 ? claimedBytes : static_cast<std::uint32_t>(samples.size() * 2));
        for (std::int16_t s : samples) {
            U16(static_cast<std::uint16_t>(s));
        }
        return *this;
    }
    WavBytes& Chunk(const char* tag, std::uint32_t size)
    {
        Tag(tag).U32(size);
        // The size field keeps the unpadded size while the zero bytes are rounded up to an even
        // count: size 3 writes 4 bytes, size 4 writes 4.
        m_Bytes.insert(m_Bytes.end(), size + (size & 1u), 0);
        return *this;
    }
    // The RIFF header goes in front once the body is complete.
    std::vector<std::uint8_t> File() const
    {
        WavBytes file;
        // The RIFF size leaves out its own tag and size field but counts "WAVE", hence the 4. Five
        // mono samples make a body of 24 + 18 = 42 bytes, a RIFF size of 46 and a file of 54
        // bytes.
        file.Tag("RIFF").U32(static_cast<std::uint32_t>(m_Bytes.size() + 4)).Tag("WAVE");
        file.m_Bytes.insert(file.m_Bytes.end(), m_Bytes.begin(), m_Bytes.end());
        return file.m_Bytes;
    }

private:
    std::vector<std::uint8_t> m_Bytes;
};

TEST(WavReader, ReadsMono16BitPcm)
{
    const auto bytes = WavBytes().Format(1, 1, 8000, 16).Data({0, 1000, -1000, 32767, -32768}).File();
    WavReader::Sound sound;
    std::string error;
    ASSERT_TRUE(WavReader::Decode(bytes, sound, error)) << error;
    EXPECT_EQ(sound.Channels, 1);
    EXPECT_EQ(sound.SampleRate, 8000);
    EXPECT_EQ(sound.Samples, (std::vector<std::int16_t>{0, 1000, -1000, 32767, -32768}));
}

TEST(WavReader, ReadsStereoPastOtherChunksWithTheirPadding)
{
    // An odd-sized chunk is padded to an even length; the reader must skip the pad byte.
    const auto bytes = WavBytes().Chunk("LIST", 3).Format(1, 2, 16000, 16).Chunk("fact", 4).Data({1, -1, 2, -2}).File();
    WavReader::Sound sound;
    std::string error;
    ASSERT_TRUE(WavReader::Decode(bytes, sound, error)) << error;
    EXPECT_EQ(sound.Channels, 2);
    EXPECT_EQ(sound.Samples, (std::vector<std::int16_t>{1, -1, 2, -2}));
}

struct BadWav {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
    // A fragment that the error text must contain, not the whole message.
    const char* Reason;
};

class WavReaderRejects : public ::testing::TestWithParam<BadWav> {};

TEST_P(WavReaderRejects, WithTheReason)
{
    WavReader::Sound sound;
    std::string error;
    EXPECT_FALSE(WavReader::Decode(GetParam().Bytes, sound, error));
    EXPECT_NE(error.find(GetParam().Reason), std::string::npos) << error;
}

// Shared by the decoder's rejection cases and the clip test, so both see the same damage: 8 bytes
// claimed, 5 present.
std::vector<std::uint8_t> Truncated()
{
    auto bytes = WavBytes().Format(1, 1, 8000, 16).Data({1, 2, 3, 4}).File();
    bytes.erase(bytes.end() - 3, bytes.end()); // the data chunk still claims 8 bytes
    return bytes;
}

// Each case spoils one property of a small file. The float case has 32 bits as well as format tag
// 3, and its error has to mention the tag. The names become part of the test names, so they must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Files, WavReaderRejects,
    ::testing::Values(
        BadWav{"NotRiff", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF/WAVE"},
        BadWav{"Empty", {}, "not a RIFF/WAVE"}, BadWav{"TruncatedData", Truncated(), "truncated"},
        BadWav{"EightBit", WavBytes().Format(1, 1, 8000, 8).Data({1}).File(), "8 bits"},
        BadWav{"FloatSamples", WavBytes().Format(3, 1, 8000, 32).Data({1, 2}).File(), "format tag 3"},
        BadWav{"SixChannels", WavBytes().Format(1, 6, 8000, 16).Data({1, 2, 3, 4, 5, 6}).File(), "channel count 6"},
        BadWav{"NoData", WavBytes().Format(1, 1, 8000, 16).File(), "no data chunk"},
        BadWav{"DataFirst", WavBytes().Data({1}).Format(1, 1, 8000, 16).File(), "before the format"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(AudioClip, BadFileIsLoggedWithItsNameAndGivesNoClip)
{
    // Must exist before the loads, because the counts below are taken from what it captured.
    LogCapture log;
    EXPECT_EQ(AudioClip::LoadWav(Truncated(), "Sounds/Broken.wav"), nullptr);
    EXPECT_EQ(AudioClip::LoadFile("/nonexistent/Sounds/Missing.wav"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "Sounds/Broken.wav"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "Missing.wav"), 1u);
}

TEST(AudioClip, EveryGameSoundLoadsAsShortMono)
{
    // The environment variable takes precedence; when it is unset, the path compiled in through
    // CHASE_SOURCE_DIR is used.
    const char* assets = std::getenv("CHASE_ASSETS_DIR");
    const std::filesystem::path root = assets != nullptr ? assets : CHASE_SOURCE_DIR "/assets";
    for (const char* name : {"Footstep1", "Footstep2", "Footstep3", "Footstep4", "Jump", "Land", "Death", "Click",
                             "CountdownTick", "Win", "Lose"}) {
        const auto clip = AudioClip::LoadFile(root / "Sounds" / (std::string(name) + ".wav"));
        // Ends the test at the first sound that fails to load, since the checks below dereference
        // the clip.
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->Channels(), 1) << name;
        EXPECT_GE(clip->Frequency(), 8000) << name;
        EXPECT_LE(clip->Frequency(), 16000) << name;
        EXPECT_GT(clip->Length(), 0.03f) << name;
        EXPECT_LT(clip->Length(), 3.0f) << name;
    }
}

} // namespace
