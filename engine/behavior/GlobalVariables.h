#pragma once

#include "engine/behavior/VariableTable.h"
#include "engine/behavior/VariableValue.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace engine {

// The behaviour-tree variables of the whole process, by name: one table that every tree and
// every caller shares. A global exists from the first time it is written; its kind is the kind
// of that first value. The table is emptied by a start-up hook (and by Clear).
//
// Misuse is logged as an error and ignored: reading a global that does not exist or holds
// another kind gives the empty value; writing a value of another kind changes nothing.
class GlobalVariables {
public:
    static bool Has(std::string_view name);
    static int Count();
    static void Clear();

    template <typename T>
    static T Get(std::string_view name)
    {
        const VariableValue* value = Find(name, VariableTypeOfV<T>, "read");
        return value != nullptr ? std::get<T>(*value) : T{};
    }

    // Creates the global when it does not exist; false (error logged) when it holds another kind.
    template <typename T>
    static bool Set(std::string_view name, T value)
    {
        return Assign(name, VariableValue(std::in_place_type<T>, std::move(value)));
    }

    // For handles that cache where a global lives: the table, and a number that changes whenever
    // the table is cleared (indices found before are stale then).
    static VariableTable& Table();
    static std::uint32_t Generation();

private:
    static const VariableValue* Find(std::string_view name, VariableType type, std::string_view action);
    static bool Assign(std::string_view name, VariableValue value);
};

} // namespace engine
