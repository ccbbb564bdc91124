#pragma once

// The asset document as a name only. Headers that pass documents along (field readers, templates,
// the scene loader) include this, so the code that uses them never compiles the JSON library;
// the engine's .cpp files that read or walk a document include Json.h.

#include <nlohmann/json_fwd.hpp>

namespace engine {

// The document type of every asset file (templates, data assets, scenes, the build list).
using Json = nlohmann::json;

} // namespace engine
