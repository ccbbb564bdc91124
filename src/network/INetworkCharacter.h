#pragma once

#include "engine/core/Notification.h"

namespace engine {
class SceneObject;
}

namespace chase {

class INetworkPhysicsObject;

// A character as the network layer sees it. In this in-process layer the local process is
// always the server.
class INetworkCharacter {
public:
    virtual ~INetworkCharacter() = default;

    virtual engine::SceneObject& SceneObject() const = 0;
    // The character is controlled by the local player.
    virtual bool IsOwner() const = 0;
    // This process has authority over the character.
    virtual bool IsServer() const = 0;
    virtual INetworkPhysicsObject* PhysicsObject() const = 0;
    // Raised when the character has been initialised for the match.
    virtual engine::Notification<>& OnSpawned() = 0;
    // Raised when the character leaves the match.
    virtual engine::Notification<>& OnDespawned() = 0;
    virtual bool IsEnemy() const = 0;
    virtual void Initialize(bool isEnemy) = 0;
    virtual void Deinitialize() = 0;
};

} // namespace chase
