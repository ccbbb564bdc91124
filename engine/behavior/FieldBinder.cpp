/*
 * Turns the JSON values of one tree node into the node's fields. Each Bind fetches its value
 * through Take, which also records the name in m_Taken; ParseTreeValue then checks the value
 * against the wanted kind and fills a VariableValue, from which the typed Bind sets the field.
 * SharedVariable fields go through BindShared, which either yields a literal or binds the field to
 * a tree variable or a global. Problems are appended to the caller's error list and binding goes
 * on, so one pass can report several. ReportUnknownFields must come after the last Bind, because
 * it compares the node's keys with m_Taken.
 */
#include "engine/behavior/FieldBinder.h"

#include "engine/behavior/TreeNodeFields.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cassert>
#include <limits>

namespace engine {

namespace {

using Json = nlohmann::json;

// Keys of a node object that describe the node itself rather than a field.
constexpr std::string_view StructuralKeys[] = {"type", "name", "child", "children"};

bool IsStructural(std::string_view key)
{
    return std::find(std::begin(StructuralKeys), std::end(StructuralKeys), key) != std::end(StructuralKeys);
}

// {"shared": "Name"} or {"global": "Name"}: the scope word, the name, and whether it was one.
bool ReadReference(const Json& value, std::string& scope, std::string& name)
{
    // Exactly one key is allowed: an object with both "shared" and "global" is no reference, and
    // is then refused as a literal, since no kind accepts an object.
    if (!value.is_object() || value.size() != 1) {
        return false;
    }
    const auto entry = value.begin();
    if ((entry.key() != "shared" && entry.key() != "global") || !entry.value().is_string()) {
        return false;
    }
    scope = entry.key();
    name = entry.value().get<std::string>();
    return true;
}

// A whole number within the range of a 32-bit int.
bool FitsInt(const Json& value)
{
    // Unsigned values are tested on their own because a number above the 64-bit signed range would
    // not survive the signed read below. 2147483647 passes and 2147483648 does not; 3.0 is stored
    // as a float and fails both tests.
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    }
    return value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<int>::min()
        && value.get<std::int64_t>() <= std::numeric_limits<int>::max();
}

std::string Describe(const Json& value)
{
    std::string text = value.dump();
    // A dump of more than 40 bytes becomes its first 37 plus three dots, so a large nested value
    // cannot flood a message.
    if (text.size() > 40) {
        text.resize(37);
        text += "...";
    }
    return text;
}

// The node's value for the field, marking it as taken; null when the node gives none.
const Json* Take(const Json& node, std::string_view name, std::vector<std::string>& taken)
{
    assert(std::find(taken.begin(), taken.end(), name) == taken.end() && "a field is bound twice");
    // Recorded before the lookup and whatever its outcome, so a field with a bad value gets its
    // own error and is not reported as unknown too.
    taken.emplace_back(name);
    if (!node.is_object()) {
        return nullptr;
    }
    const auto found = node.find(name);
    // Points into the node's own JSON, so it is valid only while that document stays unchanged.
    return found != node.end() ? &*found : nullptr;
}

} // namespace

// The node, the variable table and the error list are held by reference and must outlive the
// binder.
FieldBinder::FieldBinder(const TreeNodeFields& node, VariableTable& variables, std::string nodeLabel,
                         std::vector<std::string>& errors)
    : m_Node(node), m_Variables(variables), m_NodeLabel(std::move(nodeLabel)), m_Errors(errors)
{
}

// On success `out` holds exactly the alternative that belongs to `type`, which the callers'
// unchecked std::get relies on; on failure `out` is untouched and `why` completes a sentence that
// starts with the field's name.
bool ParseTreeValue(const Json& value, VariableType type, VariableValue& out, std::string& why)
{
    switch (type) {
    case VariableType::Int:
        if (FitsInt(value)) {
            out = value.get<int>();
            return true;
        }
        why = fmt::format("expects a whole number (Int), not {}", Describe(value));
        return false;
    case VariableType::Float:
        // Whole numbers are accepted too: 3 becomes 3.0f. The reverse does not hold, as an Int
        // refuses 3.5.
        if (value.is_number()) {
            out = value.get<float>();
            return true;
        }
        why = fmt::format("expects a number (Float), not {}", Describe(value));
        return false;
    case VariableType::Bool:
        if (value.is_boolean()) {
            out = value.get<bool>();
            return true;
        }
        why = fmt::format("expects true or false (Bool), not {}", Describe(value));
        return false;
    case VariableType::String:
        if (value.is_string()) {
            out = value.get<std::string>();
            return true;
        }
        why = fmt::format("expects text (String), not {}", Describe(value));
        return false;
    case VariableType::Vector3:
        if (value.is_array() && value.size() == 3
            && std::all_of(value.begin(), value.end(), [](const Json& c) { return c.is_number(); })) {
            out = Vector3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>());
            return true;
        }
        why = fmt::format("expects [x, y, z] (Vector3), not {}", Describe(value));
        return false;
    case VariableType::SceneObject:
        if (value.is_null()) {
            out = WeakHandle<SceneObject>();
            return true;
        }
        why = fmt::format("expects null or a variable (SceneObject): a scene object cannot be written in a tree "
                          "file, not {}",
                          Describe(value));
        return false;
    case VariableType::SceneObjectList:
        if (value.is_array() && value.empty()) {
            out = SceneObjectList();
            return true;
        }
        why = fmt::format("expects [] or a variable (SceneObjectList): scene objects cannot be written in a tree "
                          "file, not {}",
                          Describe(value));
        return false;
    }
    // Reached only when `type` is none of the enumerators handled above.
    why = "has an unknown kind";
    return false;
}

