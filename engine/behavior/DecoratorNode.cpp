/*
 * Passes an abort on to the child, and does nothing when none was set.
 */
#include "engine/behavior/DecoratorNode.h"

namespace engine {

void DecoratorNode::AbortChildren()
{
    if (m_Child != nullptr) {
        m_Child->Abort();
    }
}

} // namespace engine
