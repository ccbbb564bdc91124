#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Collider;
class SceneObject;
class Transform;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

class AnimatorMonitor;
class BaseCharacter;
class CharacterAbilities;
class CharacterLocomotion;
class INetworkInputBridge;
class INetworkPhysicsObject;

// One self-contained piece of character behaviour (jump, fall, crouch, run, ...) that the
// character's CharacterAbilities starts and stops. Abilities are plain objects configured in the
// character template's ability list (`"m_Abilities": [{"type": "Jump", ...}]`), owned by the
// manager; they reach the character through the references Initialize sets.
//
// Protocol: start and stop go through CharacterAbilities::TryStartAbility / TryStopAbility, which
// ask CanStartAbility / CanStopAbility, let the active abilities block or be stopped, keep the
// active list and the animation parameters, and raise "OnCharacterAbilityActive". Every physics
// step the manager runs, for each ability in list order, the automatic start or stop and then
// UpdateAbility (active) or UpdateInactiveAbility (inactive); then UpdateRotation and
// UpdatePosition of the active ones. These hooks run between the motor's Move and its
// UpdateLocomotion, so what they write into the motor is consumed in the same step.
class Ability {
public:
    // How the ability is started.
    enum class AbilityStartType : std::int32_t {
        Manual = 0,               // only by code
        Automatic = 1,            // tried by the manager in every physics step while inactive
        ButtonDown = 2,           // in the frame one of its input buttons is pressed
        ButtonDownContinuous = 3, // in any frame one of its input buttons is held
    };
    // How the ability is stopped.
    enum class AbilityStopType : std::int32_t {
        Manual = 0,     // only by code
        Automatic = 1,  // tried by the manager in every physics step while active
        ButtonDown = 2, // in the frame one of its input buttons is pressed
        ButtonUp = 3,   // in the frame one of its input buttons is released
    };

    static void Describe(engine::FieldList<Ability>& fields);

    virtual ~Ability() = default;
    Ability(const Ability&) = delete;
    Ability& operator=(const Ability&) = delete;

    // Running; only the manager (or StartAbility/StopAbility with fromController) changes it.
    bool IsActive() const { return m_IsActive; }
    void SetIsActive(bool isActive) { m_IsActive = isActive; }
    AbilityStartType StartType() const { return m_StartType; }
    AbilityStopType StopType() const { return m_StopType; }
    // "AbilityIndex" value while running; -1 when the ability does not drive the animation.
    int AbilityIndexParameter() const { return m_AbilityIndexParameter; }
    const std::vector<std::string>& InputNames() const { return m_InputNames; }
    bool AllowPositionalInput() const { return GetAllowPositionalInput(); }
    bool AllowRotationalInput() const { return GetAllowRotationalInput(); }

    // Takes the character's parts from the motor's scene object. Called once by the manager,
    // before OnInitialize.
    void Initialize(CharacterLocomotion* locomotion);

    // Through the manager: TryStartAbility(this, false).
    bool StartAbility();
    // With fromController true only IsActive and OnAbilityStarted, none of the protocol.
    bool StartAbility(bool fromController);
    // Through the manager: TryStopAbility(this, false).
    bool StopAbility();
    // With fromController true only IsActive and OnAbilityStopped; otherwise
    // TryStopAbility(this, force).
    bool StopAbility(bool fromController, bool force);
    // Writes "AbilityIntData" when the character's animation controller is humanoid.
    void SetAbilityIntDataParameter(int value);

    // --- Hooks, with the base behaviour ---

    // True while inactive.
    virtual bool CanStartAbility();
    // True.
    virtual bool CanStopAbility();
    // Whether button input starts (stops) the ability this frame, by its start (stop) type and
    // input names; Manual and Automatic never react to input.
    virtual bool CanInputStartAbility(const INetworkInputBridge& input);
    virtual bool CanInputStopAbility(const INetworkInputBridge& input);
    // Some ability of the character started (isActive true) or stopped. Only active abilities
    // hear it; a starting ability hears its own start, a stopping one not its own stop.
    virtual void OnAbilityActive(Ability* ability, bool isActive);
    // Asked of every active ability when startingAbility wants to start; true refuses the start.
    virtual bool ShouldBlockAbilityStart(Ability* startingAbility);
    // Asked of this (starting) ability for every active one; true stops that one (forced).
    virtual bool ShouldStopActiveAbility(Ability* activeAbility);
    // Once per physics step while active / inactive.
    virtual void UpdateAbility();
    virtual void UpdateInactiveAbility();
    // Once per physics step while active, after every ability's UpdateAbility: rotation first.
    virtual void UpdatePosition();
    virtual void UpdateRotation();
    // Once per frame while active, after every per-frame update.
    virtual void PostUpdate();
    virtual void OnAbilityStarted();
    virtual void OnAbilityStopped();
    // Once, after every ability of the manager was initialised (siblings can be looked up).
    virtual void OnInitialize();
    // Once, when the manager is first enabled.
    virtual void OnBegin();
    // Once, when the manager is destroyed: undo what OnInitialize set up.
    virtual void OnDeinitialize();
    // A trigger contact of the character with `other` began / ended (active or not).
    virtual void OnVolumeEnter(engine::Collider& other);
    virtual void OnVolumeExit(engine::Collider& other);
    virtual bool GetAllowPositionalInput() const;
    virtual bool GetAllowRotationalInput() const;

protected:
    Ability() = default;

    // Set per ability on the character template.
    int m_AbilityIndexParameter = -1;
    AbilityStartType m_StartType = AbilityStartType::Manual;
    AbilityStopType m_StopType = AbilityStopType::Manual;
    std::vector<std::string> m_InputNames;
    bool m_AllowPositionalInput = true;
    bool m_AllowRotationalInput = true;

    // Set by Initialize: the character's parts, none owned. m_SceneObject is the scope of every
    // character-level event an ability raises or hears.
    engine::Transform* m_Transform = nullptr;
    engine::SceneObject* m_SceneObject = nullptr;
    CharacterLocomotion* m_CharacterLocomotion = nullptr;
    CharacterAbilities* m_CharacterAbilities = nullptr;
    BaseCharacter* m_Character = nullptr;
    INetworkPhysicsObject* m_NetworkPhysicsObject = nullptr;
    AnimatorMonitor* m_AnimatorMonitor = nullptr;

private:
    bool m_IsActive = false;
};

} // namespace chase
