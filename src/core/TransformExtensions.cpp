#include "src/core/TransformExtensions.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace chase {

void TransformExtensions::DestroyChildrenImmediate(engine::Transform& parent)
{
    while (parent.ChildCount() > 0) {
        const int before = parent.ChildCount();
        engine::SceneObject::DestroyImmediate(&parent.GetChild(0)->GetSceneObject());
        // A child already under destruction (its parent's own, running now) stays attached
        // until that finishes; asking again would never end.
        if (parent.ChildCount() >= before) {
            return;
        }
    }
}

} // namespace chase
