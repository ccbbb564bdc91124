/*
 * Drives one copy of a behaviour tree through the component's life: install, awake, tick, halt and
 * release. Hooks of the tree's tasks can call back into this component, so m_Busy is raised around
 * every walk of the tree. A disable, switch or destroy that arrives meanwhile only sets a request
 * flag and marks the tree interrupted. ApplyRequests carries it out once a tick or awake walk has
 * returned, so the tree is not freed beneath its own tasks.
 */
#include "engine/behavior/BehaviorTree.h"

#include "engine/behavior/BehaviorTreeAsset.h"
#include "engine/behavior/TreeInstance.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

BehaviorTree::BehaviorTree() = default;

BehaviorTree::~BehaviorTree() = default;

void BehaviorTree::SetExternalTree(std::shared_ptr<const BehaviorTreeAsset> tree)
{
    if (m_Busy) {
        // The flag is separate from the asset because null is a valid request, meaning run
        // nothing. A second request in the same walk replaces the first.
        m_SwitchRequested = true;
        m_RequestedAsset = std::move(tree);
        Interrupt();
        return;
    }
    Install(std::move(tree));
}

std::shared_ptr<const BehaviorTreeAsset> BehaviorTree::LoadTree(std::string_view path)
{
    return BehaviorTreeAsset::Load(path);
}

bool BehaviorTree::SetExternalTree(std::string_view path)
{
    std::shared_ptr<const BehaviorTreeAsset> tree = BehaviorTreeAsset::Load(path);
    const bool loaded = tree != nullptr;
    // Also done after a failed load: passing null is what stops and removes the tree that was
    // running.
    SetExternalTree(std::move(tree));
    return loaded;
}

void BehaviorTree::PrepareTree(std::shared_ptr<const BehaviorTreeAsset> tree)
{
    // Nothing to do when a copy of this asset is already waiting, or when null is asked for and
    // nothing is held.
    if (tree == m_PreparedAsset && (tree == nullptr || m_Prepared != nullptr)) {
        return;
    }
    m_Prepared = tree != nullptr ? tree->Instantiate() : nullptr;
    // The copy and its asset are either both set or both null. After a failed build both are null,
    // so a later call for the same asset tries again.
    m_PreparedAsset = m_Prepared != nullptr ? std::move(tree) : nullptr;
}

void BehaviorTree::Install(std::shared_ptr<const BehaviorTreeAsset> tree)
{
    // Halting comes first so that the old tasks finish while their tree still exists, and what
    // their end hooks write to the variables is included in the copy below.
    Halt();
    std::unique_ptr<TreeInstance> next;
    // The prepared copy is used up here; switching to the same asset again builds a new one unless
    // another was prepared.
    if (tree != nullptr && tree == m_PreparedAsset) {
        next = std::move(m_Prepared);
        m_PreparedAsset.reset();
    } else if (tree != nullptr) {
        next = tree->Instantiate();
    }
    if (next != nullptr && m_Instance != nullptr) {
        const VariableTable& previous = m_Instance->Variables();
        VariableTable& variables = next->Variables();
        for (int i = 0; i < variables.Count(); ++i) {
            const int kept = previous.Find(variables.At(i).Name);
            // Both name and kind must match. If the old tree holds \"Target\" as a String and the
            // new one declares it as an Int, the new file's value stays.
            if (kept >= 0 && TypeOf(previous.At(kept).Value) == TypeOf(variables.At(i).Value)) {
                variables.At(i).Value = previous.At(kept).Value;
            }
        }
    }
    m_Instance = std::move(next);
    // m_Asset is set exactly when m_Instance is; FindVariable depends on this when it names the
    // tree in its messages.
    m_Asset = m_Instance != nullptr ? std::move(tree) : nullptr;
    m_LastStatus.reset();
    m_Complete = false;
    if (m_Instance != nullptr && IsActiveAndEnabled()) {
        AwakeTree();
    }
}

void BehaviorTree::AwakeTree()
{
    m_Busy = true;
    m_Instance->Awake(GetSceneObject(), *this);
    m_Busy = false;
    // May install another tree, which can come back into this method, so m_Instance may be a
    // different tree, or null, afterwards.
    ApplyRequests();
}

void BehaviorTree::OnEnable()
{
    m_Complete = false;
    // A copy that was already awake skips this, which keeps OnAwake to once per copy across
    // disabling and enabling.
    if (m_Instance != nullptr && !m_Instance->IsAwake()) {
        AwakeTree();
    }
}

