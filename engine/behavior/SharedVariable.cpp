/*
 * Ties a task field to a tree or global variable and finds its value at each access. Tree
 * variables use the index fixed at binding, while globals are searched by name and the index found
 * is reused until the table's generation changes.
 */
#include "engine/behavior/SharedVariable.h"

#include "engine/core/Log.h"

namespace engine {

void SharedVariableBase::BindTree(VariableTable& table, int index, std::string name)
{
    m_Scope = VariableScope::Tree;
    m_Table = &table;
    m_Index = index;
    m_Name = std::move(name);
}

void SharedVariableBase::BindGlobal(std::string name)
{
    m_Scope = VariableScope::Global;
    m_Table = nullptr;
    m_Index = -1;
    m_Generation = 0;
    m_Name = std::move(name);
}

VariableValue* SharedVariableBase::Resolve(VariableType type, bool forWrite) const
{
    if (m_Scope == VariableScope::Tree) {
        return &m_Table->At(m_Index).Value;
    }
    VariableTable& globals = GlobalVariables::Table();
    // A global that was not found leaves m_Index at -1, so it is searched for again at each access
    // and picked up once it exists.
    if (m_Generation != GlobalVariables::Generation() || m_Index < 0) {
        m_Index = globals.Find(m_Name);
        m_Generation = GlobalVariables::Generation();
    }
    if (m_Index < 0) {
        if (!forWrite && !m_Reported) {
            m_Reported = true;
            Log::Error("Behaviour tree task: global variable \"{}\" does not exist; read as the empty {}", m_Name,
                       VariableTypeName(type));
        }
        return nullptr;
    }
    VariableValue& value = globals.At(m_Index).Value;
    // Checked here because callers use std::get on the result, which throws when the variant holds
    // another kind.
    if (TypeOf(value) != type) {
        if (!m_Reported) {
            m_Reported = true;
            Log::Error("Behaviour tree task: global variable \"{}\" holds {}, not {}; {}", m_Name,
                       VariableTypeName(TypeOf(value)), VariableTypeName(type),
                       forWrite ? "the write is ignored" : "read as the empty value");
        }
        return nullptr;
    }
    m_Reported = false;
    return &value;
}

} // namespace engine
