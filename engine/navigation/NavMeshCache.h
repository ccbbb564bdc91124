#pragma once

#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshSource.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Built meshes on disk, one file per input: <folder>/<key as 16 hex digits>.bin. The key is a
// 64-bit FNV-1a hash of the source's bytes, the build settings and the format version, so any
// change of geometry, areas, links or settings misses the cache and builds afresh.
//
// File: "CNAV", format version (u32), key (u64), data size (u64), FNV-1a of the data (u64), then
// the Detour tile data. A file that does not match in every part is reported as corrupt.
//
// The meshes of the maps the game ships are baked ahead of time into the same files, among the
// assets under BakedFolder (app/bake-navmeshes writes them): a map whose input is unchanged loads
// its mesh from there and never builds, even on a fresh data folder; a changed map misses them
// and builds (and caches) as before.
class NavMeshCache {
public:
    static constexpr std::uint32_t FormatVersion = 1;
    // Where the baked meshes are, relative to the assets root.
    static constexpr std::string_view BakedFolder = "NavMeshes";

    enum class ReadResult { Missing, Loaded, Corrupt };

    static std::uint64_t Key(const NavMeshSource& source, const NavMeshBuildSettings& settings);
    static std::filesystem::path FilePath(const std::filesystem::path& folder, std::uint64_t key);
    // FNV-1a, 64-bit.
    static std::uint64_t Hash(std::span<const unsigned char> bytes, std::uint64_t seed = OffsetBasis);

    // "NavMeshes/<key>.bin": the asset path of the baked mesh of `key`.
    static std::string BakedAssetPath(std::uint64_t key);

    // Reads the tile data of `key` from `file` into `data`.
    static ReadResult Read(const std::filesystem::path& file, std::uint64_t key, std::vector<unsigned char>& data);
    // The same from a whole file already in memory (a baked asset, read through the asset
    // reader): Loaded or Corrupt.
    static ReadResult Parse(std::span<const unsigned char> file, std::uint64_t key, std::vector<unsigned char>& data);
    // The whole file Write writes for `data`: header, then the data.
    static std::vector<unsigned char> FileImage(std::uint64_t key, std::span<const unsigned char> data);
    // Writes through a temporary file and a rename, so that a crash never leaves half a file
    // under the final name. Creates the folder. False (logged as a warning) when it cannot.
    static bool Write(const std::filesystem::path& file, std::uint64_t key, std::span<const unsigned char> data);

    static constexpr std::uint64_t OffsetBasis = 14695981039346656037ull;
};

} // namespace engine
