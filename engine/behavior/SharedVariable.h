#pragma once

#include "engine/behavior/GlobalVariables.h"
#include "engine/behavior/VariableTable.h"
#include "engine/behavior/VariableValue.h"

#include <cstdint>
#include <string>
#include <utility>

namespace engine {

class FieldBinder;

// Where a task field's value lives.
enum class VariableScope {
    // In the field itself: the constructor's default, or the literal the tree file gives.
    Local,
    // In a shared variable of the running tree, bound by the tree file ({"shared": "Target"}).
    Tree,
    // In a global variable ({"global": "Name"}).
    Global,
};

// The kind-independent part of SharedVariable: what the field is bound to.
class SharedVariableBase {
public:
    VariableScope Scope() const { return m_Scope; }
    // True when the field refers to a tree or global variable rather than holding its own value.
    bool IsBound() const { return m_Scope != VariableScope::Local; }
    // The name of the variable bound to; empty when local.
    const std::string& VariableName() const { return m_Name; }

protected:
    SharedVariableBase() = default;

    // The bound variable's value, which holds `type`; null when the variable is a global that
    // does not exist or holds another kind. A failed read is logged once until a read works
    // again; a failed write to a missing global is not logged (the write creates it).
    VariableValue* Resolve(VariableType type, bool forWrite) const;
    bool IsMissingGlobal() const { return m_Scope == VariableScope::Global && !GlobalVariables::Has(m_Name); }

private:
    friend class FieldBinder;

    void BindTree(VariableTable& table, int index, std::string name);
    void BindGlobal(std::string name);

    VariableScope m_Scope = VariableScope::Local;
    // Tree scope: the tree's table (it lives as long as the tasks that refer to it).
    VariableTable* m_Table = nullptr;
    // Tree scope: fixed when bound. Global scope: where the global was last found, valid while
    // the global table's generation equals m_Generation.
    mutable int m_Index = -1;
    mutable std::uint32_t m_Generation = 0;
    std::string m_Name;
    mutable bool m_Reported = false;
};

// A task field that holds a value of kind T itself or refers to a tree or global variable by
// name, as the tree file says. Tasks read and write it the same way in every case:
//
//     SharedVariable<float> m_FollowTime{10.0f};   // a default of 10 unless the file says otherwise
//     if (m_Target.Get()) { ... }                  // reads the tree's "Target" when bound to it
//
// Reading or writing a tree variable never fails: the file is checked when it is loaded. A
// global may be missing or hold another kind: reading then gives the empty value and writing
// changes nothing (error logged); writing a missing global creates it.
template <typename T>
class SharedVariable : public SharedVariableBase {
public:
    using ValueType = T;

    SharedVariable() = default;
    SharedVariable(T value) // NOLINT(google-explicit-constructor): a default reads like the value
        : m_Value(std::move(value))
    {
    }

    const T& Get() const
    {
        if (Scope() == VariableScope::Local) {
            return m_Value;
        }
        const VariableValue* value = Resolve(VariableTypeOfV<T>, false);
        return value != nullptr ? std::get<T>(*value) : EmptyValue<T>();
    }

    void Set(const T& value)
    {
        if (Scope() == VariableScope::Local) {
            m_Value = value;
        } else if (VariableValue* slot = Resolve(VariableTypeOfV<T>, true)) {
            std::get<T>(*slot) = value;
        } else if (IsMissingGlobal()) {
            GlobalVariables::Set<T>(VariableName(), value);
        }
    }

private:
    friend class FieldBinder;

    T m_Value{};
};

using SharedInt = SharedVariable<int>;
using SharedFloat = SharedVariable<float>;
using SharedBool = SharedVariable<bool>;
using SharedString = SharedVariable<std::string>;
using SharedVector3 = SharedVariable<Vector3>;
using SharedSceneObject = SharedVariable<WeakHandle<SceneObject>>;
using SharedSceneObjectList = SharedVariable<SceneObjectList>;

} // namespace engine
