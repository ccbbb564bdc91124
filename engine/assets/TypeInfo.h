#pragma once

#include "engine/assets/FieldInfo.h"

#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

enum class TypeKind {
    // Derives from Component; made by templates and scenes.
    Component,
    // A plain object: a data asset, or an element of a polymorphic list.
    Object,
};

// A class registered by name (TypeRegistry): how to make one and which fields the data sets.
struct TypeInfo {
    // A class this one can be seen as, with the pointer adjustments both ways.
    struct Base {
        std::type_index Type;
        void* (*Up)(void* object);
        void* (*Down)(void* base);
    };

    TypeInfo(std::string name, TypeKind kind, std::type_index type)
        : Name(std::move(name)), Kind(kind), Type(type)
    {
    }

    std::string Name;
    TypeKind Kind = TypeKind::Object;
    std::type_index Type;
    // In declaration order, inherited fields first.
    std::vector<FieldInfo> Fields;
    // The class itself first, then the registered bases.
    std::vector<Base> Bases;
    // A default-constructed object with the constructor's defaults.
    void* (*Create)() = nullptr;
    void (*Destroy)(void* object) = nullptr;

    const FieldInfo* FindField(std::string_view name) const;
    bool IsA(std::type_index base) const { return FindBase(base) != nullptr; }
    // The object (of this class) seen as base; null when base is not one of its bases.
    void* Upcast(void* object, std::type_index base) const;
    // The object of this class that basePointer (seen as base) belongs to.
    void* Downcast(void* basePointer, std::type_index base) const;

private:
    const Base* FindBase(std::type_index base) const;
};

} // namespace engine
