/*
 * Looks up the object's motor once, at creation, for later readers.
 */
#include "src/ai/NpcAgent.h"

#include "src/locomotion/CharacterLocomotion.h"

namespace chase {

void NpcAgent::OnCreate() { m_CharacterLocomotion = GetComponent<chase::CharacterLocomotion>(); }

} // namespace chase
