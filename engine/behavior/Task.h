#pragma once

#include "engine/behavior/TaskStatus.h"
#include "engine/behavior/TreeNode.h"

namespace engine {

class BehaviorTree;
class SceneObject;

// A leaf of a behaviour tree: the base of conditions and actions, the game's own tasks. Tasks
// are made by registered name (TaskRegistry) when a tree is loaded into a BehaviorTree, get
// their fields from the tree file (BindFields), and hear these hooks:
//
//     OnAwake                      once, when the tree is loaded into a live component (owner known)
//     OnStart -> OnUpdate* -> OnEnd  each time the task runs; OnUpdate once per tick until it
//                                  reports Success or Failure; OnEnd also when the run is aborted
//     OnTreeEnd                    once when the whole tree stops running: it completed without
//                                  restarting, or the component was disabled, switched to another
//                                  tree or destroyed
//
// A constructor sets defaults only: tasks are also made to check a tree file, without an owner
// and without hooks.
class Task : public TreeNode {
public:
    // The scene object running the tree; null until OnAwake.
    SceneObject* Owner() const { return Context().Owner; }
    // The component running the tree; null until OnAwake.
    BehaviorTree* Tree() const { return Context().Tree; }

    // Called by the tree, not by tasks.
    void Awake() { OnAwake(); }
    void TreeEnded() { OnTreeEnd(); }

protected:
    virtual void OnAwake() {}
    virtual void OnStart() {}
    // One tick of a running task.
    virtual TaskStatus OnUpdate() = 0;
    virtual void OnEnd() {}
    virtual void OnTreeEnd() {}

private:
    void Begin() final { OnStart(); }
    TaskStatus Update() final { return OnUpdate(); }
    void End() final { OnEnd(); }
};

} // namespace engine
