#pragma once

#include "engine/behavior/TreeInstance.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A behaviour tree as a file: the description that BehaviorTree components instantiate. Trees are
// assets like any other, read by the asset layer's reader from its root (Assets::Root), by path
// without the extension: "Trees/Survivor" is <root>/Trees/Survivor.json. A document is
//
//     {
//       "variables": {"Target": {"type": "SceneObject"}, "Speed": {"type": "Float", "value": 3.5}},
//       "root": {"type": "Repeat", "m_RepeatForever": true, "child": {...}}
//     }
//
// (the node format is in docs/behavior-trees.md). Loading checks the whole tree: the JSON, every
// node type and task name, every field value and variable reference. A tree that fails is logged
// as errors naming the file and each offending node's path, and loads as null: a component given
// null runs nothing. Loads are cached by path, failures too (logged once); the cache is emptied
// by a start-up hook and whenever the root changes.
//
// Main thread only. Not for per-frame use: a cache miss reads a file.
class BehaviorTreeAsset {
public:
    // The tree at the asset path; null (errors logged, once per path) when it cannot be loaded.
    static std::shared_ptr<const BehaviorTreeAsset> Load(std::string_view path);
    // A tree from a document already in memory; `name` stands for the file in messages. Not cached.
    static std::shared_ptr<const BehaviorTreeAsset> Parse(const nlohmann::json& document, std::string name);

    // The folder tree paths are relative to: the asset layer's root (Assets::Root) unless set
    // here, for tests that pair fixture scenes with the game's own trees. An empty path, and a
    // start-up reset, go back to the asset layer's root.
    static void SetAssetsRoot(std::filesystem::path root);
    static std::filesystem::path AssetsRoot();
    static std::filesystem::path FilePath(std::string_view path);
    static void ClearCache();

    // The asset path (or the name given to Parse).
    const std::string& Name() const { return m_Name; }
    const std::vector<VariableDeclaration>& Variables() const { return m_Variables; }

    // A fresh copy of the tree for one component; null only if the task registry changed since
    // the file was checked (errors logged).
    std::unique_ptr<TreeInstance> Instantiate() const;

private:
    BehaviorTreeAsset() = default;

    static std::shared_ptr<const BehaviorTreeAsset> FromDocument(const nlohmann::json& document, std::string name,
                                                                 const std::string& label);

    std::string m_Name;
    // How messages name the tree: the path and, for files, the file.
    std::string m_Label;
    nlohmann::json m_Root;
    std::vector<VariableDeclaration> m_Variables;
};

} // namespace engine
