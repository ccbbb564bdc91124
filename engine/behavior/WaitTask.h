#pragma once

#include "engine/behavior/Action.h"
#include "engine/behavior/SharedVariable.h"

namespace engine {

// "Wait": runs for m_WaitTime seconds of game time, then succeeds; with m_RandomWait, for a
// duration drawn from [m_RandomWaitMin, m_RandomWaitMax] by the engine's generator each time it
// starts. It succeeds in the first tick whose game time is at least its start time plus the
// duration, so at 1/60 s frames a wait of 0.5 s started in frame n succeeds in frame n + 30.
class WaitTask final : public Action {
public:
    void BindFields(FieldBinder& fields) override;

protected:
    void OnStart() override;
    TaskStatus OnUpdate() override;

private:
    // Seconds (s); a negative duration counts as 0.
    SharedFloat m_WaitTime{1.0f};
    bool m_RandomWait = false;
    SharedFloat m_RandomWaitMin{1.0f};
    SharedFloat m_RandomWaitMax{1.0f};
    // Game time (s) at which the current run is over.
    double m_EndTime = 0.0;
};

} // namespace engine
