#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace chase {

// An event name together with the exact argument types its listeners take and its senders
// raise. The event bus's overloads that take an EventName fix the action and payload types from
// it, so a listener or a raise of another signature does not compile:
//
//     static constexpr EventName<bool> OnMatchPaused{"OnMatchPaused"};
//     EventHandler::Subscribe(Events::OnMatchPaused, engine::Callback<void(bool)>::Bind<&GameMatch::OnPaused>(this));
//     EventHandler::Execute(Events::OnMatchPaused, true);
//
// Value is the name as the bus matches it (exact, case-sensitive); for the game's constants it
// equals the constant's own name. A raise that deliberately uses another signature goes through
// the bus's string overloads with Value.
template <typename... Args>
class EventName {
public:
    explicit constexpr EventName(std::string_view value) : Value(value) {}

    std::string_view Value;
};

} // namespace chase

namespace chase {

// Hashes event names for tables keyed by std::string that are looked up with a string_view, so
// that a lookup never builds a string.
struct EventNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

} // namespace chase
