/*
 * Looks up fields and bases by linear search and converts object pointers between a registered
 * class and its bases.
 */
#include "engine/assets/TypeInfo.h"

namespace engine {

const FieldInfo* TypeInfo::FindField(std::string_view name) const
{
    for (const FieldInfo& field : Fields) {
        if (field.Name == name) {
            return &field;
        }
    }
    return nullptr;
}

const TypeInfo::Base* TypeInfo::FindBase(std::type_index base) const
{
    for (const Base& entry : Bases) {
        if (entry.Type == base) {
            return &entry;
        }
    }
    return nullptr;
}

// A void pointer carries no type, and a base may sit at a different address inside the object, so
// the entry's own function does the adjustment. A null object gives null without calling it.
void* TypeInfo::Upcast(void* object, std::type_index base) const
{
    const Base* entry = FindBase(base);
    return entry != nullptr && object != nullptr ? entry->Up(object) : nullptr;
}

// Nothing here checks the real type: basePointer must belong to an object of this class.
void* TypeInfo::Downcast(void* basePointer, std::type_index base) const
{
    const Base* entry = FindBase(base);
    return entry != nullptr && basePointer != nullptr ? entry->Down(basePointer) : nullptr;
}

} // namespace engine
