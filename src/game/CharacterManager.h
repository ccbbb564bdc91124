#pragma once

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <memory>

namespace engine {
class Template;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

class NpcCharacter;
class PlayerCharacter;

// Creates the player and bot characters from the scene's two templates.
class CharacterManager : public engine::Component {
public:
    static void Describe(engine::FieldList<CharacterManager>& fields);

    // parent is accepted and not used: characters are roots.
    PlayerCharacter* CreatePlayer(const engine::Vector3& position, const engine::Quaternion& rotation,
                                  engine::Transform* parent);
    NpcCharacter* CreateBot(const engine::Vector3& position, const engine::Quaternion& rotation,
                            engine::Transform* parent);

    std::shared_ptr<engine::Template> playerCharacterTemplate;
    std::shared_ptr<engine::Template> botCharacterTemplate;
};

} // namespace chase
