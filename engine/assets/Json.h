#pragma once

#include <nlohmann/json.hpp>

namespace engine {

// The document type of every asset file (templates, data assets, scenes, the build list).
using Json = nlohmann::json;

} // namespace engine
