/*
 * Holds the state and default behaviour of a character ability. A start or stop request goes to
 * CharacterAbilities, while a call with fromController set carries the change out: it flips the
 * active flag and runs the matching hook. Initialize has to come first, since it fills in the
 * component pointers the other methods rely on. The input checks only answer whether a button asks
 * for a start or stop; they change nothing.
 */
#include "src/abilities/Ability.h"

#include "src/abilities/CharacterAbilities.h"
#include "src/characters/BaseCharacter.h"
#include "src/locomotion/AnimatorMonitor.h"
#include "src/locomotion/CharacterLocomotion.h"
#include "src/network/INetworkInputBridge.h"
#include "src/network/INetworkPhysicsObject.h"

#include "engine/assets/FieldList.h"
#include "engine/core/SceneObject.h"

#include <cassert>

namespace chase {

void Ability::Describe(engine::FieldList<Ability>& fields)
{
    fields.Add("m_AbilityIndexParameter", &Ability::m_AbilityIndexParameter);
    fields.Add("m_StartType", &Ability::m_StartType);
    fields.Add("m_StopType", &Ability::m_StopType);
    fields.Add("m_InputNames", &Ability::m_InputNames);
    fields.Add("m_AllowPositionalInput", &Ability::m_AllowPositionalInput);
    fields.Add("m_AllowRotationalInput", &Ability::m_AllowRotationalInput);
}

void Ability::Initialize(CharacterLocomotion* locomotion)
{
    // The assert is gone in builds with NDEBUG, and the pointer is dereferenced just below, so
    // callers must never pass null.
    assert(locomotion != nullptr);
    m_CharacterLocomotion = locomotion;
    m_SceneObject = &locomotion->GetSceneObject();
    m_Transform = &m_SceneObject->GetTransform();
    // These lookups give null when the object lacks the component, so check each pointer before
    // use, as the methods below do.
    m_CharacterAbilities = m_SceneObject->GetComponent<CharacterAbilities>();
    m_NetworkPhysicsObject = m_SceneObject->GetComponent<INetworkPhysicsObject>();
    m_Character = m_SceneObject->GetComponent<BaseCharacter>();
    m_AnimatorMonitor = m_SceneObject->GetComponent<AnimatorMonitor>();
}

bool Ability::StartAbility() { return StartAbility(false); }

bool Ability::StartAbility(bool fromController)
{
    // The flag is set before the hook, so OnAbilityStarted already sees the ability as active.
    // CanStartAbility is not asked on this path; the caller must have decided already.
    if (fromController) {
        m_IsActive = true;
        OnAbilityStarted();
        return true;
    }
    return m_CharacterAbilities != nullptr && m_CharacterAbilities->TryStartAbility(this, false);
}

bool Ability::StopAbility() { return StopAbility(false, false); }

bool Ability::StopAbility(bool fromController, bool force)
{
    // The force argument has no effect here; it only matters for a request, where it is passed on
    // to TryStopAbility.
    if (fromController) {
        m_IsActive = false;
        OnAbilityStopped();
        return true;
    }
    return m_CharacterAbilities != nullptr && m_CharacterAbilities->TryStopAbility(this, force);
}

void Ability::SetAbilityIntDataParameter(int value)
{
    // Without a monitor, or when it does not report a human, the value is dropped silently.
    if (m_AnimatorMonitor != nullptr && m_AnimatorMonitor->IsHuman()) {
        m_AnimatorMonitor->SetAbilityIntDataParameter(value);
    }
}

// By default the only bar to starting is that the ability is already running.
bool Ability::CanStartAbility() { return !m_IsActive; }

bool Ability::CanStopAbility() { return true; }

// One matching name is enough. With no names, or a start type other than these two, the answer is
// false and input cannot start the ability.
bool Ability::CanInputStartAbility(const INetworkInputBridge& input)
{
    for (const std::string& name : m_InputNames) {
        if (m_StartType == AbilityStartType::ButtonDown && input.GetButtonDown(name)) {
            return true;
        }
        if (m_StartType == AbilityStartType::ButtonDownContinuous && input.GetButton(name)) {
            return true;
        }
    }
    return false;
}

// Mirrors the start check with the stop type: ButtonDown makes a fresh press of the same button
// stop the ability, ButtonUp makes letting go stop it.
bool Ability::CanInputStopAbility(const INetworkInputBridge& input)
{
    for (const std::string& name : m_InputNames) {
        if (m_StopType == AbilityStopType::ButtonDown && input.GetButtonDown(name)) {
            return true;
        }
        if (m_StopType == AbilityStopType::ButtonUp && input.GetButtonUp(name)) {
            return true;
        }
    }
    return false;
}

void Ability::OnAbilityActive(Ability* /*ability*/, bool /*isActive*/) {}

// False here and in ShouldStopActiveAbility means that, by default, an ability neither blocks
// others from starting nor asks for running ones to stop.
bool Ability::ShouldBlockAbilityStart(Ability* /*startingAbility*/) { return false; }

bool Ability::ShouldStopActiveAbility(Ability* /*activeAbility*/) { return false; }

// This and the hooks below do nothing by default, so an ability needs to supply only the ones it
// uses.
void Ability::UpdateAbility() {}

void Ability::UpdateInactiveAbility() {}

void Ability::UpdatePosition() {}

void Ability::UpdateRotation() {}

void Ability::PostUpdate() {}

void Ability::OnAbilityStarted() {}

void Ability::OnAbilityStopped() {}

void Ability::OnInitialize() {}

void Ability::OnBegin() {}

void Ability::OnDeinitialize() {}

void Ability::OnVolumeEnter(engine::Collider& /*other*/) {}

void Ability::OnVolumeExit(engine::Collider& /*other*/) {}

// This flag and the rotational one are returned as set, whether or not the ability is active.
bool Ability::GetAllowPositionalInput() const { return m_AllowPositionalInput; }

bool Ability::GetAllowRotationalInput() const { return m_AllowRotationalInput; }

} // namespace chase
