#pragma once

#include "src/core/ActionList.h"
#include "src/core/EventName.h"
#include "src/core/InvokableAction.h"

#include "engine/core/Callback.h"
#include "engine/core/Object.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace chase {

// The static event bus: components announce and hear named events without references to one
// another. Main thread only; handlers run synchronously inside Execute.
//
// Two scopes:
// - global: an event is named by its name alone (match-level news);
// - per object: by a key object plus the name. The key is matched by identity (its instance id,
//   which is never reused, so entries left under a destroyed object are never reached through a
//   later one). A scene object and a component on it are different keys.
//
// Signatures: an event carries zero to six arguments. An entry takes exactly the argument types
// of its action, and is called only by a raise of exactly those types; a raise of any other
// signature passes it over silently (a listener for a base or interface type does not hear a
// raise whose payload type is a derived type). The EventName overloads fix the types from the
// name's declaration, so that listeners and senders of the catalogue cannot drift apart; the
// string overloads take the action's types and need the payload types stated at the raise:
// `EventHandler::Execute<bool>(key, name, true)`.
//
// Order: a raise calls the most recent subscription first and the oldest last. An action
// subscribed during a raise waits for the next raise; one unsubscribed during a raise is not
// called any more; every other entry is called exactly once.
//
// Ownership: the tables own their lists and the lists own their entries. The bus knows nothing of
// receiver lifetimes: whoever subscribes unsubscribes with an equal action (same receiver and
// method) before the receiver goes. A raise allocates nothing; subscribing may.
class EventHandler {
public:
    EventHandler() = delete;

    // The entries of one event name, in subscription order.
    using Actions = ActionList<InvokableActionBase>;
    // Event name (exact, case-sensitive) -> its entries.
    using NameTable = std::unordered_map<std::string, std::unique_ptr<Actions>, EventNameHash, EventNameEqual>;
    // Key object, by instance id -> its name table.
    using ObjectTable = std::unordered_map<std::int32_t, NameTable>;

    template <typename... Args>
    using Action = engine::Callback<void(Args...)>;

    // --- Global scope ---

    // Appends the action to the name's list; no duplicate test (an action subscribed twice is
    // called twice per raise).
    template <typename... Args>
    static void Subscribe(std::string_view eventName, const Action<Args...>& action)
    {
        SubscribeInternal(eventName, InvokableAction<Args...>(action));
    }
    template <typename... Args>
    static void Subscribe(const EventName<Args...>& eventName, const std::type_identity_t<Action<Args...>>& action)
    {
        Subscribe<Args...>(eventName.Value, action);
    }

    // Removes the oldest entry of the same signature whose action equals `action`.
    template <typename... Args>
    static void Unsubscribe(std::string_view eventName, const Action<Args...>& action)
    {
        Actions* actions = GetActionsByName(eventName);
        if (actions == nullptr) {
            return;
        }
        RemoveFirstEqual(*actions, action);
        CheckForEventRemoval(eventName, actions);
    }
    template <typename... Args>
    static void Unsubscribe(const EventName<Args...>& eventName, const std::type_identity_t<Action<Args...>>& action)
    {
        Unsubscribe<Args...>(eventName.Value, action);
    }

    // Calls every entry of exactly the signature Args..., newest first.
    template <typename... Args>
    static void Execute(std::string_view eventName, std::type_identity_t<Args>... args)
    {
        Raise<Args...>(GetActionsByName(eventName), args...);
    }
    template <typename... Args>
    static void Execute(const EventName<Args...>& eventName, std::type_identity_t<Args>... args)
    {
        Raise<Args...>(GetActionsByName(eventName.Hashed()), args...);
    }

    // --- Per-object scope (a null key is refused with a logged error) ---

    template <typename... Args>
    static void Subscribe(const engine::Object* key, std::string_view eventName, const Action<Args...>& action)
    {
        SubscribeInternal(key, eventName, InvokableAction<Args...>(action));
    }
    template <typename... Args>
    static void Subscribe(const engine::Object* key, const EventName<Args...>& eventName,
                          const std::type_identity_t<Action<Args...>>& action)
    {
        Subscribe<Args...>(key, eventName.Value, action);
    }

    template <typename... Args>
    static void Unsubscribe(const engine::Object* key, std::string_view eventName, const Action<Args...>& action)
    {
        Actions* actions = GetActionList(key, eventName);
        if (actions == nullptr) {
            return;
        }
        RemoveFirstEqual(*actions, action);
        CheckForEventRemoval(key, eventName, actions);
    }
    template <typename... Args>
    static void Unsubscribe(const engine::Object* key, const EventName<Args...>& eventName,
                            const std::type_identity_t<Action<Args...>>& action)
    {
        Unsubscribe<Args...>(key, eventName.Value, action);
    }

