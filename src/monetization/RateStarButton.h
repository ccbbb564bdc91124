#pragma once

#include "engine/core/Component.h"

#include <string_view>

namespace engine {
class UIButton;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

// One star of the rating popup: a press rates the app with m_Stars stars (1 for the first star).
// Needs a UIButton on the same object.
class RateStarButton : public engine::Component {
public:
    static void Describe(engine::FieldList<RateStarButton>& fields);
    std::string_view TypeName() const override { return "RateStarButton"; }

    int Stars() const { return m_Stars; }
    void OnClick();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::UIButton* m_Button = nullptr;
    int m_Stars = 1;
};

} // namespace chase
