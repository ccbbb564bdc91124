/*
 * Stores finished tile data as files named by a hash of everything that shapes the build, so
 * changed input simply looks for another file. A file is a fixed header followed by the tile
 * bytes. FileImage lays that out and Write puts it on disk, while Read (from disk) and Parse (from
 * memory) accept it only if header, length and checksum all agree. The same Hash serves for the
 * key and the checksum.
 */
#include "engine/navigation/NavMeshCache.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine {

namespace {

constexpr std::array<char, 4> Magic = {'C', 'N', 'A', 'V'};
constexpr std::uint64_t Prime = 1099511628211ull;

// Copied to and from files as raw memory, so the order and width of the fields are the file
// format. 4 + 4 + 8 + 8 + 8 bytes make 32 with no padding, which the assertion below holds fixed.
struct Header {
    std::array<char, 4> Magic;
    std::uint32_t Version;
    std::uint64_t Key;
    std::uint64_t Size;
    std::uint64_t Checksum;
};
static_assert(sizeof(Header) == 32);

// Whether a header read from a file of `fileSize` bytes is one for `key`, with all its data after it.
bool HeaderFits(const Header& header, std::uint64_t key, std::uintmax_t fileSize)
{
    // The file size is compared with the header size before the subtraction, which is unsigned and
    // would wrap for a shorter file. The length must match exactly: 1000 bytes of data need a file
    // of 1032, and trailing bytes are refused as well.
    return header.Magic == Magic && header.Version == NavMeshCache::FormatVersion && header.Key == key &&
           header.Size != 0 && fileSize >= sizeof header && header.Size == fileSize - sizeof header;
}

// Feeds values into the hash in a fixed byte form (floats by their bits).
class KeyWriter {
public:
    void Bytes(const void* data, std::size_t size)
    {
        // The hash so far is the seed of the next call, so a series of writes gives the same value
        // as one Hash over all the bytes joined together.
        m_Hash = NavMeshCache::Hash({static_cast<const unsigned char*>(data), size}, m_Hash);
    }
    void U64(std::uint64_t value) { Bytes(&value, sizeof value); }
    void I32(std::int32_t value) { Bytes(&value, sizeof value); }
    void F32(float value) { Bytes(&value, sizeof value); }
    void Vec(const Vector3& v)
    {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    std::uint64_t Value() const { return m_Hash; }

private:
    std::uint64_t m_Hash = NavMeshCache::OffsetBasis;
};

} // namespace

std::uint64_t NavMeshCache::Hash(std::span<const unsigned char> bytes, std::uint64_t seed)
{
    std::uint64_t hash = seed;
    for (unsigned char byte : bytes) {
        // Each byte is mixed in before the multiplication, so the result depends on the order of
        // the bytes and not just on their values.
        hash = (hash ^ byte) * Prime;
    }
    return hash;
}

std::uint64_t NavMeshCache::Key(const NavMeshSource& source, const NavMeshBuildSettings& settings)
{
    KeyWriter key;
    key.Bytes(Magic.data(), Magic.size());
    // With the version in the key, raising it changes the file names too, and files of the older
    // format are not even looked up.
    key.I32(static_cast<std::int32_t>(FormatVersion));
    for (float value : {settings.AgentRadius, settings.AgentHeight, settings.MaxClimb, settings.MaxSlope,
                        settings.CellSize, settings.CellHeight, settings.MinRegionArea, settings.MergeRegionArea,
                        settings.MaxEdgeLength, settings.MaxEdgeError, settings.DetailSampleDistance,
                        settings.DetailSampleMaxError}) {
        key.F32(value);
    }
    // Each list is preceded by its length. Otherwise bytes moved from the end of one list to the
    // start of the next could give the same stream, and so the same key.
    key.U64(source.Vertices.size());
    for (const Vector3& v : source.Vertices) {
        key.Vec(v);
    }
    key.U64(source.Indices.size());
    key.Bytes(source.Indices.data(), source.Indices.size() * sizeof(std::uint32_t));
    key.U64(source.TriangleAreas.size());
    key.Bytes(source.TriangleAreas.data(), source.TriangleAreas.size());
    key.U64(source.AreaBoxes.size());
    for (const NavMeshAreaBox& box : source.AreaBoxes) {
        key.Vec(box.Min);
        key.Vec(box.Max);
        key.I32(box.Area);
    }
    key.U64(source.Links.size());
    for (const NavMeshLink& link : source.Links) {
        key.Vec(link.Start);
        key.Vec(link.End);
        key.I32(static_cast<std::int32_t>(link.Type));
        // The resolved values are hashed because they are what the build stores in the tile.
        key.I32(link.ResolvedBidirectional() ? 1 : 0);
        key.I32(link.ResolvedArea());
        key.F32(link.Radius);
    }
    return key.Value();
}

std::filesystem::path NavMeshCache::FilePath(const std::filesystem::path& folder, std::uint64_t key)
{
    // Padded to 16 digits, so names have equal length: key 255 becomes 00000000000000ff.bin.
    return folder / fmt::format("{:016x}.bin", key);
}

NavMeshCache::ReadResult NavMeshCache::Read(const std::filesystem::path& file, std::uint64_t key,
                                            std::vector<unsigned char>& data)
{
    data.clear();
    std::error_code error;
    // The error code keeps this from throwing; a path that cannot be examined counts as missing.
    if (!std::filesystem::exists(file, error)) {
        return ReadResult::Missing;
    }
    std::ifstream in(file, std::ios::binary);
    Header header{};
    if (!in || !in.read(reinterpret_cast<char*>(&header), sizeof header)) {
        return ReadResult::Corrupt;
    }
    const auto fileSize = std::filesystem::file_size(file, error);
    if (error || !HeaderFits(header, key, fileSize)) {
        return ReadResult::Corrupt;
    }
    // The size has been matched against the real file by now, so a damaged header cannot ask for a
    // huge buffer.
    data.resize(header.Size);
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())) ||
        Hash(data) != header.Checksum) {
        // Drops the bytes already read, so the caller gets either whole data or none.
        data.clear();
        return ReadResult::Corrupt;
    }
    return ReadResult::Loaded;
}

