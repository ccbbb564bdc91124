/*
 * Runs a character's abilities around two lists: the owned one, fixed in order after creation, and
 * the active one, which grows at the back on a start and shrinks on a stop. TryStartAbility and
 * TryStopAbility change the active list, the ability's flag and the animation parameters together,
 * then raise an event that comes back through OnAbilityActive to the abilities still active.
 * Initialize has to succeed before the protocol or UpdateAbilities does anything.
 */
#include "src/abilities/CharacterAbilities.h"

#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/locomotion/AnimatorMonitor.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/assets/FieldList.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace chase {

namespace {

using AbilityActiveAction = engine::Callback<void(Ability*, bool)>;

} // namespace

void CharacterAbilities::Describe(engine::FieldList<CharacterAbilities>& fields)
{
    fields.Add("m_Abilities", &CharacterAbilities::m_Abilities);
}

// --- Protocol ---

bool CharacterAbilities::TryStartAbility(Ability* ability, bool force)
{
    if (!m_Initialized || ability == nullptr) {
        return false;
    }
    // CanStartAbility is asked even when force is true, because it may do work the start relies
    // on: Attack finds its target there.
    if (!ability->CanStartAbility() && !force) {
        return false;
    }
    // Blocking is asked before anything changes, so a refused start leaves no trace.
    for (Ability* active : m_ActiveAbilities) {
        if (active->ShouldBlockAbilityStart(ability)) {
            return false;
        }
    }
    // Backwards, so that removals do not skip entries.
    for (std::size_t i = m_ActiveAbilities.size(); i-- > 0;) {
        // Stopping one ability runs hooks and listeners that may stop others, so the size is
        // compared again. With three active, if the stop at i = 2 removes two entries, i = 1 is
        // past the end and is skipped, and i = 0 is still asked.
        if (i < m_ActiveAbilities.size() && ability->ShouldStopActiveAbility(m_ActiveAbilities[i])) {
            TryStopAbility(m_ActiveAbilities[i], true);
        }
    }
    // Has to follow the stops above, since TryStopAbility resets the index. When an ability with
    // index 1 replaces one with index 2, the parameter goes from 2 to -1 and then to 1.
    if (ability->AbilityIndexParameter() != -1 && m_AnimatorMonitor != nullptr) {
        m_AnimatorMonitor->SetAbilityIndexParameter(ability->AbilityIndexParameter());
    }
    // The list and the flag are updated before the hook and the event, so code called from either
    // already sees the ability as running.
    m_ActiveAbilities.push_back(ability);
    ability->SetIsActive(true);
    ability->OnAbilityStarted();
    EventHandler::Execute(&GetSceneObject(), CharacterEvents::OnCharacterAbilityActive, ability, true);
    return true;
}

bool CharacterAbilities::TryStopAbility(Ability* ability, bool force)
{
    if (!m_Initialized || ability == nullptr || !ability->IsActive()) {
        return false;
    }
    if (!force && !ability->CanStopAbility()) {
        return false;
    }
    // An ability without an index leaves both parameters alone, so its stop does not disturb the
    // animation of another one that is still active.
    const bool drivesAnimator = ability->AbilityIndexParameter() != -1;
    if (drivesAnimator && m_AnimatorMonitor != nullptr) {
        m_AnimatorMonitor->SetAbilityIndexParameter(-1);
        m_AnimatorMonitor->SetAbilityIntDataParameter(-1);
    }
    const auto found = std::find(m_ActiveAbilities.begin(), m_ActiveAbilities.end(), ability);
    if (found != m_ActiveAbilities.end()) {
        m_ActiveAbilities.erase(found);
    }
    // By now the ability is out of the list and marked inactive, so a repeated stop from the hook
    // or a listener is refused at the top instead of recursing.
    ability->SetIsActive(false);
    ability->OnAbilityStopped();
    EventHandler::Execute(&GetSceneObject(), CharacterEvents::OnCharacterAbilityActive, ability, false);
    // Another active ability with an index takes the parameter back.
    if (drivesAnimator) {
        UpdateAbilityAnimatorParameters();
    }
    return true;
}

// --- Lookup ---

Ability* CharacterAbilities::GetAbility(std::type_index type) const
{
    for (const std::unique_ptr<Ability>& ability : m_Abilities) {
        // Dereferencing gives the run-time class, as Ability is polymorphic. The match is exact:
        // asking for DetectObjectBase does not find an Attack, while the template GetAbility does.
        if (std::type_index(typeid(*ability)) == type) {
            return ability.get();
        }
    }
    return nullptr;
}

// --- Updates ---

void CharacterAbilities::UpdateAbilities()
{
    if (!m_Initialized) {
        return;
    }
    for (const std::unique_ptr<Ability>& owned : m_Abilities) {
        Ability* ability = owned.get();
        // One try per step, chosen by the state now: a stopped ability is not restarted here.
        if (ability->IsActive()) {
            if (ability->StopType() == Ability::AbilityStopType::Automatic) {
                TryStopAbility(ability, false);
            }
        } else if (ability->StartType() == Ability::AbilityStartType::Automatic) {
            TryStartAbility(ability, false);
        }
        // Read again: a start above runs UpdateAbility in this same step.
        if (ability->IsActive()) {
            ability->UpdateAbility();
        } else {
            // An ability stopped just above lands here in the same step, so each one gets exactly
            // one of the two hooks per step.
            ability->UpdateInactiveAbility();
        }
    }
    UpdateActiveAbilities();
}

