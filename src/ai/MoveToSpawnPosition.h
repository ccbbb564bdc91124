#pragma once

#include "engine/behavior/NavMeshMovement.h"
#include "engine/math/Vector3.h"

namespace chase {

// "MoveToSpawnPosition": walks the bot back to where it stood when its tree was loaded (its
// spawn point: a bot's tree is loaded while it stands there). Succeeds on arrival; until then it
// asks for the destination again every tick and runs.
class MoveToSpawnPosition final : public engine::NavMeshMovement {
public:
    void ResetDefaults() override;

    engine::Vector3 Target() const { return m_SpawnPosition; }

protected:
    void OnAwake() override;
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;

private:
    engine::Vector3 m_SpawnPosition;
};

} // namespace chase
