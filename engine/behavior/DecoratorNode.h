#pragma once

#include "engine/behavior/TreeNode.h"

#include <cassert>

namespace engine {

// A node with exactly one child (tree files: "child": {...}) whose result it changes or repeats.
// The tree owns the child.
class DecoratorNode : public TreeNode {
public:
    void SetChild(TreeNode& child) { m_Child = &child; }

protected:
    TreeNode& Child() const
    {
        assert(m_Child != nullptr);
        return *m_Child;
    }

private:
    void AbortChildren() override;

    TreeNode* m_Child = nullptr;
};

} // namespace engine
