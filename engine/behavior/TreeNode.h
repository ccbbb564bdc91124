#pragma once

#include "engine/behavior/TaskStatus.h"

namespace engine {

class BehaviorTree;
class FieldBinder;
class SceneObject;

// What every node of one running tree shares.
struct TreeContext {
    // The scene object whose BehaviorTree runs the tree; null while the tree is only being checked.
    SceneObject* Owner = nullptr;
    BehaviorTree* Tree = nullptr;
    // Set when the tree is disabled or switched while it is being ticked: the nodes still on the
    // walk return Running at once, and the component stops them when the tick is over.
    bool Interrupted = false;
};

// A node of a behaviour tree: a composite, a decorator or a task. A node is idle or running. A
// tick of an idle node starts it (Begin) and updates it; a tick of a running node only updates
// it; an update that reports Success or Failure ends it (End) and leaves it idle, so the next
// tick starts it afresh. Aborting a running node aborts its running children first, then ends
// it.
class TreeNode {
public:
    TreeNode() = default;
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;
    virtual ~TreeNode() = default;

    // One tick: starts the node if it is idle, updates it, ends it when it is done.
    TaskStatus Execute();
    // Stops the node if it is running: running children first, then the node's own end.
    void Abort();
    bool IsRunning() const { return m_Running; }

    // Conditional aborts (Sequence "m_AbortType": "Self"): a condition that already completed is
    // updated once more, without being started or ended again, while a later sibling runs.
    virtual bool CanReevaluate() const { return false; }
    TaskStatus Reevaluate() { return Update(); }

    // Declares the node's fields to the tree file (see FieldBinder). Derived nodes call their
    // base's BindFields first.
    virtual void BindFields(FieldBinder& /*fields*/) {}

    void SetContext(TreeContext& context) { m_Context = &context; }

protected:
    // True when the tick in progress must stop walking (see TreeContext::Interrupted).
    bool Interrupted() const { return m_Context->Interrupted; }
    TreeContext& Context() const { return *m_Context; }

private:
    virtual void Begin() {}
    virtual TaskStatus Update() = 0;
    virtual void End() {}
    virtual void AbortChildren() {}

    TreeContext* m_Context = nullptr;
    bool m_Running = false;
};

} // namespace engine
