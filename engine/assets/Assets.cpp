#include "engine/assets/Assets.h"

#include "engine/assets/AssetFile.h"
#include "engine/assets/FieldValue.h"
#include "engine/assets/Json.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#ifndef CHASE_DEFAULT_ASSETS_DIR
#define CHASE_DEFAULT_ASSETS_DIR "assets"
#endif

namespace engine {

namespace {

struct CachedObject {
    // Null when the file could not be loaded, or is not a data asset.
    std::shared_ptr<void> Object;
    const TypeInfo* Type = nullptr;
    // Set while its fields are read, so that a chain of references back to it is caught.
    bool Loading = false;
    bool NotADataAsset = false;
};

struct State {
    std::filesystem::path Root;
    std::map<std::string, CachedObject, std::less<>> Objects;
    std::map<std::string, std::shared_ptr<Template>, std::less<>> Templates;
    // The files the root's index names (with their extensions), sorted; read at the first
    // listing. Null until then; empty inside when the root has no index (its folder is walked).
    std::optional<std::optional<std::vector<std::string>>> Index;
    // Templates being read, each inside the one before (a nested template is read as part of
    // the template that names it).
    int TemplateNesting = 0;
};

// Templates nesting one another, at most: the chain is read recursively.
constexpr int MaxTemplateNesting = 16;

std::filesystem::path DefaultRoot()
{
    const char* fromEnvironment = std::getenv("CHASE_ASSETS_DIR");
    return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : CHASE_DEFAULT_ASSETS_DIR;
}

State& Cache()
{
    static State state{.Root = DefaultRoot(), .Objects = {}, .Templates = {}, .Index = {}};
    return state;
}

std::string FileLabel(std::string_view path) { return std::string(path) + ".json"; }

// "Modes/Default" (a trailing ".json" is dropped); for folders a trailing '/' is dropped and the
// empty path is the root itself. Null, with a logged error, for paths that leave the root.
std::optional<std::string> Normalize(std::string_view path, bool folder)
{
    std::string normalized(path);
    if (folder) {
        while (!normalized.empty() && normalized.back() == '/') {
            normalized.pop_back();
        }
    } else if (normalized.ends_with(".json")) {
        normalized.resize(normalized.size() - 5);
    }
    bool valid = (folder || !normalized.empty()) && normalized.find('\\') == std::string::npos &&
                 !normalized.starts_with('/');
    for (std::string_view rest = normalized; valid && !rest.empty();) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        valid = !segment.empty() && segment != "." && segment != "..";
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    }
    if (!valid) {
        Log::Error("Assets: '{}' is not an asset path (relative to the assets root, '/'-separated, no '..')", path);
        return std::nullopt;
    }
    return normalized;
}

// The root's index: one file path per line; blank lines and lines starting with '#' are skipped,
// and so (with an error) is a line that is not a path inside the root.
std::vector<std::string> ParseIndex(std::string_view text)
{
    std::vector<std::string> files;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        if (Normalize(line, true) && !line.ends_with('/')) {
            files.emplace_back(line);
        }
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

// The files of the root's index, or null when it has none: read once per root.
const std::vector<std::string>* IndexedFiles()
{
    State& state = Cache();
    if (!state.Index) {
        state.Index.emplace();
        const std::filesystem::path file = state.Root / Assets::IndexFileName;
        std::string text;
        std::string why;
        switch (const AssetFileResult read = ReadAssetFile(file, text, why)) {
        case AssetFileResult::Read:
            state.Index->emplace(ParseIndex(text));
            break;
        case AssetFileResult::NotFound:
            break;
        case AssetFileResult::Unreadable:
        case AssetFileResult::TooLarge:
            Log::Error("Assets: the index {} {}; listing the folder instead", file.string(),
                       DescribeAssetFileResult(read, why));
            break;
        }
    }
    return state.Index->has_value() ? &**state.Index : nullptr;
}

// Reads the file at key and makes its object, filling entry (already in the cache).
void LoadEntry(const std::string& key, CachedObject& entry)
{
    Json document;
    if (!Assets::ReadJson(key, document)) {
        return;
    }
    LoadContext context(FileLabel(key));
    if (!document.is_object()) {
        context.Error("expected a JSON object, got {}", detail::Describe(document));
        return;
    }
    auto typeName = document.find("type");
    if (typeName == document.end()) {
        entry.NotADataAsset = true;
        return;
    }
    if (!typeName->is_string()) {
        context.Error("\"type\" must be a registered class name, got {}", detail::Describe(*typeName));
        return;
    }
    const TypeInfo* type = TypeRegistry::Find(typeName->get<std::string>());
    if (type == nullptr) {
        context.Error("unknown type '{}'", typeName->get<std::string>());
        return;
    }
    if (type->Kind != TypeKind::Object) {
        context.Error("'{}' is a component; data assets are plain objects", type->Name);
        return;
    }
    std::shared_ptr<void> object(type->Create(), type->Destroy);
    context.SetAssetType(type->Name);
    context.SetAllowObjectReferences(false);
    entry.Loading = true;
    detail::ReadFields(type->Fields, object.get(), document, "type", context);
    entry.Loading = false;
    entry.Object = std::move(object);
    entry.Type = type;
}

} // namespace

void Assets::SetRoot(std::filesystem::path root)
{
    Cache().Root = std::move(root);
    ClearCache();
}

const std::filesystem::path& Assets::Root() { return Cache().Root; }

std::filesystem::path Assets::FilePath(std::string_view path) { return Root() / FileLabel(path); }

void Assets::ClearCache()
{
    State& state = Cache();
    state.Objects.clear();
    state.Templates.clear();
    state.Index.reset();
}

Assets::ReadError Assets::ReadJsonFile(const std::filesystem::path& file, Json& out, std::string& parseMessage)
{
    std::string text;
    const AssetFileResult read = ReadAssetFile(file, text, parseMessage);
    switch (read) {
    case AssetFileResult::Read:
        break;
    case AssetFileResult::NotFound:
        return ReadError::NotFound;
    case AssetFileResult::Unreadable:
    case AssetFileResult::TooLarge:
        parseMessage = DescribeAssetFileResult(read, parseMessage);
        return ReadError::Unreadable;
    }
    return ParseJson(text, out, parseMessage) ? ReadError::None : ReadError::Malformed;
}

namespace {

struct TooDeep {};

// Builds the document from the parser's events, as the parser's own builder does, and refuses
// documents nested deeper than the bound. (The parser's callback form does the same with a call
// through std::function for every value and a copy of every key, and takes 10-25 % longer;
// every start parses the scene and its templates.)
class BoundedDocumentBuilder {
public:
    BoundedDocumentBuilder(Json& root, int maxDepth) : m_Root(root), m_MaxDepth(maxDepth) {}

