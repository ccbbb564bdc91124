#pragma once

#include "engine/behavior/SharedVariable.h"
#include "engine/behavior/VariableTable.h"
#include "engine/behavior/VariableValue.h"
#include "engine/math/Vector3.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A node's object in the tree file (TreeNodeFields.h: only the tree builder makes one).
struct TreeNodeFields;

// Sets a node's fields from its object in the tree file, by declared name. A node lists its
// fields in BindFields; each Bind reads the file's value of that name, if the file gives one, and
// otherwise leaves the constructor's default:
//
//     void BindFields(FieldBinder& fields) override
//     {
//         fields.Bind("m_Target", m_Target);           // {"shared": "Target"}, {"global": "X"}
//         fields.Bind("m_SwitchToPlayerChance", m_Chance); // 0.25
//     }
//
// Values by kind: bool true/false; int a whole number; float any number; string text; Vector3
// [x, y, z]. A SharedVariable field also takes {"shared": "Name"} (a variable the tree declares,
// of the field's kind) or {"global": "Name"}; a scene-object field can only be bound (or null), a
// list field only bound (or []). A value that does not fit, a reference to an undeclared or
// differently typed variable, and a key that names no field make the tree fail to load, with the
// file and the node's path in the message.
class FieldBinder {
public:
    FieldBinder(const TreeNodeFields& node, VariableTable& variables, std::string nodeLabel,
                std::vector<std::string>& errors);

    void Bind(std::string_view name, bool& field);
    void Bind(std::string_view name, int& field);
    void Bind(std::string_view name, float& field);
    void Bind(std::string_view name, std::string& field);
    void Bind(std::string_view name, Vector3& field);

    template <typename T>
    void Bind(std::string_view name, SharedVariable<T>& field)
    {
        VariableValue literal;
        if (BindShared(name, VariableTypeOfV<T>, field, literal)) {
            field.m_Value = std::move(std::get<T>(literal));
        }
    }

    // Reports a rule of the node's own that the bound values break ("m_Count must be at least
    // 1"); the tree then fails to load.
    void Fail(std::string_view message);

    // Keys of the node object that no Bind asked for, other than the structural ones (type, name,
    // child, children): each is reported as an unknown field.
    void ReportUnknownFields();

private:
    bool BindPlain(std::string_view name, VariableType type, VariableValue& out);
    // True when the file gives a literal (stored in `literal`); binds the field when it gives a
    // reference.
    bool BindShared(std::string_view name, VariableType type, SharedVariableBase& field, VariableValue& literal);
    void FieldError(std::string_view name, std::string_view message);

    const TreeNodeFields& m_Node;
    VariableTable& m_Variables;
    std::string m_NodeLabel;
    std::vector<std::string>& m_Errors;
    std::vector<std::string> m_Taken;
};

} // namespace engine
