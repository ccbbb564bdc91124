#include "engine/core/StartupHooks.h"

#include "engine/core/Log.h"

#include <vector>

namespace engine {

namespace {

struct Entry {
    StartupHooks::Hook Hook;
    std::string_view Name;
};

// A function-local static, so registration from other files' static initialisers is safe
// whatever order they run in.
std::vector<Entry>& Entries()
{
    static std::vector<Entry> entries;
    return entries;
}

} // namespace

bool StartupHooks::Register(Hook hook, std::string_view name)
{
    Entries().push_back({hook, name});
    return true;
}

void StartupHooks::RunAll()
{
    for (const Entry& entry : Entries()) {
        entry.Hook();
    }
}

int StartupHooks::Count() { return static_cast<int>(Entries().size()); }

} // namespace engine
