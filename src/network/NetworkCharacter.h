#pragma once

#include "engine/core/Component.h"
#include "src/network/INetworkCharacter.h"

namespace chase {

// The network facade of one character.
class NetworkCharacter : public engine::Component, public INetworkCharacter {
public:
    engine::SceneObject& SceneObject() const override { return GetSceneObject(); }
    bool IsOwner() const override { return m_IsOwner; }
    bool IsServer() const override { return true; }
    INetworkPhysicsObject* PhysicsObject() const override { return m_PhysicsObject; }
    engine::Notification<>& OnSpawned() override { return m_OnSpawned; }
    engine::Notification<>& OnDespawned() override { return m_OnDespawned; }
    bool IsEnemy() const override { return m_IsEnemy; }

    // Stores the enemy flag, then raises OnSpawned (so listeners see the flag).
    void Initialize(bool isEnemy) override;
    // Raises OnDespawned; the network manager destroys the character right after.
    void Deinitialize() override;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    bool m_IsOwner = false;
    INetworkPhysicsObject* m_PhysicsObject = nullptr;
    engine::Notification<> m_OnSpawned;
    engine::Notification<> m_OnDespawned;
    bool m_IsEnemy = false;
};

} // namespace chase
