/*
 * Steps a frame counter once per poll and applies that frame's keys, counting on even without a
 * timeline.
 */
#include "src/locomotion/ScriptedInputPlayer.h"

#include "src/locomotion/ScriptedInputTimeline.h"

namespace chase {

// m_LastFrame reads the member m_Timeline, not the moved-from parameter, so m_Timeline must stay
// declared before it.
ScriptedInputPlayer::ScriptedInputPlayer(std::shared_ptr<const ScriptedInputTimeline> timeline)
    : m_Timeline(std::move(timeline)), m_LastFrame(m_Timeline != nullptr ? m_Timeline->LastFrame() : -1)
{
}

void ScriptedInputPlayer::PollInput()
{
    if (m_Timeline != nullptr) {
        m_Timeline->Apply(m_Frame);
    }
    ++m_Frame;
}

bool ScriptedInputPlayer::Finished() const { return m_Frame > m_LastFrame; }

} // namespace chase
