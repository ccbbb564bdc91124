/*
 * Holds the state of one background load, which SceneManager steps through its stages as a friend.
 */
#include "engine/assets/SceneLoadOperation.h"

#include "engine/assets/Json.h"
#include "engine/assets/ObjectDocument.h"

namespace engine {

SceneLoadOperation::SceneLoadOperation(int buildIndex, std::string path)
    : m_BuildIndex(buildIndex), m_Path(std::move(path))
{
}

// Defined here because the unique_ptr members need the complete Json and ObjectDocument types to
// delete them.
SceneLoadOperation::~SceneLoadOperation() = default;

} // namespace engine
