#pragma once

#include "src/core/InvokableActionBase.h"

#include "engine/core/Callback.h"

#include <cassert>

namespace chase {

// An event-list entry holding one action of up to six typed arguments; InvokableAction<> holds a
// parameterless one. Actions are bound callbacks, equal when they call the same method on the same
// receiver (or when both are empty), so a freshly built action matches the one subscribed.
//
// Lists keep entries as their base, by value (see InvokableActionBase): the static functions
// below read an entry of this signature back through its base.
template <typename... Args>
class InvokableAction final : public InvokableActionBase {
    static_assert(sizeof...(Args) <= 6, "an event carries at most six arguments");

public:
    using ActionType = engine::Callback<void(Args...)>;

    explicit InvokableAction(const ActionType& action) : InvokableActionBase(Signature::Of<Args...>(), action.Erase())
    {
    }

    static bool HasSignature(const InvokableActionBase& entry) { return &entry.GetSignature() == &Signature::Of<Args...>(); }

    // The action of an entry of exactly this signature.
    static ActionType Action(const InvokableActionBase& entry)
    {
        assert(HasSignature(entry));
        return ActionType::FromErased(entry.ErasedAction());
    }

    static bool IsActionEqual(const InvokableActionBase& entry, const ActionType& action)
    {
        return HasSignature(entry) && entry.ErasedAction() == action.Erase();
    }

    // Calls the action of an entry of exactly this signature; an empty action does nothing. The
    // action is copied out before the call, so the handler may change the list the entry is in.
    static void Execute(const InvokableActionBase& entry, Args... args)
    {
        const ActionType action = Action(entry);
        if (action.IsBound()) [[likely]] {
            action(args...);
        }
    }
};

// Entries are kept as their base: a typed entry must carry nothing the base does not.
static_assert(sizeof(InvokableAction<int>) == sizeof(InvokableActionBase));

} // namespace chase
