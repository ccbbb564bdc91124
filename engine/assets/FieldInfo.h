#pragma once

#include "engine/assets/JsonFwd.h"

#include <functional>
#include <string>

namespace engine {

class LoadContext;

// One configurable field of a registered class, by its declared name ("m_JumpForce"). Made by
// FieldList; the functions take a pointer to an object of the class that declared the list.
struct FieldInfo {
    std::string Name;
    // Parses the value and stores it; false (error logged, field left as it was) when it does
    // not fit the field.
    std::function<bool(void* object, const Json& value, LoadContext& context)> Read;
    // Parses the value without storing it: how a file is checked when it is loaded.
    std::function<bool(const Json& value, LoadContext& context)> Check;
    // Resolves the references held by the stored value, once the whole hierarchy exists. Empty
    // for fields that cannot hold references.
    std::function<void(void* object, const Json& value, LoadContext& context)> Resolve;
};

} // namespace engine