void BehaviorTree::OnUpdate()
{
    if (m_Instance == nullptr || m_Complete) {
        return;
    }
    m_Busy = true;
    // Set before the root runs, so a run that is interrupted in its first tick still gets its
    // OnTreeEnd from Halt.
    m_RunBegun = true;
    const TaskStatus status = m_Instance->Root().Execute();
    m_Busy = false;
    // The status of an interrupted tick is dropped; Halt, reached through ApplyRequests, clears
    // m_LastStatus.
    if (m_Instance->Context().Interrupted) {
        ApplyRequests();
        return;
    }
    m_LastStatus = status;
    if (status != TaskStatus::Running && !m_RestartWhenComplete) {
        m_Complete = true;
        // Lowered before the hooks run, so a disable asked for inside OnTreeEnd does not make Halt
        // send it a second time.
        m_RunBegun = false;
        m_Busy = true;
        m_Instance->NotifyTreeEnd();
        m_Busy = false;
        ApplyRequests();
    }
}

void BehaviorTree::OnDisable()
{
    if (m_Busy) {
        m_HaltRequested = true;
        Interrupt();
        return;
    }
    Halt();
}

void BehaviorTree::OnDestroy()
{
    if (m_Busy) {
        // The tasks being walked belong to m_Instance and are still on the call stack, so freeing
        // it has to wait.
        m_ReleaseRequested = true;
        Interrupt();
        return;
    }
    m_Instance.reset();
    m_Asset.reset();
    m_Prepared.reset();
    m_PreparedAsset.reset();
}

void BehaviorTree::Halt()
{
    if (m_Instance == nullptr) {
        return;
    }
    m_Busy = true;
    m_Instance->Root().Abort();
    if (m_RunBegun) {
        m_RunBegun = false;
        m_Instance->NotifyTreeEnd();
    }
    m_Busy = false;
    // If the mark stayed up, the next tick would be treated as interrupted and its result thrown
    // away.
    m_Instance->Context().Interrupted = false;
    m_LastStatus.reset();
}

void BehaviorTree::Interrupt()
{
    if (m_Instance != nullptr) {
        m_Instance->Context().Interrupted = true;
    }
}

void BehaviorTree::ApplyRequests()
{
    // Interrupted without a halt request means a switch or a release is waiting; both need the
    // running tasks stopped first.
    if (m_HaltRequested || (m_Instance != nullptr && m_Instance->Context().Interrupted)) {
        m_HaltRequested = false;
        Halt();
    }
    // Release wins over a switch: a tree asked for in the same walk is dropped, not installed.
    if (m_ReleaseRequested) {
        m_ReleaseRequested = false;
        m_SwitchRequested = false;
        m_RequestedAsset.reset();
        m_Instance.reset();
        m_Asset.reset();
        return;
    }
    if (m_SwitchRequested) {
        // Lowered before Install, which may wake the new tree and enter this method again; the
        // same request would otherwise run twice.
        m_SwitchRequested = false;
        Install(std::move(m_RequestedAsset));
    }
}

bool BehaviorTree::HasVariable(std::string_view name) const
{
    return m_Instance != nullptr && m_Instance->Variables().Find(name) >= 0;
}

// Gives the live slot inside the tree, valid until the tree is replaced or released. The kind is
// checked here so that std::get in the callers cannot throw. `action` (\"read\" or \"written\")
// only completes the error messages.
VariableValue* BehaviorTree::FindVariable(std::string_view name, VariableType type, std::string_view action) const
{
    if (m_Instance == nullptr) {
        Log::Error("BehaviorTree on \"{}\": variable \"{}\" cannot be {}: no tree is loaded", GetSceneObject().Name(),
                   name, action);
        return nullptr;
    }
    VariableTable& variables = m_Instance->Variables();
    const int index = variables.Find(name);
    if (index < 0) {
        Log::Error("BehaviorTree on \"{}\": variable \"{}\" cannot be {}: tree \"{}\" declares no such variable",
                   GetSceneObject().Name(), name, action, m_Asset->Name());
        return nullptr;
    }
    VariableValue& value = variables.At(index).Value;
    if (TypeOf(value) != type) {
        Log::Error("BehaviorTree on \"{}\": variable \"{}\" of tree \"{}\" holds {}; it cannot be {} as {}",
                   GetSceneObject().Name(), name, m_Asset->Name(), VariableTypeName(TypeOf(value)), action,
                   VariableTypeName(type));
        return nullptr;
    }
    return &value;
}

} // namespace engine
