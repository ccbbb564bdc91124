#pragma once

#include "engine/behavior/TaskStatus.h"
#include "engine/behavior/VariableValue.h"
#include "engine/core/Component.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace engine {

class BehaviorTreeAsset;
class TreeInstance;

// Runs an external tree asset on its scene object: the component a bot's behaviour lives in.
//
// - SetExternalTree loads a copy of the asset (new tasks with their defaults, their fields bound)
//   and runs it from the root. The running tree is stopped first (OnEnd of its running tasks,
//   OnTreeEnd of all of them). Variables that the old and the new tree both declare with the same
//   kind keep their values; the others start with the new file's values. Null, or a path that
//   fails to load, leaves the component running nothing: the bot stands still.
// - Tasks hear OnAwake once per loaded copy, as soon as the component is enabled and active with
//   it (at once if it already is).
// - While enabled and active, the tree is ticked once per frame in the per-frame update: the
//   first tick starts the root, later ticks continue the running tasks.
// - When the root completes (Success or Failure), the tree restarts from the root in the next
//   tick, unless RestartWhenComplete is off: then it stays complete (OnTreeEnd runs) until it is
//   enabled again or given a tree.
// - Disabling (the component or its object) stops the running tasks (OnEnd, then OnTreeEnd);
//   enabling again restarts from the root. Tasks and variables survive: only a new tree replaces
//   them.
// - Disabling or switching from inside a tick (a task's hook) takes effect when the tick is over.
//
// Variables are read and written by name with the kind they were declared with; a name the tree
// does not declare, or a kind that does not match, is logged as an error and ignored (reads give
// the empty value).
class BehaviorTree final : public Component {
public:
    BehaviorTree();
    ~BehaviorTree() override;

    std::string_view TypeName() const override { return "BehaviorTree"; }

    // The tree at an asset path ("Trees/Survivor"), loaded and checked now, for a component that
    // switches between trees later; null (errors logged) when it cannot be loaded. The same as
    // BehaviorTreeAsset::Load, for callers that need no more of the tree file than its name.
    static std::shared_ptr<const BehaviorTreeAsset> LoadTree(std::string_view path);

    void SetExternalTree(std::shared_ptr<const BehaviorTreeAsset> tree);
    // Loads the asset at path ("Trees/Survivor", see BehaviorTreeAsset::Load) and runs it; false
    // when it fails to load (the component then runs nothing).
    bool SetExternalTree(std::string_view path);
    const std::shared_ptr<const BehaviorTreeAsset>& ExternalTree() const { return m_Asset; }
    // Loads a copy of the asset now without running it, so that a later SetExternalTree of the
    // same asset takes that copy instead of building one (a bot held back at spawn builds then
    // the tree it runs when it wakes). One copy is kept; null drops it.
    void PrepareTree(std::shared_ptr<const BehaviorTreeAsset> tree);
    // True when a tree is loaded (it may be disabled or complete).
    bool HasTree() const { return m_Instance != nullptr; }

    // Default true.
    bool RestartWhenComplete() const { return m_RestartWhenComplete; }
    void SetRestartWhenComplete(bool restart) { m_RestartWhenComplete = restart; }

    // What the root reported at the latest tick; empty when it has not been ticked since the tree
    // was loaded or the component enabled.
    std::optional<TaskStatus> LastStatus() const { return m_LastStatus; }
    // The root completed and the tree does not restart.
    bool IsComplete() const { return m_Complete; }

    bool HasVariable(std::string_view name) const;

    template <typename T>
    T GetVariable(std::string_view name) const
    {
        const VariableValue* value = FindVariable(name, VariableTypeOfV<T>, "read");
        return value != nullptr ? std::get<T>(*value) : T{};
    }

    // False (error logged) when the tree has no such variable or it holds another kind.
    template <typename T>
    bool SetVariable(std::string_view name, T value)
    {
        VariableValue* slot = FindVariable(name, VariableTypeOfV<T>, "written");
        if (slot == nullptr) {
            return false;
        }
        std::get<T>(*slot) = std::move(value);
        return true;
    }

protected:
    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Install(std::shared_ptr<const BehaviorTreeAsset> tree);
    void AwakeTree();
    // Aborts the running nodes and, when a run had begun, tells every task the tree ended.
    void Halt();
    // Marks the tree so that the walk in progress stops; the rest is done by ApplyRequests.
    void Interrupt();
    // Carries out what was asked while the tree was busy (disable, switch, destroy).
    void ApplyRequests();
    VariableValue* FindVariable(std::string_view name, VariableType type, std::string_view action) const;

    std::shared_ptr<const BehaviorTreeAsset> m_Asset;
    std::unique_ptr<TreeInstance> m_Instance;
    std::shared_ptr<const BehaviorTreeAsset> m_PreparedAsset;
    std::unique_ptr<TreeInstance> m_Prepared;
    std::optional<TaskStatus> m_LastStatus;
    bool m_RestartWhenComplete = true;
    // The root was started since the last halt or completion: the tasks are owed OnTreeEnd.
    bool m_RunBegun = false;
    bool m_Complete = false;
    // A tick, halt or awake is walking the tree; changes to the tree wait until it is over.
    bool m_Busy = false;
    bool m_HaltRequested = false;
    bool m_SwitchRequested = false;
    bool m_ReleaseRequested = false;
    std::shared_ptr<const BehaviorTreeAsset> m_RequestedAsset;
};

} // namespace engine
