/*
 * Keeps a single table from event name to a list of parameterless actions and runs a name's list
 * synchronously when that name is raised. The first subscription creates the list; an
 * unsubscription that empties it takes it out of the table. The raise counter links these paths:
 * while it is above zero an emptied list is parked in Detached, because a walk in Execute may
 * still be using it.
 */
#include "src/core/MonetizationEventHandler.h"

#include <utility>
#include <vector>

namespace chase {

namespace {

struct TableState {
    MonetizationEventHandler::Table Names;
    // Lists taken out of the table during a raise; freed when the outermost raise ends.
    std::vector<std::unique_ptr<MonetizationEventHandler::Actions>> Detached;
    int RaiseDepth = 0;
};

TableState& State()
{
    static TableState state;
    return state;
}

// Marks a raise in progress (also when a handler leaves by an exception).
class RaiseScope {
public:
    RaiseScope() { ++State().RaiseDepth; }
    RaiseScope(const RaiseScope&) = delete;
    RaiseScope& operator=(const RaiseScope&) = delete;
    ~RaiseScope()
    {
        TableState& state = State();
        // When a handler raises again the depth goes 1, 2, 1, 0. Freeing at the inner end would
        // pull a list from under the outer walk.
        if (--state.RaiseDepth == 0) {
            state.Detached.clear();
        }
    }
};

} // namespace

void MonetizationEventHandler::Subscribe(std::string_view eventName, const Action& action)
{
    Table& names = State().Names;
    auto found = names.find(eventName);
    if (found == names.end()) {
        found = names.emplace(std::string(eventName), std::make_unique<Actions>()).first;
    }
    found->second->Append(action);
}

void MonetizationEventHandler::Execute(std::string_view eventName)
{
    Actions* actions = GetActionsByName(eventName);
    if (actions == nullptr || actions->IsEmpty()) {
        return;
    }
    const RaiseScope scope;
    actions->WalkDown([](const Action& entry) {
        const Action action = entry; // the list may move while the action runs
        if (action.IsBound()) {
            action();
        }
    });
}

void MonetizationEventHandler::Unsubscribe(std::string_view eventName, const Action& action)
{
    Actions* actions = GetActionsByName(eventName);
    if (actions == nullptr) {
        return;
    }
    actions->RemoveFirst([&](const Action& entry) { return entry == action; });
    CheckForEventRemoval(eventName, actions);
}

MonetizationEventHandler::Actions* MonetizationEventHandler::GetActionsByName(std::string_view eventName)
{
    Table& names = State().Names;
    const auto found = names.find(eventName);
    return found != names.end() ? found->second.get() : nullptr;
}

void MonetizationEventHandler::CheckForEventRemoval(std::string_view eventName, Actions* actions)
{
    if (actions == nullptr || !actions->IsEmpty()) {
        return;
    }
    TableState& state = State();
    const auto found = state.Names.find(eventName);
    // A name dropped during a raise and then subscribed again has a new list, which a pointer to
    // the old one must not remove.
    if (found == state.Names.end() || found->second.get() != actions) {
        return;
    }
    // The move comes before the erase and leaves a null pointer behind, so the erase frees no
    // list. Outside a raise the erase itself frees it.
    if (state.RaiseDepth > 0) {
        // A raise may still be walking this list.
        state.Detached.push_back(std::move(found->second));
    }
    state.Names.erase(found);
}

const MonetizationEventHandler::Table& MonetizationEventHandler::EventTable() { return State().Names; }

} // namespace chase
