#pragma once

#include "engine/assets/FieldList.h"
#include "engine/assets/TypeInfo.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

// The classes that asset data names by type: components for templates and scenes, plain
// objects for data assets and polymorphic lists, and the names of enum values.
//
// Registration is explicit: each module has one function that registers its classes, and
// chase::RegisterChaseTypes calls them all at start-up before anything is loaded. Static
// registration objects would be dropped by the linker with the unreferenced files of a static
// library. Registering a class again under its name does nothing, so tests call them freely.
//
// A registered class is default-constructible; its fields come from a static
// `Describe(FieldList<T>&)` when it has one (see FieldList).
class TypeRegistry {
public:
    // T derives from Component. BaseClasses: classes between Component and T that data may expect.
    template <typename T, typename... BaseClasses>
    static const TypeInfo* RegisterComponent(std::string_view name)
    {
        static_assert(std::is_base_of_v<Component, T>, "RegisterComponent takes a Component");
        return Add(Make<T, BaseClasses..., Component>(name, TypeKind::Component));
    }

    // A plain object: a data asset class, or an element type of polymorphic lists
    // (std::vector<std::unique_ptr<Base>>) of any of BaseClasses.
    template <typename T, typename... BaseClasses>
    static const TypeInfo* RegisterObject(std::string_view name)
    {
        static_assert(!std::is_base_of_v<Component, T>, "components are registered with RegisterComponent");
        return Add(Make<T, BaseClasses...>(name, TypeKind::Object));
    }

    // Names for the values of enum E, so that data may write "Death" instead of 1.
    template <typename E>
        requires std::is_enum_v<E>
    static void RegisterEnum(std::string_view name, std::initializer_list<std::pair<std::string_view, E>> values)
    {
        EnumInfo info;
        info.Name = name;
        for (const auto& [valueName, value] : values) {
            info.Values.emplace_back(std::string(valueName), static_cast<std::int64_t>(value));
        }
        AddEnum(typeid(E), std::move(info));
    }

    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    template <typename T>
    static const TypeInfo* Find()
    {
        return Find(std::type_index(typeid(T)));
    }
    // The registered name, or the C++ name of an unregistered class: for messages.
    static std::string DisplayName(std::type_index type);

    struct EnumInfo {
        std::string Name;
        std::vector<std::pair<std::string, std::int64_t>> Values;
    };
    static const EnumInfo* FindEnum(std::type_index type);

private:
    template <typename T, typename B>
    static TypeInfo::Base BaseOf()
    {
        static_assert(std::is_base_of_v<B, T>, "a listed base is not a base of the class");
        return {typeid(B), [](void* object) -> void* { return static_cast<B*>(static_cast<T*>(object)); },
                [](void* base) -> void* { return static_cast<T*>(static_cast<B*>(base)); }};
    }

    template <typename T, typename... BaseClasses>
    static std::unique_ptr<TypeInfo> Make(std::string_view name, TypeKind kind)
    {
        static_assert(std::is_default_constructible_v<T>, "registered classes are made without arguments");
        auto type = std::make_unique<TypeInfo>(std::string(name), kind, typeid(T));
        constexpr bool ownDescribe = requires(FieldList<T>& fields) { T::Describe(fields); };
        // A Describe found only in a base would silently drop the base's fields here.
        static_assert(ownDescribe || !requires { &T::Describe; },
                      "the class inherits Describe: give it its own Describe(FieldList<T>&) that starts with "
                      "fields.Inherit<Base>()");
        if constexpr (ownDescribe) {
            FieldList<T> fields;
            T::Describe(fields);
            type->Fields = fields.Take();
        }
        type->Bases.push_back(BaseOf<T, T>());
        (type->Bases.push_back(BaseOf<T, BaseClasses>()), ...);
        type->Create = []() -> void* { return new T(); };
        type->Destroy = [](void* object) { delete static_cast<T*>(object); };
        return type;
    }

    static const TypeInfo* Add(std::unique_ptr<TypeInfo> type);
    static void AddEnum(std::type_index type, EnumInfo info);
};

} // namespace engine
