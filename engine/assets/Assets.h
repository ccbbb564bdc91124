#pragma once

#include "engine/assets/JsonFwd.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace engine {

class Template;

// Assets by path relative to the assets root: "Modes/Default" is <root>/Modes/Default.json.
// A file is a data asset ({"type": "ModeData", "m_Index": 0, ...}: a registered plain class and
// its fields) or a template ({"root": {...}}). Each is loaded once and kept in a cache, so every
// caller of the same path shares one object; assets stay alive while anyone holds them. A file
// that cannot be loaded logs an error naming it, once, and loads as null from then on.
//
// Main thread only. Not for per-frame use: a cache miss reads a file.
class Assets {
public:
    // The folder asset paths are relative to; changing it empties the cache. Until set: the
    // CHASE_ASSETS_DIR environment variable, else the assets/ folder of the source tree.
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();
    // The file behind an asset path: Root() / "Modes/Default.json".
    static std::filesystem::path FilePath(std::string_view path);

    // The data asset at path as a T (its registered class or one of its registered bases), or a
    // Template when T is Template; null (error logged) when missing, malformed or of another class.
    template <typename T>
    static std::shared_ptr<T> Load(std::string_view path)
    {
        if constexpr (std::is_same_v<std::remove_const_t<T>, Template>) {
            return LoadTemplate(path);
        } else {
            return std::static_pointer_cast<T>(LoadObject(path, typeid(T), false));
        }
    }

    // Every data asset of class T (or derived) under folder ("Modes/"), sorted by path. Files
    // of other classes and templates are skipped; broken files are logged and skipped.
    template <typename T>
    static std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder)
    {
        std::vector<std::shared_ptr<T>> assets;
        for (const std::string& path : List(folder)) {
            if (std::shared_ptr<void> asset = LoadObject(path, typeid(T), true)) {
                assets.push_back(std::static_pointer_cast<T>(std::move(asset)));
            }
        }
        return assets;
    }

    static std::shared_ptr<Template> LoadTemplate(std::string_view path);

    // The asset paths of the .json files under folder and its subfolders, sorted (byte order).
    // When the root holds an index (IndexFileName) the listing comes from it, for a package's
    // assets cannot be listed as a folder; otherwise the folder is walked. The index is made at
    // build time by cmake/AssetIndex.cmake, and both give the same answer for the same files.
    static std::vector<std::string> List(std::string_view folder);
    // The index of every file under the root: one '/'-separated path per line, extension
    // included, in byte order.
    static constexpr std::string_view IndexFileName = "AssetIndex.txt";

    // Forgets every cached asset; the next load reads the file again.
    static void ClearCache();

    // Reads and parses one JSON file of the assets folder; false, with an error naming the file,
    // when it is missing or malformed.
    static bool ReadJson(std::string_view path, Json& out);
    // Parses text as a JSON document; false when it is not one (malformed, a number too large
    // for a double, or nested deeper than MaxJsonDepth), with parseMessage saying which.
    static bool ParseJson(std::string_view text, Json& out, std::string& parseMessage);
    // Arrays and objects inside one another, at most.
    static constexpr int MaxJsonDepth = 256;

    // Why a JSON file could not be read.
    enum class ReadError { None, NotFound, Unreadable, Malformed };
    // The one JSON file reader behind ReadJson and every other asset kind (behaviour trees),
    // reading through ReadAssetFile: the caller words the message. When Malformed, parseMessage
    // is the parser's own ("parse error at line 3, column 5: ..."); when Unreadable, it says
    // what failed.
    static ReadError ReadJsonFile(const std::filesystem::path& file, Json& out, std::string& parseMessage);

    // The data asset at path seen as type (a registered class); quiet: files of other classes
    // and non-data files give null without an error.
    static std::shared_ptr<void> LoadObject(std::string_view path, std::type_index type, bool quiet);
};

} // namespace engine
