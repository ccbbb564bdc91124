#pragma once

#include "engine/behavior/Task.h"

#include <memory>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace engine {

// The task classes that tree files name: {"type": "FindTarget"} makes a FindTarget. Registration
// is explicit, at start-up, before trees are loaded:
//
//     TaskRegistry::Register<FindTarget>("FindTarget");
//
// Registering the same class under the same name again does nothing (tests call registration
// functions freely). A name that is taken by another class, or that names a built-in node
// (Sequence, Selector, Parallel, Repeat, Invert, UntilFailure, Wait), is refused with a logged
// error. Registrations live for the whole process.
class TaskRegistry {
public:
    using Factory = std::unique_ptr<Task> (*)();

    template <typename T>
    static bool Register(std::string_view name)
    {
        static_assert(std::is_base_of_v<Task, T>, "TaskRegistry::Register takes a Task");
        static_assert(std::is_default_constructible_v<T>, "a registered task is default-constructible");
        return Add(name, [] { return std::unique_ptr<Task>(std::make_unique<T>()); }, typeid(T));
    }

    static bool IsRegistered(std::string_view name);
    // A new task of the registered class; null when the name is not registered.
    static std::unique_ptr<Task> Create(std::string_view name);

private:
    static bool Add(std::string_view name, Factory factory, std::type_index type);
};

} // namespace engine
