/*
 * Keeps one process-wide VariableTable and a generation number beside it. Reads go through Find
 * and writes through Assign, both of which compare kinds before touching a value. Clear empties
 * the table and advances the generation, which tells holders of cached indices to look their names
 * up again.
 */
#include "engine/behavior/GlobalVariables.h"

#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"

#include <string>

namespace engine {

namespace {

struct GlobalState {
    VariableTable Table;
    // Starts at 1 so that a handle's 0 never matches.
    std::uint32_t Generation = 1;
};

GlobalState& State()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static GlobalState state;
    return state;
}

void ResetGlobalVariables() { GlobalVariables::Clear(); }
CHASE_STARTUP_HOOK(ResetGlobalVariables);

} // namespace

bool GlobalVariables::Has(std::string_view name) { return State().Table.Find(name) >= 0; }

int GlobalVariables::Count() { return State().Table.Count(); }

void GlobalVariables::Clear()
{
    State().Table.Clear();
    // Advances even if the table was empty. A handle that cached an index under generation 1 sees
    // 2 and knows the index is stale.
    ++State().Generation;
}

VariableTable& GlobalVariables::Table() { return State().Table; }

std::uint32_t GlobalVariables::Generation() { return State().Generation; }

const VariableValue* GlobalVariables::Find(std::string_view name, VariableType type, std::string_view action)
{
    const int index = State().Table.Find(name);
    if (index < 0) {
        Log::Error("Global variable \"{}\" cannot be {}: there is no such variable", name, action);
        return nullptr;
    }
    const VariableValue& value = State().Table.At(index).Value;
    if (TypeOf(value) != type) {
        Log::Error("Global variable \"{}\" cannot be {} as {}: it holds {}", name, action, VariableTypeName(type),
                   VariableTypeName(TypeOf(value)));
        return nullptr;
    }
    return &value;
}

bool GlobalVariables::Assign(std::string_view name, VariableValue value)
{
    VariableTable& table = State().Table;
    const int index = table.Find(name);
    if (index < 0) {
        table.Add(std::string(name), std::move(value));
        return true;
    }
    VariableValue& slot = table.At(index).Value;
    // No conversion takes place: writing an Int to a global that holds a Float is refused and the
    // old value stays.
    if (TypeOf(slot) != TypeOf(value)) {
        Log::Error("Global variable \"{}\" cannot be written as {}: it holds {}", name, VariableTypeName(TypeOf(value)),
                   VariableTypeName(TypeOf(slot)));
        return false;
    }
    slot = std::move(value);
    return true;
}

} // namespace engine
