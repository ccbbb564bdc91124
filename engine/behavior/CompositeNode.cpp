/*
 * Passes an abort on to each child in list order, without first asking which are running.
 */
#include "engine/behavior/CompositeNode.h"

namespace engine {

void CompositeNode::AbortChildren()
{
    for (TreeNode* child : m_Children) {
        child->Abort();
    }
}

} // namespace engine
