#pragma once

#include "engine/core/Component.h"

namespace chase {

class CharacterLocomotion;

// Marks a bot for the behaviour tooling: holds the motor of its scene object, taken when the
// component is created (null when the object has none). It has no other behaviour.
class NpcAgent : public engine::Component {
public:
    std::string_view TypeName() const override { return "NpcAgent"; }

    chase::CharacterLocomotion* CharacterLocomotion() const { return m_CharacterLocomotion; }

protected:
    void OnCreate() override;

private:
    chase::CharacterLocomotion* m_CharacterLocomotion = nullptr;
};

} // namespace chase
