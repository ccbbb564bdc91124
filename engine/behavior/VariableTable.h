#pragma once

#include "engine/behavior/VariableValue.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Named variables: the shared variables of one running tree, or the global variables of the
// process. Entries are addressed by index once found; a table only grows (or is cleared whole),
// so an index stays valid until Clear.
class VariableTable {
public:
    struct Entry {
        std::string Name;
        VariableValue Value;
    };

    // The index of the variable, or -1 when there is none of that name.
    int Find(std::string_view name) const;
    // Adds a variable; the name must not be in the table yet. Returns its index.
    int Add(std::string name, VariableValue value);
    void Clear() { m_Entries.clear(); }

    int Count() const { return static_cast<int>(m_Entries.size()); }
    Entry& At(int index) { return m_Entries[static_cast<std::size_t>(index)]; }
    const Entry& At(int index) const { return m_Entries[static_cast<std::size_t>(index)]; }

private:
    std::vector<Entry> m_Entries;
};

} // namespace engine
