/*
 * Loads behaviour trees from JSON files, checks them and builds runnable copies. Load looks in the
 * cache by file path and otherwise reads the document and hands it to FromDocument, which Parse
 * uses too for a document already in memory. FromDocument collects the variable declarations, then
 * does a trial build to find mistakes in the nodes. The asset keeps the JSON of the root and the
 * declared variables, and Instantiate builds a separate tree from them at each call. The root
 * folder and the cache are shared by all assets.
 */
#include "engine/behavior/BehaviorTreeAsset.h"

#include "engine/assets/Assets.h"
#include "engine/behavior/FieldBinder.h"
#include "engine/behavior/TreeNodeFields.h"
#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"

#include <fmt/format.h>

#include <map>
#include <optional>

namespace engine {

namespace {

using Json = nlohmann::json;

struct AssetState {
    // Empty means that Assets::Root() is used, looked up at each call and not copied here.
    std::optional<std::filesystem::path> Root;
    // By file, so that a change of root reads the new folder's trees. Null entries remember files
    // that failed, so each failure is logged once.
    std::map<std::string, std::shared_ptr<const BehaviorTreeAsset>, std::less<>> Cache;
};

AssetState& State()
{
    // Built at the first call, so code that runs during static initialisation can use it whatever
    // the order of the source files.
    static AssetState state;
    return state;
}

// Drops both the root override and the cached trees, so neither carries over past the hook. Assets
// that callers still hold stay alive through their shared pointers.
void ResetBehaviorTreeAssets()
{
    State().Root.reset();
    State().Cache.clear();
}
CHASE_STARTUP_HOOK(ResetBehaviorTreeAssets);

std::string FileLabel(std::string_view path)
{
    return fmt::format("\"{}\" ({})", path, BehaviorTreeAsset::FilePath(path).string());
}

// Each failure is logged here with its cause, and false tells Load to add that the tree was not
// loaded.
bool ReadDocument(std::string_view path, Json& out)
{
    std::string parseMessage;
    switch (Assets::ReadJsonFile(BehaviorTreeAsset::FilePath(path), out, parseMessage)) {
    case Assets::ReadError::None:
        return true;
    case Assets::ReadError::NotFound:
        Log::Error("Behaviour tree {}: the file cannot be read", FileLabel(path));
        return false;
    case Assets::ReadError::Unreadable:
        Log::Error("Behaviour tree {}: the file {}", FileLabel(path), parseMessage);
        return false;
    case Assets::ReadError::Malformed:
        Log::Error("Behaviour tree {}: malformed JSON: {}", FileLabel(path), parseMessage);
        return false;
    }
    return false;
}

// The "variables" object: name -> {"type": kind, "value": literal (optional)}.
void ReadVariables(const Json& declarations, std::vector<VariableDeclaration>& out, std::vector<std::string>& errors)
{
    if (!declarations.is_object()) {
        errors.emplace_back("variables: must be an object of name -> {\"type\": ..., \"value\": ...}");
        return;
    }
    for (const auto& entry : declarations.items()) {
        const std::string where = fmt::format("variables.{}", entry.key());
        const Json& declaration = entry.value();
        // A placeholder: ParseVariableType has to succeed, and so set the kind, before it is used.
        VariableType type = VariableType::Int;
        const auto typeName = declaration.is_object() ? declaration.find("type") : declaration.end();
        // The order of the tests matters: typeName is dereferenced only after it is known to point
        // at an entry, and get_ref needs that entry to be a string.
        if (!declaration.is_object() || typeName == declaration.end() || !typeName->is_string()
            || !ParseVariableType(typeName->get_ref<const std::string&>(), type)) {
            errors.push_back(fmt::format("{}: needs a \"type\": Int, Float, Bool, String, Vector3, SceneObject or "
                                         "SceneObjectList",
                                         where));
            // Goes on with the next declaration, so one load reports the mistakes in all of them.
            continue;
        }
        // Stands when the declaration has no \"value\"; otherwise ParseTreeValue replaces it.
        VariableValue value = EmptyVariableValue(type);
        bool valid = true;
        for (const auto& field : declaration.items()) {
            if (field.key() == "value") {
                std::string why;
                if (!ParseTreeValue(field.value(), type, value, why)) {
                    errors.push_back(fmt::format("{}: \"value\" {}", where, why));
                    valid = false;
                }
            } else if (field.key() != "type") {
                errors.push_back(fmt::format("{}: unknown key \"{}\"", where, field.key()));
                valid = false;
            }
        }
        // A faulty declaration is left out of the list. Its error is already recorded, and that
        // makes the whole tree fail in FromDocument.
        if (valid) {
            out.push_back({entry.key(), std::move(value)});
        }
    }
}

} // namespace

void BehaviorTreeAsset::SetAssetsRoot(std::filesystem::path root)
{
    // An empty path removes the override, so files are found under Assets::Root() again. The cache
    // is emptied in both cases, and the next Load reads from disk.
    if (root.empty()) {
        State().Root.reset();
    } else {
        State().Root = std::move(root);
    }
    State().Cache.clear();
}

std::filesystem::path BehaviorTreeAsset::AssetsRoot()
{
    return State().Root ? *State().Root : Assets::Root();
}

std::filesystem::path BehaviorTreeAsset::FilePath(std::string_view path)
{
    // The extension is appended to the text: \"Trees/Survivor\" becomes Trees/Survivor.json under
    // the root. A path that already ends in .json would get it twice.
    return AssetsRoot() / (std::string(path) + ".json");
}

// Also forgets the files that failed, so a corrected file is read at the next Load.
void BehaviorTreeAsset::ClearCache() { State().Cache.clear(); }

std::shared_ptr<const BehaviorTreeAsset> BehaviorTreeAsset::Load(std::string_view path)
{
    AssetState& state = State();
    std::string file = FilePath(path).string();
    // A hit may be null, for a file that failed before; it is returned without logging again.
    if (const auto cached = state.Cache.find(file); cached != state.Cache.end()) {
        return cached->second;
    }
    Json document;
    std::shared_ptr<const BehaviorTreeAsset> asset;
    if (ReadDocument(path, document)) {
        asset = FromDocument(document, std::string(path), FileLabel(path));
    } else {
        // Covers read failures only; FromDocument logs its own closing line when the contents are
        // wrong.
        Log::Error("Behaviour tree {} was not loaded; bots given it stand still", FileLabel(path));
    }
    // Stored even when null, which is how a failure is remembered. `file` is moved from here and
    // must not be used afterwards.
    state.Cache.emplace(std::move(file), asset);
    return asset;
}

// Bypasses the cache: each call checks the document again and gives a new asset, and messages
// carry the name without a file path.
std::shared_ptr<const BehaviorTreeAsset> BehaviorTreeAsset::Parse(const Json& document, std::string name)
{
    // Made before the name is moved into the call below.
    const std::string label = fmt::format("\"{}\"", name);
    return FromDocument(document, std::move(name), label);
}

std::shared_ptr<const BehaviorTreeAsset> BehaviorTreeAsset::FromDocument(const Json& document, std::string name,
                                                                        const std::string& label)
{
    std::shared_ptr<BehaviorTreeAsset> asset(new BehaviorTreeAsset());
    asset->m_Name = std::move(name);
    asset->m_Label = label;
    std::vector<std::string> errors;
    if (!document.is_object() || !document.contains("root")) {
        errors.emplace_back("the document must be an object with a \"root\" node");
    } else {
        for (const auto& entry : document.items()) {
            if (entry.key() == "variables") {
                ReadVariables(entry.value(), asset->m_Variables, errors);
            } else if (entry.key() != "root") {
                errors.push_back(fmt::format("unknown key \"{}\" (a tree has \"variables\" and \"root\")", entry.key()));
            }
        }
        // The lookup on a const document requires the key to exist; the contains test above
        // ensures it.
        asset->m_Root = document["root"];
        // Building a copy checks every node, task name, field and variable reference.
        if (errors.empty()) {
            // The built tree is discarded at once; the call is made for the errors it adds.
            TreeInstance::Build(asset->m_Root, asset->m_Variables, errors);
        }
    }
    if (!errors.empty()) {
        for (const std::string& error : errors) {
            Log::Error("Behaviour tree {}: {}", label, error);
        }
        Log::Error("Behaviour tree {} was not loaded ({} error{}); bots given it stand still", label, errors.size(),
                   errors.size() == 1 ? "" : "s");
        return nullptr;
    }
    return asset;
}

// Parses the stored JSON anew, so copies share no tasks or variable values. The result can be
// null, and BehaviorTree tests for that before using it.
std::unique_ptr<TreeInstance> BehaviorTreeAsset::Instantiate() const
{
    std::vector<std::string> errors;
    std::unique_ptr<TreeInstance> instance = TreeInstance::Build(m_Root, m_Variables, errors);
    for (const std::string& error : errors) {
        Log::Error("Behaviour tree {}: {}", m_Label, error);
    }
    return instance;
}

} // namespace engine
