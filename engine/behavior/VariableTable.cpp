/*
 * Finds names by a linear scan and appends new entries at the end, so Add returns the old count: 0
 * for the first variable, 1 for the second.
 */
#include "engine/behavior/VariableTable.h"

#include <cassert>
#include <utility>

namespace engine {

int VariableTable::Find(std::string_view name) const
{
    for (std::size_t i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries[i].Name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int VariableTable::Add(std::string name, VariableValue value)
{
    assert(Find(name) < 0);
    m_Entries.push_back({std::move(name), std::move(value)});
    return static_cast<int>(m_Entries.size()) - 1;
}

} // namespace engine