void CharacterAbilities::UpdateActiveAbilities()
{
    // Removing entry i moves its successor into the same slot. With A, B, C active, if A stopped
    // itself in UpdateRotation, B would get UpdatePosition without its rotation, and the loop
    // would go on with C.
    for (std::size_t i = 0; i < m_ActiveAbilities.size(); ++i) {
        m_ActiveAbilities[i]->UpdateRotation();
        // The bound check again: a hook that broke the rule and stopped an ability shortens the list.
        if (i < m_ActiveAbilities.size()) {
            m_ActiveAbilities[i]->UpdatePosition();
        }
    }
}

void CharacterAbilities::PostUpdateActiveAbilities()
{
    for (std::size_t i = 0; i < m_ActiveAbilities.size(); ++i) {
        m_ActiveAbilities[i]->PostUpdate();
    }
}

void CharacterAbilities::UpdateAbilityAnimatorParameters()
{
    if (m_AnimatorMonitor == nullptr) {
        return;
    }
    // The last write wins, so the most recent start with an index decides: indices 3, -1, 5 in the
    // list leave 5. If no active ability has one, nothing is written and the -1 from
    // TryStopAbility stays.
    for (const Ability* ability : m_ActiveAbilities) {
        if (ability->AbilityIndexParameter() != -1) {
            m_AnimatorMonitor->SetAbilityIndexParameter(ability->AbilityIndexParameter());
        }
    }
}

void CharacterAbilities::OnAbilityActive(Ability* ability, bool active)
{
    for (std::size_t i = 0; i < m_ActiveAbilities.size(); ++i) {
        m_ActiveAbilities[i]->OnAbilityActive(ability, active);
    }
}

int CharacterAbilities::GetAbilityIntData() const
{
    return m_AnimatorMonitor != nullptr ? m_AnimatorMonitor->GetAbilityIntDataParameter() : -1;
}

void CharacterAbilities::SetAbilityIntData(int data)
{
    if (m_AnimatorMonitor != nullptr) {
        m_AnimatorMonitor->SetAbilityIntDataParameter(data);
    }
    engine::Log::Error("Implement Ability.AbilityIntData and update it in UpdateAbilityAnimatorParameters");
}

// --- Lifecycle ---

void CharacterAbilities::Initialize(CharacterLocomotion* character)
{
    // A second pass would run every OnInitialize again and repeat the subscription.
    if (m_Initialized) {
        engine::Log::Error("CharacterAbilities on '{}' is already initialised; Initialize is ignored",
                           GetSceneObject().Name());
        return;
    }
    if (character == nullptr) {
        engine::Log::Error("CharacterAbilities on '{}' needs a CharacterLocomotion on the same scene object; its "
                           "abilities stay off",
                           GetSceneObject().Name());
        return;
    }
    m_AnimatorMonitor = character->GetSceneObject().GetComponent<AnimatorMonitor>();
    // Room for every ability, so that starting one never allocates.
    m_ActiveAbilities.reserve(m_Abilities.size());
    for (const std::unique_ptr<Ability>& ability : m_Abilities) {
        ability->Initialize(character);
    }
    // Set between the two loops: every ability has its references by now, and an OnInitialize hook
    // can already use the protocol. The manager subscribes only afterwards, so a start made in
    // such a hook is not passed on through OnAbilityActive.
    m_Initialized = true;
    for (const std::unique_ptr<Ability>& ability : m_Abilities) {
        ability->OnInitialize();
    }
    EventHandler::Subscribe(&GetSceneObject(), CharacterEvents::OnCharacterAbilityActive,
                            AbilityActiveAction::Bind<&CharacterAbilities::OnAbilityActive>(this));
}

void CharacterAbilities::Deinitialize()
{
    if (!m_Initialized) {
        return;
    }
    // Active abilities are not stopped here and get no OnAbilityStopped, so whatever must be
    // released at destruction belongs in OnDeinitialize. The manager still counts as initialised
    // while these hooks run.
    for (const std::unique_ptr<Ability>& ability : m_Abilities) {
        ability->OnDeinitialize();
    }
    EventHandler::Unsubscribe(&GetSceneObject(), CharacterEvents::OnCharacterAbilityActive,
                              AbilityActiveAction::Bind<&CharacterAbilities::OnAbilityActive>(this));
    m_Initialized = false;
}

void CharacterAbilities::OnCreate()
{
    // Null entries are what a bad list element leaves behind; the rest of the code trusts the list.
    std::erase_if(m_Abilities, [](const std::unique_ptr<Ability>& ability) { return ability == nullptr; });
    // Comes after the null entries are removed, because Initialize dereferences each element. A
    // missing motor arrives there as null and is reported.
    Initialize(GetComponent<CharacterLocomotion>());
}

void CharacterAbilities::OnEnable()
{
    // m_Begun is never reset, so disabling and enabling the character again does not repeat
    // OnBegin.
    if (m_Begun || !m_Initialized) {
        return;
    }
    m_Begun = true;
    for (const std::unique_ptr<Ability>& ability : m_Abilities) {
        ability->OnBegin();
    }
}

void CharacterAbilities::OnDestroy() { Deinitialize(); }

void CharacterAbilities::OnTriggerEnter(engine::Collider& other)
{
    for (const std::unique_ptr<Ability>& ability : m_Abilities) {
        ability->OnVolumeEnter(other);
    }
}

void CharacterAbilities::OnTriggerExit(engine::Collider& other)
{
    // Goes to the same abilities as the enter, so one that was stopped inside a volume still hears
    // that it left.
    for (const std::unique_ptr<Ability>& ability : m_Abilities) {
        ability->OnVolumeExit(other);
    }
}

} // namespace chase
