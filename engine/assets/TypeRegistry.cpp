/*
 * Keeps one process-wide table of class descriptions and enum value names, searched by text name
 * or by C++ type. The header's templates build a TypeInfo or EnumInfo and hand it to Add or
 * AddEnum, and loaders read it back through the Find functions. A vector owns the descriptions
 * while both maps hold plain pointers to them, so a returned pointer stays good as more classes
 * register.
 */
#include "engine/assets/TypeRegistry.h"

#include "engine/core/Log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <unordered_map>

namespace engine {

namespace {

struct Registry {
    std::vector<std::unique_ptr<TypeInfo>> Types;
    // The transparent comparator lets Find search with a string_view without building a string.
    std::map<std::string, const TypeInfo*, std::less<>> ByName;
    std::unordered_map<std::type_index, const TypeInfo*> ByType;
    std::unordered_map<std::type_index, TypeRegistry::EnumInfo> Enums;
};

// A function-local static: registration may run before or after any other static is made.
Registry& Instance()
{
    static Registry registry;
    return registry;
}

} // namespace

const TypeInfo* TypeRegistry::Add(std::unique_ptr<TypeInfo> type)
{
    Registry& registry = Instance();
    // The same name with the same class is a harmless repeat: the earlier description is returned
    // and the new one is destroyed on return.
    if (auto named = registry.ByName.find(type->Name); named != registry.ByName.end()) {
        if (named->second->Type == type->Type) {
            return named->second;
        }
        Log::Error("TypeRegistry: '{}' is already the name of another class; {} is not registered", type->Name,
                   DisplayName(type->Type));
        return nullptr;
    }
    if (auto typed = registry.ByType.find(type->Type); typed != registry.ByType.end()) {
        Log::Error("TypeRegistry: {} is already registered as '{}'; not registered again as '{}'",
                   DisplayName(type->Type), typed->second->Name, type->Name);
        return nullptr;
    }
    // Taken before the move below leaves `type` empty.
    const TypeInfo* added = type.get();
    registry.ByName.emplace(added->Name, added);
    registry.ByType.emplace(added->Type, added);
    registry.Types.push_back(std::move(type));
    return added;
}

// Unlike Add, a second registration of the same enum replaces its names.
void TypeRegistry::AddEnum(std::type_index type, EnumInfo info) { Instance().Enums.insert_or_assign(type, std::move(info)); }

const TypeInfo* TypeRegistry::Find(std::string_view name)
{
    const Registry& registry = Instance();
    auto found = registry.ByName.find(name);
    return found != registry.ByName.end() ? found->second : nullptr;
}

const TypeInfo* TypeRegistry::Find(std::type_index type)
{
    const Registry& registry = Instance();
    auto found = registry.ByType.find(type);
    return found != registry.ByType.end() ? found->second : nullptr;
}

const TypeRegistry::EnumInfo* TypeRegistry::FindEnum(std::type_index type)
{
    const Registry& registry = Instance();
    auto found = registry.Enums.find(type);
    return found != registry.Enums.end() ? &found->second : nullptr;
}

std::string TypeRegistry::DisplayName(std::type_index type)
{
    if (const TypeInfo* registered = Find(type)) {
        return registered->Name;
    }
    if (const EnumInfo* named = FindEnum(type)) {
        return named->Name;
    }
    // The demangler allocates its result with malloc, so it is copied into `name` before being
    // freed. On failure the result is null, which free accepts, and the raw type name is used.
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);
    return name;
}

} // namespace engine
