#pragma once

#include "src/abilities/Ability.h"

#include "engine/core/Component.h"

#include <memory>
#include <span>
#include <typeindex>
#include <vector>

namespace engine {
template <typename T>
class FieldList;
}

namespace chase {

class AnimatorMonitor;
class CharacterLocomotion;

// The ability manager of a character, on the character's scene object next to the motor. Owns
// the character's abilities (configured on the template as `"m_Abilities"`; the array order is
// the update order and the lookup order), keeps the active ones in the order they started, runs
// the start and stop protocol and mirrors the active ability in the animation parameters.
//
// Call order, driven by the locomotion handler: every physics step Move (motor) ->
// UpdateAbilities -> UpdateLocomotion (motor); every frame, after all per-frame updates,
// PostUpdateActiveAbilities. The player's handler starts and stops abilities from buttons once
// per frame before its other work.
//
// Listeners of "OnCharacterAbilityActive" and ability hooks must not start or stop abilities of
// the same character while the manager walks the active list (OnAbilityActive,
// UpdateActiveAbilities, PostUpdateActiveAbilities). Nothing here allocates once the character
// is created: the active list holds room for every ability.
class CharacterAbilities : public engine::Component {
public:
    static void Describe(engine::FieldList<CharacterAbilities>& fields);

    std::string_view TypeName() const override { return "CharacterAbilities"; }

    // The active abilities, oldest start first.
    std::vector<Ability*>& ActiveAbilities() { return m_ActiveAbilities; }
    const std::vector<Ability*>& ActiveAbilities() const { return m_ActiveAbilities; }
    std::span<const std::unique_ptr<Ability>> Abilities() const { return m_Abilities; }

    // The protocol. A start is refused (false, nothing changed) for a null ability, when
    // CanStartAbility() says no and force is false, or when an active ability blocks it (force
    // does not bypass blocking). A stop is refused for a null or inactive ability, or when force
    // is false and CanStopAbility() says no.
    bool TryStartAbility(Ability* ability, bool force);
    bool TryStopAbility(Ability* ability, bool force);
    template <typename T>
    bool TryStartAbility(bool force)
    {
        return TryStartAbility(GetAbility<T>(), force);
    }
    template <typename T>
    bool TryStopAbility()
    {
        return TryStopAbility(GetAbility<T>(), false);
    }

    // The first ability whose run-time class is exactly `type`; null if none.
    Ability* GetAbility(std::type_index type) const;
    // The first ability that is a T (derived classes match); null if none.
    template <typename T>
    T* GetAbility() const
    {
        for (const std::unique_ptr<Ability>& ability : m_Abilities) {
            if (T* typed = dynamic_cast<T*>(ability.get())) {
                return typed;
            }
        }
        return nullptr;
    }
    template <typename T>
    bool TryGetAbility(T*& ability) const
    {
        ability = GetAbility<T>();
        return ability != nullptr;
    }
    // IsActive of the first ability that is a T; false when there is none.
    template <typename T>
    bool IsAbilityActive() const
    {
        const T* ability = GetAbility<T>();
        return ability != nullptr && ability->IsActive();
    }

    // The physics-step update: automatic starts and stops and the per-step hooks, in list order,
    // then UpdateActiveAbilities.
    void UpdateAbilities();
    // UpdateRotation then UpdatePosition of every active ability, in active-list order.
    void UpdateActiveAbilities();
    // PostUpdate of every active ability, in active-list order.
    void PostUpdateActiveAbilities();
    void PostUpdateAbilities() { PostUpdateActiveAbilities(); }
    // Writes the index of the last active ability that has one to "AbilityIndex".
    void UpdateAbilityAnimatorParameters();
    // Listener of "OnCharacterAbilityActive" on the own scene object: tells every active ability.
    void OnAbilityActive(Ability* ability, bool active);
    // "AbilityIntData" as the animation bridge has it (-1 when the controller is not humanoid).
    int GetAbilityIntData() const;
    // Writes "AbilityIntData", then reports as an error that a per-ability datum is not
    // implemented: nothing in the game keeps one.
    void SetAbilityIntData(int data);

    // Lifecycle, run by the component's own hooks: Initialize when created (takes the animation
    // bridge, initialises the abilities, then their OnInitialize, then subscribes), Deinitialize
    // when destroyed.
    void Initialize(CharacterLocomotion* character);
    void Deinitialize();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    std::vector<std::unique_ptr<Ability>> m_Abilities;
    std::vector<Ability*> m_ActiveAbilities;
    AnimatorMonitor* m_AnimatorMonitor = nullptr;
    // False until Initialize found the motor; without it every operation is refused.
    bool m_Initialized = false;
    bool m_Begun = false;
};

} // namespace chase
