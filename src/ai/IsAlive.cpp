/*
 * Answers from the Health of the character on m_Target at each update, and keeps the component
 * lookup between updates.
 */
#include "src/ai/IsAlive.h"

#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"

#include "engine/behavior/FieldBinder.h"
#include "engine/core/SceneObject.h"

namespace chase {

void IsAlive::BindFields(engine::FieldBinder& fields) { fields.Bind("m_Target", m_Target); }

engine::TaskStatus IsAlive::OnUpdate()
{
    const engine::WeakHandle<engine::SceneObject> target = m_Target.Get();
    // A missing character also repeats the lookup, so one that is added to the same object later,
    // or replaces a destroyed one, is found.
    if (!(target == m_LookedAt) || m_Character.Get() == nullptr) {
        m_LookedAt = target;
        const engine::SceneObject* object = target.Get();
        m_Character = object != nullptr ? object->GetComponent<BaseCharacter>() : nullptr;
    }
    const BaseCharacter* character = m_Character.Get();
    const bool alive = character != nullptr && character->Health != nullptr && character->Health->IsAlive();
    return alive ? engine::TaskStatus::Success : engine::TaskStatus::Failure;
}

} // namespace chase
