#pragma once

#include "engine/behavior/Condition.h"
#include "engine/behavior/SharedVariable.h"

namespace chase {

// "IsAlive": Success when m_Target holds a scene object with a living character on it; Failure
// otherwise (nothing held, no character there, no Health, dead).
class IsAlive final : public engine::Condition {
public:
    void BindFields(engine::FieldBinder& fields) override;

protected:
    engine::TaskStatus OnUpdate() override;

private:
    engine::SharedSceneObject m_Target;
};

} // namespace chase
