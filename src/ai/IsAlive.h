#pragma once

#include "engine/behavior/Condition.h"
#include "engine/behavior/SharedVariable.h"
#include "engine/core/Object.h"

namespace chase {

class BaseCharacter;

// "IsAlive": Success when m_Target holds a scene object with a living character on it; Failure
// otherwise (nothing held, no character there, no Health, dead).
class IsAlive final : public engine::Condition {
public:
    void BindFields(engine::FieldBinder& fields) override;

protected:
    engine::TaskStatus OnUpdate() override;

private:
    engine::SharedSceneObject m_Target;
    // The character last found on the target: a tree asks every tick, and the target rarely
    // changes, while looking a component up walks the object's components by their types.
    engine::WeakHandle<engine::SceneObject> m_LookedAt;
    engine::WeakHandle<BaseCharacter> m_Character;
};

} // namespace chase
