#include "engine/assets/AssetFile.h"

#include <SDL_error.h>
#include <SDL_rwops.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace engine {

namespace {

struct StreamCloser {
    void operator()(SDL_RWops* stream) const { SDL_RWclose(stream); }
};

struct FileCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// A file that would not open, by the C library's errno: missing (or no errno at all, as inside a
// package), or there and unreadable, with the reason.
AssetFileResult FailedOpen(std::string& why)
{
    const int error = errno;
    if (error == 0 || error == ENOENT || error == ENOTDIR) {
        return AssetFileResult::NotFound;
    }
    why = std::strerror(error);
    return AssetFileResult::Unreadable;
}

} // namespace

AssetFileResult ReadAssetFileThroughSdl(const std::filesystem::path& file, std::string& bytes, std::string& why)
{
    bytes.clear();
    why.clear();
    errno = 0;
    std::unique_ptr<SDL_RWops, StreamCloser> stream(SDL_RWFromFile(file.c_str(), "rb"));
    if (stream == nullptr) {
        // On the desktop SDL opens the file with the C library, whose errno tells a missing file
        // from a forbidden one; inside a package a failed open means the asset is not there.
        return FailedOpen(why);
    }
    // A read that returns nothing is either the end of the file or an error; only the error
    // leaves a message behind (SDL's is generic; the C library's errno, where there is one, says
    // which: "Is a directory").
    SDL_ClearError();
    errno = 0;
    const auto readError = [] {
        return errno != 0 ? std::string(std::strerror(errno)) : std::string(SDL_GetError());
    };
    std::array<char, 64 * 1024> chunk{};
    // The size is a hint only: some streams cannot tell it, it may change under the reader, and
    // a folder opened as a file claims an endless one (which its first read then refuses).
    const Sint64 size = SDL_RWsize(stream.get());
    if (size > static_cast<Sint64>(MaxAssetFileSize)) {
        if (SDL_RWread(stream.get(), chunk.data(), 1, 1) == 0 && *SDL_GetError() != '\0') {
            why = readError();
            return AssetFileResult::Unreadable;
        }
        return AssetFileResult::TooLarge;
    }
    if (size > 0) {
        bytes.reserve(static_cast<std::size_t>(size));
    }
    for (;;) {
        const std::size_t read = SDL_RWread(stream.get(), chunk.data(), 1, chunk.size());
        if (read == 0) {
            break;
        }
        if (bytes.size() + read > MaxAssetFileSize) {
            bytes.clear();
            return AssetFileResult::TooLarge;
        }
        bytes.append(chunk.data(), read);
    }
    if (*SDL_GetError() != '\0') {
        bytes.clear();
        why = readError();
        return AssetFileResult::Unreadable;
    }
    return AssetFileResult::Read;
}

AssetFileResult ReadAssetFileWithC(const std::filesystem::path& file, std::string& bytes, std::string& why)
{
    bytes.clear();
    why.clear();
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> stream(std::fopen(file.c_str(), "rb"));
    if (stream == nullptr) {
        return FailedOpen(why);
    }
    // The size is a hint only (it may change under the reader); a folder opens, and its first
    // read fails.
    struct stat status {};
    if (fstat(fileno(stream.get()), &status) == 0 && S_ISREG(status.st_mode)) {
        if (static_cast<std::size_t>(status.st_size) > MaxAssetFileSize) {
            return AssetFileResult::TooLarge;
        }
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    }
    std::array<char, 64 * 1024> chunk{};
    for (;;) {
        const std::size_t read = std::fread(chunk.data(), 1, chunk.size(), stream.get());
        if (bytes.size() + read > MaxAssetFileSize) {
            bytes.clear();
            return AssetFileResult::TooLarge;
        }
        bytes.append(chunk.data(), read);
        if (read < chunk.size()) {
            break;
        }
    }
    if (std::ferror(stream.get()) != 0) {
        const int error = errno;
        bytes.clear();
        why = error != 0 ? std::strerror(error) : "read error";
        return AssetFileResult::Unreadable;
    }
    return AssetFileResult::Read;
}

AssetFileResult ReadAssetFile(const std::filesystem::path& file, std::string& bytes, std::string& why)
{
#if defined(__ANDROID__)
    return ReadAssetFileThroughSdl(file, bytes, why);
#else
    return ReadAssetFileWithC(file, bytes, why);
#endif
}

std::string DescribeAssetFileResult(AssetFileResult result, std::string_view why)
{
    switch (result) {
    case AssetFileResult::Read:
        return "read";
    case AssetFileResult::NotFound:
        return "not found";
    case AssetFileResult::Unreadable:
        return fmt::format("cannot be read: {}", why);
    case AssetFileResult::TooLarge:
        return fmt::format("is larger than {} MiB", MaxAssetFileSize >> 20);
    }
    return "cannot be read";
}

} // namespace engine