    template <typename... Args>
    static void Execute(const engine::Object* key, std::string_view eventName, std::type_identity_t<Args>... args)
    {
        Raise<Args...>(GetActionList(key, eventName), args...);
    }
    template <typename... Args>
    static void Execute(const engine::Object* key, const EventName<Args...>& eventName,
                        std::type_identity_t<Args>... args)
    {
        Raise<Args...>(GetActionList(key, eventName.Hashed()), args...);
    }

    // --- Tables ---

    // Empties both tables (they stay in place). Safe during a raise: the lists being walked
    // live on to the end of it.
    static void Clear();
    // The same, run once per application start by the engine's start-up hook so that no
    // subscription survives from an earlier run in the same process.
    static void DomainReset();

    // Appends an entry, creating the list (and, per object, the name table) when missing. Logs
    // an error, and still appends, when the list already holds entries of another signature:
    // the game keeps one signature per name and scope.
    static void SubscribeInternal(std::string_view eventName, const InvokableActionBase& entry);
    static void SubscribeInternal(const engine::Object* key, std::string_view eventName,
                                  const InvokableActionBase& entry);
    // The list under the name, or null. The hashed form answers from the lookup cache when it can.
    static Actions* GetActionsByName(std::string_view eventName);
    static Actions* GetActionsByName(const HashedEventName& eventName)
    {
        const CachedList& cached = s_LookupCache[eventName.Hash % LookupCacheSize];
        if (cached.List != nullptr && cached.Hash == eventName.Hash && cached.Name == eventName.Value) {
            return cached.List;
        }
        return LookUpAndCache(eventName);
    }
    // The key's list under the name, or null (with a logged error for a null key).
    static Actions* GetActionList(const engine::Object* key, std::string_view eventName);
    static Actions* GetActionList(const engine::Object* key, const HashedEventName& eventName);
    // Removes the name when `actions` is its list and empty; per object, then the key too when
    // it has no name left. Nothing is ever kept as an empty list or an empty name table.
    static void CheckForEventRemoval(std::string_view eventName, Actions* actions);
    static void CheckForEventRemoval(const engine::Object* key, std::string_view eventName, Actions* actions);

    static const NameTable& GlobalEventTable();
    static const ObjectTable& EventTable();
    // Entries of both scopes: what a soak compares before and after a game to find listeners
    // that were never unsubscribed.
    static std::size_t SubscriptionCount();

private:
    // A raise costs about as much as calling its listeners directly only if finding the list is
    // nearly free, so raises through a declared name look it up in a small direct-mapped cache in
    // front of the global table (hashing the table's way means a division and a string compare).
    // Whenever the table gains or loses a list the whole cache is emptied, so a filled line is
    // never stale. A line's name is the table's own key, which lives as long as the line.
    struct CachedList {
        std::size_t Hash;
        std::string_view Name;
        Actions* List; // null: an empty line
    };
    static constexpr std::size_t LookupCacheSize = 64; // a power of two: the index is a mask
    static inline constinit std::array<CachedList, LookupCacheSize> s_LookupCache{};

    static Actions* LookUpAndCache(const HashedEventName& eventName);
    static void InvalidateLookupCache() { s_LookupCache.fill(CachedList{}); }

    // Raises under way (they nest when a handler raises). Constant-initialised, so that marking a
    // raise is an increment rather than a call.
    static inline constinit int s_RaiseDepth = 0;
    // Lists taken out of the tables during a raise are waiting to be freed.
    static inline constinit bool s_HasDetached = false;
    // Keeps a list removed from a table alive to the end of the outermost raise, if one is under
    // way (otherwise the list is freed here).
    static void Detach(std::unique_ptr<Actions> actions);
    static void FreeDetached();

    // Marks a raise in progress: lists removed from the tables meanwhile are kept alive until the
    // outermost raise ends, since a walk may still be on one of them.
    class RaiseScope {
    public:
        RaiseScope() { ++s_RaiseDepth; }
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;
        ~RaiseScope()
        {
            if (--s_RaiseDepth == 0 && s_HasDetached) {
                FreeDetached();
            }
        }
    };

    template <typename... Args>
    static void Raise(Actions* actions, Args... args)
    {
        if (actions == nullptr || actions->IsEmpty()) {
            return;
        }
        const InvokableActionBase::Signature& signature = InvokableActionBase::Signature::Of<Args...>();
        const RaiseScope scope;
        actions->WalkDown([&](const InvokableActionBase& entry) {
            if (&entry.GetSignature() == &signature) [[likely]] {
                InvokableAction<Args...>::Execute(entry, args...);
            }
        });
    }

    template <typename... Args>
    static void RemoveFirstEqual(Actions& actions, const Action<Args...>& action)
    {
        // Entries of another signature under the same name are passed over.
        actions.RemoveFirst([&](const InvokableActionBase& entry) {
            return InvokableAction<Args...>::IsActionEqual(entry, action);
        });
    }
};

} // namespace chase
