/*
 * Keeps the look source announced on the character's scene object for derived abilities. The event
 * handler stores it with a weak handle if it is a component, and LookSource consults that handle
 * before giving out the pointer. A derived class that overrides OnInitialize or OnDeinitialize has
 * to call the version here, or the subscription is not made or not removed.
 */
#include "src/abilities/DetectObjectBase.h"

#include "src/camera/ILookSource.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace chase {

namespace {

using LookSourceAction = engine::Callback<void(ILookSource*)>;

} // namespace

ILookSource* DetectObjectBase::LookSource() const
{
    // A source that is no component has no handle to expire, so its raw pointer is returned as it
    // was announced.
    return m_LookSourceIsComponent && !m_LookSourceComponent ? nullptr : m_LookSource;
}

void DetectObjectBase::OnCharacterAttachLookSource(ILookSource* lookSource)
{
    m_LookSource = lookSource;
    // A null announcement casts to null, which clears the handle and the flag, so LookSource
    // returns null again.
    auto* component = dynamic_cast<engine::Component*>(lookSource);
    m_LookSourceComponent = component;
    m_LookSourceIsComponent = component != nullptr;
}

void DetectObjectBase::OnInitialize()
{
    Ability::OnInitialize();
    EventHandler::Subscribe(m_SceneObject, CharacterEvents::OnCharacterAttachLookSource,
                            LookSourceAction::Bind<&DetectObjectBase::OnCharacterAttachLookSource>(this));
}

void DetectObjectBase::OnDeinitialize()
{
    Ability::OnDeinitialize();
    EventHandler::Unsubscribe(m_SceneObject, CharacterEvents::OnCharacterAttachLookSource,
                              LookSourceAction::Bind<&DetectObjectBase::OnCharacterAttachLookSource>(this));
}

} // namespace chase
