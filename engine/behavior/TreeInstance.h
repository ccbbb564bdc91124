#pragma once

#include "engine/behavior/TreeNode.h"
#include "engine/behavior/VariableTable.h"
#include "engine/behavior/VariableValue.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class BehaviorTree;
class SceneObject;
class Task;

// A variable a tree file declares, with the value it starts with.
struct VariableDeclaration {
    std::string Name;
    VariableValue Default;
};

// One loaded copy of a tree: its nodes (built from the file's node objects, tasks made by
// registered name and their fields bound), its shared variables and the context its nodes share.
// Each BehaviorTree component runs its own instance; the asset is only the description.
class TreeInstance {
public:
    // Builds the tree under `root` (the file's "root" object) with the declared variables. On
    // failure returns null and appends one message per problem to `errors`, each starting with the
    // node's path ("root.children[1] (FindTarget): ...").
    static std::unique_ptr<TreeInstance> Build(const nlohmann::json& root,
                                               const std::vector<VariableDeclaration>& variables,
                                               std::vector<std::string>& errors);

    // Node types the runtime itself provides: Sequence, Selector, Parallel, Repeat, Invert,
    // UntilFailure, Wait.
    static bool IsBuiltInNode(std::string_view name);

    TreeInstance(const TreeInstance&) = delete;
    TreeInstance& operator=(const TreeInstance&) = delete;
    ~TreeInstance();

    TreeNode& Root() const { return *m_Root; }
    VariableTable& Variables() { return m_Variables; }
    const VariableTable& Variables() const { return m_Variables; }
    TreeContext& Context() { return m_Context; }

    // Gives the tasks their owner and runs every task's OnAwake, in tree order (depth first).
    void Awake(SceneObject& owner, BehaviorTree& tree);
    bool IsAwake() const { return m_Context.Owner != nullptr; }
    // OnTreeEnd of every task, in tree order.
    void NotifyTreeEnd();

private:
    TreeInstance() = default;
    friend class TreeBuilder;

    TreeContext m_Context;
    VariableTable m_Variables;
    std::vector<std::unique_ptr<TreeNode>> m_Nodes;
    std::vector<Task*> m_Tasks;
    TreeNode* m_Root = nullptr;
};

} // namespace engine
