#pragma once

#include "src/characters/BaseCharacter.h"

namespace engine {
template <typename T>
class FieldList;
}

namespace chase {

// A bot character, survivor or enemy: runs a behaviour tree along the navigation mesh.
class NpcCharacter : public BaseCharacter {
public:
    static void Describe(engine::FieldList<NpcCharacter>& fields);

    // Factors applied to the motor's acceleration when the bot becomes a survivor or an enemy.
    float m_DefaultSpeedMultipler = 1.0f;
    float m_EnemySpeedMultipler = 1.0f;
};

} // namespace chase
