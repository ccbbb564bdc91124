#pragma once

namespace engine {

// What a node of a behaviour tree reports for one tick.
enum class TaskStatus {
    // Done, and it worked: a sequence goes on to its next child.
    Success,
    // Done, and it did not: a selector goes on to its next child.
    Failure,
    // Not done yet: the node is ticked again in the next frame, without being started again.
    Running,
};

} // namespace engine
