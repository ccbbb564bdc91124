#pragma once

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

class SceneObject;

// Scene objects held by a variable: each element reads empty once its object is destroyed.
using SceneObjectList = std::vector<WeakHandle<SceneObject>>;

// The kinds of value a behaviour-tree variable holds. The order is the order of VariableValue's
// alternatives, and tree files name the kinds by VariableTypeName.
enum class VariableType {
    Int,
    Float,
    Bool,
    String,
    Vector3,
    SceneObject,
    SceneObjectList,
};

inline constexpr int VariableTypeCount = 7;

// One variable's value. A variable keeps the kind it was declared with for its whole life.
using VariableValue = std::variant<int, float, bool, std::string, Vector3, WeakHandle<SceneObject>, SceneObjectList>;

static_assert(std::variant_size_v<VariableValue> == VariableTypeCount);

// The kind of the C++ type T ("int" is Int, "WeakHandle<SceneObject>" is SceneObject, ...); only
// the types of VariableValue have one.
template <typename T>
struct VariableTypeOf;
template <>
struct VariableTypeOf<int> : std::integral_constant<VariableType, VariableType::Int> {};
template <>
struct VariableTypeOf<float> : std::integral_constant<VariableType, VariableType::Float> {};
template <>
struct VariableTypeOf<bool> : std::integral_constant<VariableType, VariableType::Bool> {};
template <>
struct VariableTypeOf<std::string> : std::integral_constant<VariableType, VariableType::String> {};
template <>
struct VariableTypeOf<Vector3> : std::integral_constant<VariableType, VariableType::Vector3> {};
template <>
struct VariableTypeOf<WeakHandle<SceneObject>> : std::integral_constant<VariableType, VariableType::SceneObject> {};
template <>
struct VariableTypeOf<SceneObjectList> : std::integral_constant<VariableType, VariableType::SceneObjectList> {};

template <typename T>
inline constexpr VariableType VariableTypeOfV = VariableTypeOf<T>::value;

inline VariableType TypeOf(const VariableValue& value) { return static_cast<VariableType>(value.index()); }

// "Int", "Float", "Bool", "String", "Vector3", "SceneObject", "SceneObjectList".
std::string_view VariableTypeName(VariableType type);
// The kind named by text (as VariableTypeName writes it); false when there is none.
bool ParseVariableType(std::string_view text, VariableType& out);

// The value of a variable that holds nothing: 0, false, "", (0, 0, 0), no object, no objects.
VariableValue EmptyVariableValue(VariableType type);

// The empty value of T, for reads that find no usable variable.
template <typename T>
const T& EmptyValue()
{
    static const T empty{};
    return empty;
}

} // namespace engine
