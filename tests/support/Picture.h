#pragma once

// A PNG the game wrote, read back as RGB rows (the first row at the top), for the tests that look
// at what was drawn.

#include <stb_image.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

namespace chase::testing {

struct Picture {
    int Width = 0;
    int Height = 0;
    // Null when the file could not be read.
    std::unique_ptr<unsigned char, void (*)(void*)> Pixels{nullptr, &stbi_image_free};

    explicit Picture(const std::filesystem::path& path)
    {
        int channels = 0;
        Pixels.reset(stbi_load(path.string().c_str(), &Width, &Height, &channels, 3));
    }

    std::size_t Count() const { return static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height); }
    std::size_t Bytes() const { return Count() * 3; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
    // The pixel at (x, y), y from the top: three bytes, red first.
    const unsigned char* At(int x, int y) const
    {
        return Pixels.get() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + x) * 3;
    }
    // The pixel-th pixel in reading order.
    const unsigned char* Pixel(std::size_t pixel) const { return Pixels.get() + pixel * 3; }
    // The pixel at (x, y) as 0xRRGGBB.
    int Packed(int x, int y) const
    {
        const unsigned char* p = At(x, y);
        return p[0] << 16 | p[1] << 8 | p[2];
    }
    float Luminance(int x, int y) const
    {
        const unsigned char* p = At(x, y);
        return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
    }
    // Distinct colours, coarsely binned: a blank or one-colour picture has one or two.
    std::size_t Colours() const
    {
        std::set<int> bins;
        for (std::size_t i = 0; i < Count(); ++i) {
            const unsigned char* p = Pixel(i);
            bins.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
        }
        return bins.size();
    }
};

// Whether the two pictures' pixels at (x, y) differ by more than tolerance, summed over the
// channels.
inline bool DiffersAt(const Picture& a, const Picture& b, int x, int y, int tolerance)
{
    const unsigned char* p = a.At(x, y);
    const unsigned char* q = b.At(x, y);
    return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > tolerance;
}

// Pixels whose colours differ by more than tolerance in some channel (pictures of one size).
inline std::size_t DifferingPixels(const Picture& a, const Picture& b, int tolerance)
{
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.Count(); ++i) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(int(a.Pixel(i)[c]) - int(b.Pixel(i)[c])) > tolerance) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

inline double DifferingShare(const Picture& a, const Picture& b, int tolerance)
{
    return static_cast<double>(DifferingPixels(a, b, tolerance)) / static_cast<double>(a.Count());
}

// The share of pixels that differ by more than tolerance summed over the channels.
inline double ChangedShare(const Picture& a, const Picture& b, int tolerance)
{
    std::size_t changed = 0;
    for (int y = 0; y < a.Height; ++y) {
        for (int x = 0; x < a.Width; ++x) {
            changed += DiffersAt(a, b, x, y, tolerance) ? 1 : 0;
        }
    }
    return static_cast<double>(changed) / static_cast<double>(a.Count());
}

// The share of pixels near a colour: how much of the picture a part covers.
inline double Coverage(const Picture& picture, int r, int g, int b, int tolerance = 24)
{
    std::size_t near = 0;
    for (std::size_t i = 0; i < picture.Count(); ++i) {
        const unsigned char* p = picture.Pixel(i);
        near += std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
    }
    return static_cast<double>(near) / static_cast<double>(picture.Count());
}

} // namespace chase::testing
