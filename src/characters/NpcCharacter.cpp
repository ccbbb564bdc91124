#include "src/characters/NpcCharacter.h"

#include "engine/assets/FieldList.h"

namespace chase {

void NpcCharacter::Describe(engine::FieldList<NpcCharacter>& fields)
{
    fields.Add("m_DefaultSpeedMultipler", &NpcCharacter::m_DefaultSpeedMultipler);
    fields.Add("m_EnemySpeedMultipler", &NpcCharacter::m_EnemySpeedMultipler);
}

} // namespace chase