std::string NavMeshCache::BakedAssetPath(std::uint64_t key)
{
    return fmt::format("{}/{:016x}.bin", BakedFolder, key);
}

// Makes the same checks as Read on bytes already in memory. There is no Missing here: an empty
// span is too short for a header and counts as Corrupt.
NavMeshCache::ReadResult NavMeshCache::Parse(std::span<const unsigned char> file, std::uint64_t key,
                                             std::vector<unsigned char>& data)
{
    data.clear();
    Header header{};
    if (file.size() < sizeof header) {
        return ReadResult::Corrupt;
    }
    // Copied out because the bytes may not be aligned for a Header.
    std::memcpy(&header, file.data(), sizeof header);
    const std::span<const unsigned char> tile = file.subspan(sizeof header);
    if (!HeaderFits(header, key, file.size()) || Hash(tile) != header.Checksum) {
        return ReadResult::Corrupt;
    }
    data.assign(tile.begin(), tile.end());
    return ReadResult::Loaded;
}

std::vector<unsigned char> NavMeshCache::FileImage(std::uint64_t key, std::span<const unsigned char> data)
{
    const Header header{Magic, FormatVersion, key, data.size(), Hash(data)};
    std::vector<unsigned char> image(sizeof header + data.size());
    std::memcpy(image.data(), &header, sizeof header);
    std::copy(data.begin(), data.end(), image.begin() + sizeof header);
    return image;
}

bool NavMeshCache::Write(const std::filesystem::path& file, std::uint64_t key, std::span<const unsigned char> data)
{
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        Log::Warning("Navigation mesh cache: cannot make the folder '{}': {}", file.parent_path().string(),
                     error.message());
        return false;
    }
    const std::vector<unsigned char> image = FileImage(key, data);
    // A temporary of this writer's own (process and call), renamed over the file at the end: two
    // games building the same mesh at once each land a whole file, and the last one stays.
    static std::atomic<std::uint32_t> writes = 0;
    std::filesystem::path temporary = file;
    // The temporary sits beside the target, so the rename stays within one file system and
    // replaces the old file in a single step.
    temporary += fmt::format(".{}-{}.tmp", getpid(), writes++);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        // A failed open or write leaves the stream in its failed state, so this one test covers
        // all three steps. The enclosing block closes the file before it is renamed.
        if (!out.flush()) {
            Log::Warning("Navigation mesh cache: cannot write '{}'", temporary.string());
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        Log::Warning("Navigation mesh cache: cannot write '{}': {}", file.string(), error.message());
        // Reuses `error`, so the message above has to be logged first.
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace engine
