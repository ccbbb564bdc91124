/*
 * Converts variable kinds to names and back, and to empty values, by position: an enumerator's
 * number indexes both TypeNames and the variant's alternatives, so all three must keep the same
 * order.
 */
#include "engine/behavior/VariableValue.h"

#include <array>

namespace engine {

namespace {

constexpr std::array<std::string_view, VariableTypeCount> TypeNames = {
    "Int", "Float", "Bool", "String", "Vector3", "SceneObject", "SceneObjectList",
};

// Turns a run-time index into a compile-time one: the fold tries 0, 1, 2 and so on and stops at
// the first match, so type 3 emplaces an empty std::string.
template <std::size_t... Index>
VariableValue MakeEmpty(std::size_t type, std::index_sequence<Index...>)
{
    VariableValue value;
    // Emplaces the alternative whose index is `type`, value-initialised.
    ((type == Index ? (value.emplace<Index>(), true) : false) || ...);
    return value;
}

} // namespace

std::string_view VariableTypeName(VariableType type)
{
    const auto index = static_cast<std::size_t>(type);
    return index < TypeNames.size() ? TypeNames[index] : std::string_view("?");
}

bool ParseVariableType(std::string_view text, VariableType& out)
{
    for (std::size_t i = 0; i < TypeNames.size(); ++i) {
        if (TypeNames[i] == text) {
            out = static_cast<VariableType>(i);
            return true;
        }
    }
    return false;
}

VariableValue EmptyVariableValue(VariableType type)
{
    return MakeEmpty(static_cast<std::size_t>(type), std::make_index_sequence<VariableTypeCount>{});
}

} // namespace engine
