#pragma once

#include "engine/behavior/NavMeshMovement.h"
#include "engine/behavior/SharedVariable.h"
#include "engine/math/Vector3.h"

namespace chase {

// "MoveTo": walks the bot to `target` (the position of that scene object, followed as it moves)
// or, when `target` holds none, to `targetPosition`. Succeeds on arrival; until then it asks for
// the destination again every tick and runs, also when the target cannot be reached.
class MoveTo final : public engine::NavMeshMovement {
public:
    void BindFields(engine::FieldBinder& fields) override;
    void ResetDefaults() override;

    // Where to go now.
    engine::Vector3 Target() const;

protected:
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;

private:
    engine::SharedSceneObject target;
    engine::SharedVector3 targetPosition;
};

} // namespace chase
