#pragma once

namespace engine {
class Transform;
}

namespace chase {

class TransformExtensions {
public:
    TransformExtensions() = delete;

    // Destroys the scene object of every child of `parent` now, first child first, rather than
    // at the end of the frame (a list of UI rows is rebuilt in the same frame). Children that are
    // already being destroyed together with `parent` are left to that destruction.
    static void DestroyChildrenImmediate(engine::Transform& parent);
};

} // namespace chase
