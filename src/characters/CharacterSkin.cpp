#include "src/characters/CharacterSkin.h"

#include "src/camera/ThirdPersonObject.h"
#include "src/core/EventHandler.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/animation/AnimationController.h"
#include "engine/core/SceneObject.h"

namespace chase {

namespace {

using EventAction = engine::Callback<void(std::string_view)>;

} // namespace

void CharacterSkin::Attach(chase::CharacterLocomotion* characterLocomotion)
{
    m_CharacterLocomotion = characterLocomotion;
    if (IsActiveAndEnabled()) {
        FollowWearer();
    }
}

void CharacterSkin::FollowWearer()
{
    const chase::CharacterLocomotion* wearer = m_CharacterLocomotion.Get();
    ThirdPersonObject::FollowCharacterAll(GetSceneObject(), wearer != nullptr ? &wearer->GetSceneObject() : nullptr);
}

chase::CharacterLocomotion* CharacterSkin::CharacterLocomotion() const { return m_CharacterLocomotion.Get(); }

void CharacterSkin::ExecuteEvent(std::string_view eventName)
{
    if (const chase::CharacterLocomotion* locomotion = m_CharacterLocomotion.Get()) {
        EventHandler::Execute<>(&locomotion->GetSceneObject(), eventName);
    }
}

void CharacterSkin::OnEnable()
{
    FollowWearer();
    // The body may be built after this component was first enabled (a sibling builds it when
    // created), so the controller is looked for until found.
    if (m_Controller) {
        return;
    }
    auto* controller = GetSceneObject().GetComponentInChildren<engine::AnimationController>(true);
    if (controller != nullptr) {
        m_Controller = controller;
        controller->EventRaised.AddListener(EventAction::Bind<&CharacterSkin::ExecuteEvent>(this));
    }
}

void CharacterSkin::OnDisable()
{
    // A skin put away (in the pool) stops hearing the perspective, and shows its meshes for
    // whoever wears it next. A skin that goes to sleep with its wearer (a hunter held back at
    // spawn: the skin's own object stays active) keeps hearing it, so that waking changes no
    // subscription. A skin being destroyed takes its meshes along.
    if (!GetSceneObject().IsDestroying() && !GetSceneObject().ActiveSelf()) {
        ThirdPersonObject::FollowCharacterAll(GetSceneObject(), nullptr);
    }
}

void CharacterSkin::OnDestroy()
{
    if (engine::AnimationController* controller = m_Controller.Get()) {
        controller->EventRaised.RemoveListener(EventAction::Bind<&CharacterSkin::ExecuteEvent>(this));
    }
}

} // namespace chase
