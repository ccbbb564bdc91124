#pragma once

#include "engine/math/Vector3.h"

namespace chase {

// A death hook looked up by Health on its own scene object; called on the server before the
// character is marked dead.
class INetworkHealthMonitor {
public:
    virtual ~INetworkHealthMonitor() = default;

    virtual void Die(const engine::Vector3& position, const engine::Vector3& force) = 0;
};

} // namespace chase
