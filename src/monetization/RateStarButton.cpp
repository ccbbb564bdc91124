/*
 * Turns a press of the UIButton on the same object into a RateApplication call with this star's
 * number, adding the listener on creation and removing it on destruction.
 */
#include "src/monetization/RateStarButton.h"

#include "src/monetization/MonetizationManager.h"

#include "engine/assets/FieldList.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"

namespace chase {

using engine::Callback;

void RateStarButton::Describe(engine::FieldList<RateStarButton>& fields) { fields.Add("m_Stars", &RateStarButton::m_Stars); }

void RateStarButton::OnCreate()
{
    m_Button = GetComponent<engine::UIButton>();
    // Without a button the component stays but does nothing: m_Button remains null, which
    // OnDestroy tests before removing a listener.
    if (m_Button == nullptr) {
        engine::Log::Error("RateStarButton on '{}' needs a UIButton on the same object", GetSceneObject().Name());
        return;
    }
    m_Button->OnClick.AddListener(Callback<void()>::Bind<&RateStarButton::OnClick>(this));
}

void RateStarButton::OnDestroy()
{
    if (m_Button != nullptr) {
        m_Button->OnClick.RemoveListener(Callback<void()>::Bind<&RateStarButton::OnClick>(this));
    }
}

void RateStarButton::OnClick()
{
    // A press in a scene that has no manager is ignored.
    if (MonetizationManager* manager = MonetizationManager::Instance()) {
        manager->RateApplication(m_Stars);
    }
}

} // namespace chase
