#pragma once

#include "src/core/InvokableActionBase.h"

#include "engine/core/Callback.h"

namespace chase {

// An event-list entry holding one action of up to six typed arguments; InvokableAction<> holds a
// parameterless one. Actions are bound callbacks, equal when they call the same method on the same
// receiver (or when both are empty), so a freshly built action matches the one subscribed.
template <typename... Args>
class InvokableAction final : public InvokableActionBase {
    static_assert(sizeof...(Args) <= 6, "an event carries at most six arguments");

public:
    using ActionType = engine::Callback<void(Args...)>;

    explicit InvokableAction(const ActionType& action) : InvokableActionBase(Signature::Of<Args...>()), Action(action)
    {
    }

    bool IsActionEqual(const ActionType& action) const { return Action == action; }

    // Calls the action; an entry with an empty action does nothing.
    void Execute(Args... args) const
    {
        if (Action.IsBound()) {
            Action(args...);
        }
    }

    ActionType Action;
};

} // namespace chase
