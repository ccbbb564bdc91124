#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace chase {

// FNV-1a over the name's bytes: computed once, at compile time, for the game's EventName
// constants, and by the bus's tables for names given as strings.
constexpr std::size_t HashEventName(std::string_view name) noexcept
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return static_cast<std::size_t>(hash);
}

// A name with its hash worked out beforehand, so that a raise finds its list without hashing.
struct HashedEventName {
    std::string_view Value;
    std::size_t Hash;
};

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
    explicit constexpr EventName(std::string_view value) : Value(value), Hash(HashEventName(value)) {}

    constexpr HashedEventName Hashed() const { return {Value, Hash}; }

    std::string_view Value;
    std::size_t Hash;
};

} // namespace chase

namespace chase {

// Hashes event names for tables keyed by std::string that are looked up with a string_view (no
// string is built) or with a HashedEventName (nothing is hashed either).
struct EventNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return HashEventName(name); }
    std::size_t operator()(const HashedEventName& name) const noexcept { return name.Hash; }
};

struct EventNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
    bool operator()(const HashedEventName& a, std::string_view b) const noexcept { return a.Value == b; }
    bool operator()(std::string_view a, const HashedEventName& b) const noexcept { return a == b.Value; }
};

} // namespace chase
