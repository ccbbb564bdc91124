#pragma once

#include "src/core/ActionList.h"
#include "src/core/EventName.h"

#include "engine/core/Callback.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace chase {

// A smaller twin of EventHandler for the advert layer's start-up: global scope only and
// parameterless actions only. Raise order and changes during a raise behave exactly as on
// EventHandler (newest first; an action that unsubscribes itself while it runs is called once).
// It has no Clear and no start-up reset. Main thread only.
class MonetizationEventHandler {
public:
    MonetizationEventHandler() = delete;

    // Raised by the game manager once it has been created (network layer and skin preloading
    // started); heard by the advert layer's initializer.
    static constexpr std::string_view GameLoadedEvent = "GameLoadedEvent";

    using Action = engine::Callback<void()>;
    using Actions = ActionList<Action>;
    using Table = std::unordered_map<std::string, std::unique_ptr<Actions>, EventNameHash, std::equal_to<>>;

    // Appends the action; no duplicate test.
    static void Subscribe(std::string_view eventName, const Action& action);
    // Calls every action under the name, newest first; empty actions are passed over.
    static void Execute(std::string_view eventName);
    // Removes the oldest equal action, then drops the name if its list is empty.
    static void Unsubscribe(std::string_view eventName, const Action& action);

    static Actions* GetActionsByName(std::string_view eventName);
    static void CheckForEventRemoval(std::string_view eventName, Actions* actions);
    static const Table& EventTable();
};

} // namespace chase
