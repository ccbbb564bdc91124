#pragma once

#include "engine/behavior/GlobalVariables.h"
#include "engine/core/Component.h"

#include <string_view>
#include <utility>

namespace chase {

// Reads and writes the behaviour-tree runtime's global variables for trees and tools that
// exchange values through them. The component itself has no state.
class AIManager : public engine::Component {
public:
    std::string_view TypeName() const override { return "AIManager"; }

    // The global `name` as T: the empty value of T when there is no such global or it holds
    // nothing; a global of another kind is logged as an error and reads empty.
    template <typename T>
    static T GetGlobalVariable(std::string_view name)
    {
        return engine::GlobalVariables::Has(name) ? engine::GlobalVariables::Get<T>(name) : T{};
    }

    // Sets the global `name` (creating it with T's kind when it does not exist yet).
    template <typename T>
    static void SetGlobalVariable(std::string_view name, T value)
    {
        engine::GlobalVariables::Set<T>(name, std::move(value));
    }
};

} // namespace chase
