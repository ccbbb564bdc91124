#include "src/network/NetworkCharacter.h"

#include "src/locomotion/IPlayerInput.h"
#include "src/network/INetworkPhysicsObject.h"

namespace chase {

void NetworkCharacter::OnCreate()
{
    m_PhysicsObject = GetComponent<INetworkPhysicsObject>();
    m_IsOwner = GetComponent<IPlayerInput>() != nullptr;
}

void NetworkCharacter::Initialize(bool isEnemy)
{
    m_IsEnemy = isEnemy;
    m_OnSpawned.Invoke();
}

void NetworkCharacter::Deinitialize() { m_OnDespawned.Invoke(); }

void NetworkCharacter::OnDestroy()
{
    // Listeners still attached hear the departure once more; theirs to make safe to repeat.
    m_OnDespawned.Invoke();
}

} // namespace chase
