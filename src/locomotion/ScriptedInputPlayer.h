#pragma once

#include "engine/core/Runtime.h"

#include <cstdint>
#include <memory>

namespace chase {

class ScriptedInputTimeline;

// Plays a ScriptedInputTimeline into the engine's scripted input device, one timeline frame per
// runtime frame, starting with the first frame after it was added. Add it to the runtime before
// the InputSystem, which publishes the values in the same frame:
//
//     ScriptedInputPlayer script(timeline);
//     runtime.AddSystem(script);
//     runtime.AddSystem(inputSystem);
//
// The scripted values hold after the last key; ClearScripted on the engine's input ends them.
class ScriptedInputPlayer final : public engine::RuntimeSystem {
public:
    explicit ScriptedInputPlayer(std::shared_ptr<const ScriptedInputTimeline> timeline);

    void PollInput() override;

    // The next timeline frame to play.
    std::int64_t Frame() const { return m_Frame; }
    // Every key has been played.
    bool Finished() const;

private:
    std::shared_ptr<const ScriptedInputTimeline> m_Timeline;
    std::int64_t m_Frame = 0;
    std::int64_t m_LastFrame = -1;
};

} // namespace chase
