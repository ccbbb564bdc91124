#pragma once

#include "engine/behavior/VariableValue.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace engine {

// The tree builder's side of FieldBinder, kept out of FieldBinder.h so that tasks see fields by
// name and kind only, never the file format.

// A node's object in the tree file, for the FieldBinder that sets the node's fields from it.
struct TreeNodeFields {
    const nlohmann::json& Node;
};

// Parses a literal of the kind (a field's value, a variable's initial value); false with the
// reason when it does not fit.
bool ParseTreeValue(const nlohmann::json& value, VariableType type, VariableValue& out, std::string& why);

} // namespace engine