void FieldBinder::FieldError(std::string_view name, std::string_view message)
{
    m_Errors.push_back(fmt::format("{}: field \"{}\" {}", m_NodeLabel, name, message));
}

void FieldBinder::Fail(std::string_view message) { m_Errors.push_back(fmt::format("{}: {}", m_NodeLabel, message)); }

// False covers both a missing value and a reported error; in either case the caller leaves the
// field at its default.
bool FieldBinder::BindPlain(std::string_view name, VariableType type, VariableValue& out)
{
    const Json* value = Take(m_Node.Node, name, m_Taken);
    if (value == nullptr) {
        return false;
    }
    std::string scope;
    std::string variable;
    // Checked before parsing so that the message says variables are not allowed here, rather than
    // complaining about an object of the wrong kind.
    if (ReadReference(*value, scope, variable)) {
        FieldError(name, fmt::format("(a plain {}) cannot refer to a variable", VariableTypeName(type)));
        return false;
    }
    std::string why;
    if (!ParseTreeValue(*value, type, out, why)) {
        FieldError(name, why);
        return false;
    }
    return true;
}

void FieldBinder::Bind(std::string_view name, bool& field)
{
    VariableValue value;
    if (BindPlain(name, VariableType::Bool, value)) {
        field = std::get<bool>(value);
    }
}

void FieldBinder::Bind(std::string_view name, int& field)
{
    VariableValue value;
    if (BindPlain(name, VariableType::Int, value)) {
        field = std::get<int>(value);
    }
}

void FieldBinder::Bind(std::string_view name, float& field)
{
    VariableValue value;
    if (BindPlain(name, VariableType::Float, value)) {
        field = std::get<float>(value);
    }
}

void FieldBinder::Bind(std::string_view name, std::string& field)
{
    VariableValue value;
    if (BindPlain(name, VariableType::String, value)) {
        field = std::move(std::get<std::string>(value));
    }
}

void FieldBinder::Bind(std::string_view name, Vector3& field)
{
    VariableValue value;
    if (BindPlain(name, VariableType::Vector3, value)) {
        field = std::get<Vector3>(value);
    }
}

bool FieldBinder::BindShared(std::string_view name, VariableType type, SharedVariableBase& field,
                             VariableValue& literal)
{
    const Json* value = Take(m_Node.Node, name, m_Taken);
    if (value == nullptr) {
        return false;
    }
    std::string scope;
    std::string variable;
    if (!ReadReference(*value, scope, variable)) {
        std::string why;
        if (!ParseTreeValue(*value, type, literal, why)) {
            FieldError(name, why);
            return false;
        }
        // True makes the template Bind in the header move the literal into the field; every other
        // path returns false.
        return true;
    }
    // Neither existence nor kind is checked here, because a global comes into being when it is
    // first written, which may be after the tree is loaded.
    if (scope == "global") {
        field.BindGlobal(std::move(variable));
        return false;
    }
    const int index = m_Variables.Find(variable);
    if (index < 0) {
        FieldError(name, fmt::format("refers to the shared variable \"{}\", which the tree does not declare", variable));
        return false;
    }
    const VariableType declared = TypeOf(m_Variables.At(index).Value);
    // The kinds must match exactly. A Float field takes the literal 3 but cannot refer to a
    // variable declared Int.
    if (declared != type) {
        FieldError(name, fmt::format("({}) cannot refer to the shared variable \"{}\", declared {}",
                                     VariableTypeName(type), variable, VariableTypeName(declared)));
        return false;
    }
    field.BindTree(m_Variables, index, std::move(variable));
    return false;
}

void FieldBinder::ReportUnknownFields()
{
    if (!m_Node.Node.is_object()) {
        return;
    }
    for (const auto& entry : m_Node.Node.items()) {
        const std::string& key = entry.key();
        // Structural keys are let through because no Bind asks for them.
        if (!IsStructural(key) && std::find(m_Taken.begin(), m_Taken.end(), key) == m_Taken.end()) {
            m_Errors.push_back(fmt::format("{}: unknown field \"{}\"", m_NodeLabel, key));
        }
    }
}

} // namespace engine
