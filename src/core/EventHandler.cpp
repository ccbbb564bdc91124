/*
 * Keeps the listener lists of the event bus, by event name for the global scope and by object
 * instance id and name for single objects. Subscribing finds or makes a list and appends to it;
 * CheckForEventRemoval takes a list out of its table once it is empty, and Clear takes out all of
 * them. A raise may still be walking such a list, so Detach parks it in BusState while
 * s_RaiseDepth is above zero. The lookup cache holds raw pointers to global lists and is therefore
 * invalidated whenever one leaves the table.
 */
#include "src/core/EventHandler.h"

#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"

#include <utility>
#include <vector>

namespace chase {

namespace {

// The tables own their lists through unique_ptr, so a list keeps its address when a table grows or
// when it moves to Detached; raw pointers to it rely on that.
struct BusState {
    EventHandler::NameTable Global;
    EventHandler::ObjectTable Objects;
    // Lists taken out of the tables during a raise; freed when the outermost raise ends.
    std::vector<std::unique_ptr<EventHandler::Actions>> Detached;

    BusState() { Detached.reserve(16); }
};

// Created on first use and kept for the whole process.
BusState& State()
{
    static BusState state;
    return state;
}

// The first live entry of another signature than `signature`, or null.
const InvokableActionBase* OtherSignature(const EventHandler::Actions& actions,
                                          const InvokableActionBase::Signature& signature)
{
    // ForEach cannot stop early, so the null test keeps the first match. Signatures are compared
    // by address, which takes each argument list to have a single Signature object.
    const InvokableActionBase* other = nullptr;
    actions.ForEach([&](const InvokableActionBase& entry) {
        if (other == nullptr && &entry.GetSignature() != &signature) {
            other = &entry;
        }
    });
    return other;
}

// `key` is null for the global scope.
void Append(EventHandler::NameTable& names, const engine::Object* key, std::string_view eventName,
            const InvokableActionBase& entry)
{
    auto found = names.find(eventName);
    if (found == names.end()) {
        found = names.emplace(std::string(eventName), std::make_unique<EventHandler::Actions>()).first;
    } else if (const InvokableActionBase* other = OtherSignature(*found->second, entry.GetSignature())) {
        // A mismatch is only reported: a listener taking float joins a list of int listeners all
        // the same, and raises with int pass it by.
        const std::string scope = key != nullptr ? fmt::format(" on object {}", key->InstanceId()) : std::string();
        engine::Log::Error("[CoreKit.EventHandler] '{}'{} already has listeners taking {}, but this one takes {}: "
                           "each hears only raises of exactly its own argument types.",
                           eventName, scope, other->GetSignature().Name, entry.GetSignature().Name);
    }
    found->second->Append(entry);
}

bool IsMissing(const engine::Object* key, std::string_view eventName)
{
    if (key != nullptr) {
        return false;
    }
    engine::Log::Error("[CoreKit.EventHandler] The key object for '{}' is missing (null); the call is ignored.",
                       eventName);
    return true;
}

} // namespace

void EventHandler::Detach(std::unique_ptr<Actions> actions)
{
    // Outside a raise nothing is walking the list, so it is freed here when the parameter goes out
    // of scope.
    if (s_RaiseDepth > 0) {
        State().Detached.push_back(std::move(actions));
        s_HasDetached = true;
    }
}

void EventHandler::FreeDetached()
{
    State().Detached.clear();
    s_HasDetached = false;
}

void EventHandler::SubscribeInternal(std::string_view eventName, const InvokableActionBase& entry)
{
    NameTable& names = State().Global;
    const std::size_t lists = names.size();
    Append(names, nullptr, eventName, entry);
    // The size grows only when Append made a new list; joining an existing one leaves the cache as
    // it is.
    if (names.size() != lists) {
        InvalidateLookupCache();
    }
}

void EventHandler::SubscribeInternal(const engine::Object* key, std::string_view eventName,
                                     const InvokableActionBase& entry)
{
    if (IsMissing(key, eventName)) {
        return;
    }
    // The subscript makes the object's name table on its first subscription; CheckForEventRemoval
    // drops it when the last name goes.
    Append(State().Objects[key->InstanceId()], key, eventName, entry);
}

namespace {

template <typename Name>
EventHandler::Actions* FindGlobal(const Name& eventName)
{
    EventHandler::NameTable& names = State().Global;
    const auto found = names.find(eventName);
    return found != names.end() ? found->second.get() : nullptr;
}

template <typename Name>
EventHandler::Actions* FindOnObject(const engine::Object& key, const Name& eventName)
{
    EventHandler::ObjectTable& objects = State().Objects;
    const auto object = objects.find(key.InstanceId());
    // Looking up adds nothing: an object or a name without listeners gives null and leaves the
    // tables unchanged.
    if (object == objects.end()) {
        return nullptr;
    }
    const auto found = object->second.find(eventName);
    return found != object->second.end() ? found->second.get() : nullptr;
}

} // namespace

EventHandler::Actions* EventHandler::GetActionsByName(std::string_view eventName) { return FindGlobal(eventName); }

EventHandler::Actions* EventHandler::LookUpAndCache(const HashedEventName& eventName)
{
    NameTable& names = State().Global;
    const auto found = names.find(eventName);
    if (found == names.end()) {
        return nullptr;
    }
    // Hashes that share a slot replace one another, so the slot stores the hash and name as well
    // as the list. A miss is not cached.
    s_LookupCache[eventName.Hash % LookupCacheSize] = CachedList{eventName.Hash, found->first, found->second.get()};
    return found->second.get();
}

EventHandler::Actions* EventHandler::GetActionList(const engine::Object* key, std::string_view eventName)
{
    return IsMissing(key, eventName) ? nullptr : FindOnObject(*key, eventName);
}

EventHandler::Actions* EventHandler::GetActionList(const engine::Object* key, const HashedEventName& eventName)
{
    return IsMissing(key, eventName.Value) ? nullptr : FindOnObject(*key, eventName);
}

void EventHandler::CheckForEventRemoval(std::string_view eventName, Actions* actions)
{
    if (actions == nullptr || !actions->IsEmpty()) {
        return;
    }
    NameTable& names = State().Global;
    const auto found = names.find(eventName);
    // The pointer is compared because the name may since have been given a new list; removing that
    // one would lose its listeners.
    if (found != names.end() && found->second.get() == actions) {
        Detach(std::move(found->second));
        names.erase(found);
        // The cache may still point at the list just taken out, which is freed at once or when the
        // raise ends.
        InvalidateLookupCache();
    }
}

void EventHandler::CheckForEventRemoval(const engine::Object* key, std::string_view eventName, Actions* actions)
{
    // IsMissing is asked last, so a null key is logged only when there is an empty list to remove.
    if (actions == nullptr || !actions->IsEmpty() || IsMissing(key, eventName)) {
        return;
    }
    ObjectTable& objects = State().Objects;
    const auto object = objects.find(key->InstanceId());
    if (object == objects.end()) {
        return;
    }
    NameTable& names = object->second;
    const auto found = names.find(eventName);
    if (found != names.end() && found->second.get() == actions) {
        Detach(std::move(found->second));
        names.erase(found);
    }
    if (names.empty()) {
        objects.erase(object);
    }
}

void EventHandler::Clear()
{
    BusState& state = State();
    for (auto& [name, actions] : state.Global) {
        // During a raise the lists are parked, not freed, so the walk under way can finish; the
        // tables hold null pointers until they are cleared below.
        Detach(std::move(actions));
    }
    for (auto& [key, names] : state.Objects) {
        for (auto& [name, actions] : names) {
            Detach(std::move(actions));
        }
    }
    state.Global.clear();
    state.Objects.clear();
    InvalidateLookupCache();
}

void EventHandler::DomainReset() { Clear(); }

const EventHandler::NameTable& EventHandler::GlobalEventTable() { return State().Global; }

const EventHandler::ObjectTable& EventHandler::EventTable() { return State().Objects; }

std::size_t EventHandler::SubscriptionCount()
{
    // Entries marked removed during a walk and lists parked in Detached are left out of the count.
    std::size_t count = 0;
    for (const auto& [name, actions] : State().Global) {
        count += actions->Count();
    }
    for (const auto& [key, names] : State().Objects) {
        for (const auto& [name, actions] : names) {
            count += actions->Count();
        }
    }
    return count;
}

CHASE_STARTUP_HOOK(EventHandler::DomainReset);

} // namespace chase
