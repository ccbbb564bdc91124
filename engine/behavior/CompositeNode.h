#pragma once

#include "engine/behavior/TreeNode.h"

#include <vector>

namespace engine {

// A node with an ordered list of children (tree files: "children": [...]). The tree owns the
// children; the composite only points at them.
class CompositeNode : public TreeNode {
public:
    void AddChild(TreeNode& child)
    {
        m_Children.push_back(&child);
        OnChildAdded();
    }
    int ChildCount() const { return static_cast<int>(m_Children.size()); }

protected:
    TreeNode& Child(int index) const { return *m_Children[static_cast<std::size_t>(index)]; }

private:
    // Lets a composite size its per-child state while the tree is built.
    virtual void OnChildAdded() {}
    void AbortChildren() override;

    std::vector<TreeNode*> m_Children;
};

} // namespace engine
