/*
 * Keeps one list of task names with their factories for the whole process, filled by Add and
 * searched in order by Create. Built-in node names are refused because the tree builder looks
 * those up first, so a task under such a name would not be made.
 */
#include "engine/behavior/TaskRegistry.h"

#include "engine/behavior/TreeInstance.h"
#include "engine/core/Log.h"

#include <string>
#include <vector>

namespace engine {

namespace {

struct Registration {
    std::string Name;
    TaskRegistry::Factory Factory;
    std::type_index Type;
};

std::vector<Registration>& Registrations()
{
    // Constructed on the first call, so the list is ready however early a registration runs.
    static std::vector<Registration> registrations;
    return registrations;
}

const Registration* FindRegistration(std::string_view name)
{
    for (const Registration& registration : Registrations()) {
        if (registration.Name == name) {
            // Points into the vector, so it is valid only until the next push_back.
            return &registration;
        }
    }
    return nullptr;
}

} // namespace

bool TaskRegistry::Add(std::string_view name, Factory factory, std::type_index type)
{
    if (name.empty() || TreeInstance::IsBuiltInNode(name)) {
        Log::Error("TaskRegistry: \"{}\" cannot be registered as a task name", name);
        return false;
    }
    if (const Registration* existing = FindRegistration(name)) {
        // The class tells a harmless repeat from a clash; a repeat keeps the first factory.
        if (existing->Type == type) {
            return true;
        }
        Log::Error("TaskRegistry: \"{}\" is already registered for another class", name);
        return false;
    }
    Registrations().push_back({std::string(name), factory, type});
    return true;
}

bool TaskRegistry::IsRegistered(std::string_view name) { return FindRegistration(name) != nullptr; }

std::unique_ptr<Task> TaskRegistry::Create(std::string_view name)
{
    const Registration* registration = FindRegistration(name);
    return registration != nullptr ? registration->Factory() : nullptr;
}

} // namespace engine