    bool null() { return Put(nullptr); }
    bool boolean(bool value) { return Put(value); }
    bool number_integer(Json::number_integer_t value) { return Put(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return Put(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& /*text*/) { return Put(value); }
    bool string(Json::string_t& value) { return Put(std::move(value)); }
    bool binary(Json::binary_t& value) { return Put(Json::binary(std::move(value))); }
    bool start_object(std::size_t /*size*/) { return Open(Json::value_t::object); }
    bool key(Json::string_t& key)
    {
        m_Member = &(*m_Open.back())[key]; // a key given twice keeps its last value
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t /*size*/) { return Open(Json::value_t::array); }
    bool end_array() { return Close(); }
    template <typename Exception>
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const Exception& error)
    {
        throw error;
    }

private:
    // Where the next value goes: the root, the member whose key came last, or the open array's end.
    Json* Place(Json&& value)
    {
        if (m_Open.empty()) {
            m_Root = std::move(value);
            return &m_Root;
        }
        if (m_Open.back()->is_array()) {
            m_Open.back()->push_back(std::move(value));
            return &m_Open.back()->back();
        }
        *m_Member = std::move(value);
        return m_Member;
    }
    bool Put(Json&& value)
    {
        Place(std::move(value));
        return true;
    }
    bool Open(Json::value_t type)
    {
        if (static_cast<int>(m_Open.size()) >= m_MaxDepth) {
            throw TooDeep{};
        }
        m_Open.push_back(Place(Json(type)));
        return true;
    }
    bool Close()
    {
        m_Open.pop_back();
        return true;
    }

    Json& m_Root;
    const int m_MaxDepth;
    std::vector<Json*> m_Open;
    Json* m_Member = nullptr;
};

} // namespace

bool Assets::ParseJson(std::string_view text, Json& out, std::string& parseMessage)
{
    // Every failure is caught here, at load time; nothing that runs per frame throws. The depth
    // bound keeps the recursive readers that walk a document (objects, trees, copies of values)
    // far from the end of the stack, whatever a file holds.
    try {
        Json document;
        BoundedDocumentBuilder builder(document, MaxJsonDepth);
        Json::sax_parse(text, &builder);
        out = std::move(document);
    } catch (const TooDeep&) {
        parseMessage = fmt::format("nested deeper than {} levels", MaxJsonDepth);
        return false;
    } catch (const Json::exception& error) {
        // Parse errors and numbers out of range ("1e400"). "[json.exception.parse_error.101]
        // parse error at line 3, column 5: ..." without the tag.
        std::string_view message = error.what();
        if (const std::size_t tagEnd = message.find("] "); tagEnd != std::string_view::npos) {
            message.remove_prefix(tagEnd + 2);
        }
        parseMessage = message;
        return false;
    }
    return true;
}

bool Assets::ReadJson(std::string_view path, Json& out)
{
    const std::filesystem::path file = FilePath(path);
    std::string parseMessage;
    switch (ReadJsonFile(file, out, parseMessage)) {
    case ReadError::None:
        return true;
    case ReadError::NotFound:
        Log::Error("{}: asset not found ({})", FileLabel(path), file.string());
        return false;
    case ReadError::Unreadable:
        Log::Error("{}: asset {} ({})", FileLabel(path), parseMessage, file.string());
        return false;
    case ReadError::Malformed:
        Log::Error("{}: malformed JSON: {}", FileLabel(path), parseMessage);
        return false;
    }
    return false;
}

std::shared_ptr<void> Assets::LoadObject(std::string_view path, std::type_index type, bool quiet)
{
    const std::optional<std::string> key = Normalize(path, false);
    if (!key) {
        return nullptr;
    }
    State& state = Cache();
    auto cached = state.Objects.find(*key);
    if (cached == state.Objects.end()) {
        cached = state.Objects.emplace(*key, CachedObject{}).first;
        LoadEntry(*key, cached->second);
    }
    const CachedObject& entry = cached->second;
    if (entry.Loading) {
        Log::Error("{}: the asset refers back to itself through its fields", FileLabel(*key));
        return nullptr;
    }
    if (entry.Object == nullptr) {
        if (entry.NotADataAsset && !quiet) {
            Log::Error("{}: not a data asset (it has no \"type\")", FileLabel(*key));
        }
        return nullptr;
    }
    void* typed = entry.Type->Upcast(entry.Object.get(), type);
    if (typed == nullptr) {
        if (!quiet) {
            Log::Error("{}: holds a '{}', not a '{}'", FileLabel(*key), entry.Type->Name, TypeRegistry::DisplayName(type));
        }
        return nullptr;
    }
    // Shares ownership of the whole object while pointing at its `type` part.
    return std::shared_ptr<void>(entry.Object, typed);
}

std::shared_ptr<Template> Assets::LoadTemplate(std::string_view path)
{
    const std::optional<std::string> key = Normalize(path, false);
    if (!key) {
        return nullptr;
    }
    State& state = Cache();
    if (auto cached = state.Templates.find(*key); cached != state.Templates.end()) {
        return cached->second;
    }
    if (state.TemplateNesting >= MaxTemplateNesting) {
        Log::Error("{}: templates nested more than {} deep", FileLabel(*key), MaxTemplateNesting);
        return nullptr;
    }
    Json document;
    if (!ReadJson(*key, document)) {
        state.Templates.emplace(*key, nullptr);
        return nullptr;
    }
    // Cached before it is read, so that a template nesting itself finds itself still loading.
    std::shared_ptr<Template> loaded(new Template(*key));
    state.Templates.emplace(*key, loaded);
    ++state.TemplateNesting;
    const bool read = loaded->Load(document);
    --state.TemplateNesting;
    if (!read) {
        state.Templates.insert_or_assign(*key, nullptr);
        return nullptr;
    }
    return loaded;
}

std::vector<std::string> Assets::List(std::string_view folder)
{
    std::vector<std::string> paths;
    const std::optional<std::string> key = Normalize(folder, true);
    if (!key) {
        return paths;
    }
    if (const std::vector<std::string>* index = IndexedFiles()) {
        const std::string prefix = key->empty() ? std::string() : *key + "/";
        bool folderFound = key->empty();
        for (const std::string& file : *index) {
            if (!file.starts_with(prefix)) {
                continue;
            }
            folderFound = true;
            if (file.ends_with(".json")) {
                paths.push_back(file.substr(0, file.size() - 5));
            }
        }
        if (!folderFound) {
            Log::Error("Assets: folder '{}' not found (not in {})", folder, (Root() / IndexFileName).string());
        }
        // Sorted without the extension, as the walk of a folder sorts them ("a" before "a-b").
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    const std::filesystem::path directory = key->empty() ? Root() : Root() / *key;
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error)) {
        Log::Error("Assets: folder '{}' not found ({})", folder, directory.string());
        return paths;
    }
    for (auto it = std::filesystem::recursive_directory_iterator(directory, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // A link that leads nowhere is skipped, not the end of the listing.
        std::error_code fileError;
        if (!it->is_regular_file(fileError) || it->path().extension() != ".json") {
            continue;
        }
        // Lexically, not through the file system: a linked file keeps the path it is listed
        // under instead of the link's target.
        std::string relative = it->path().lexically_relative(Root()).generic_string();
        relative.resize(relative.size() - 5);
        paths.push_back(std::move(relative));
    }
    if (error) {
        Log::Error("Assets: folder '{}' could not be listed: {}", folder, error.message());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace engine
