#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Whole-file reads of the game's data. On the desktop an asset is a file in a folder, read with the
// C library; on Android the assets sit inside the package, where only SDL's streams (over the
// platform's asset manager) can open them, by a path relative to the package's assets folder.
// Every reader of the data (JSON assets, behaviour trees, sounds, fonts, the asset index) reads
// through ReadAssetFile, so what works here works from a package.
enum class AssetFileResult {
    Read,
    // No such file (or, in a package, no such asset).
    NotFound,
    // It exists but could not be opened or read to the end (permissions, a folder, an I/O error).
    Unreadable,
    // Larger than MaxAssetFileSize; nothing of it is kept.
    TooLarge,
};

// No file of the game's data comes near this; a larger one is refused rather than allocated.
inline constexpr std::size_t MaxAssetFileSize = std::size_t{64} << 20;

// Reads all of `file` into `bytes` (emptied first, and left empty unless the result is Read). On
// Unreadable, `why` says what failed. On Android through SDL's streams, on the desktop with the
// C library: what SDL's streams do there too, without opening SDL (a headless run never needs it).
AssetFileResult ReadAssetFile(const std::filesystem::path& file, std::string& bytes, std::string& why);

// The two ways of reading, which answer alike (both are tested on the desktop).
AssetFileResult ReadAssetFileThroughSdl(const std::filesystem::path& file, std::string& bytes, std::string& why);
AssetFileResult ReadAssetFileWithC(const std::filesystem::path& file, std::string& bytes, std::string& why);

// "not found", "cannot be read: <why>", "is larger than 64 MiB": for messages that name the file.
std::string DescribeAssetFileResult(AssetFileResult result, std::string_view why);

} // namespace engine
