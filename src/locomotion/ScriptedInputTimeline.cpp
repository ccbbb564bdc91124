/*
 * Stores axis and button keys in two unsorted lists and replays them by frame number into the
 * engine's scripted input. Apply and LastFrame scan both lists in full, so keys may be added in
 * any frame order.
 */
#include "src/locomotion/ScriptedInputTimeline.h"

#include "engine/assets/FieldList.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include <algorithm>

namespace chase {

// The quoted names are the keys used in the data asset, so renaming one here breaks assets already
// written.
void ScriptedInputTimeline::AxisKey::Describe(engine::FieldList<AxisKey>& fields)
{
    fields.Add("m_Frame", &AxisKey::m_Frame);
    fields.Add("m_Name", &AxisKey::m_Name);
    fields.Add("m_Value", &AxisKey::m_Value);
}

void ScriptedInputTimeline::ButtonKey::Describe(engine::FieldList<ButtonKey>& fields)
{
    fields.Add("m_Frame", &ButtonKey::m_Frame);
    fields.Add("m_Name", &ButtonKey::m_Name);
    fields.Add("m_Down", &ButtonKey::m_Down);
}

void ScriptedInputTimeline::Describe(engine::FieldList<ScriptedInputTimeline>& fields)
{
    fields.Add("m_AxisKeys", &ScriptedInputTimeline::m_AxisKeys);
    fields.Add("m_ButtonKeys", &ScriptedInputTimeline::m_ButtonKeys);
}

void ScriptedInputTimeline::SetAxis(std::int64_t frame, std::string_view name, float value)
{
    if (frame < 0) {
        engine::Log::Error("ScriptedInputTimeline.SetAxis: frame {} of '{}' is before the first frame (0)", frame,
                           name);
        return;
    }
    // Appended without looking for an earlier key of the same name and frame; both stay in the
    // list, and Apply sends the later one last.
    m_AxisKeys.push_back({frame, std::string(name), value});
}

void ScriptedInputTimeline::SetButton(std::int64_t frame, std::string_view name, bool down)
{
    if (frame < 0) {
        engine::Log::Error("ScriptedInputTimeline.SetButton: frame {} of '{}' is before the first frame (0)", frame,
                           name);
        return;
    }
    m_ButtonKeys.push_back({frame, std::string(name), down});
}

void ScriptedInputTimeline::Apply(std::int64_t frame) const
{
    for (const AxisKey& key : m_AxisKeys) {
        // An exact match, so the caller must pass through each frame: the keys of a skipped frame
        // are not sent later.
        if (key.m_Frame == frame) {
            engine::Input::SetScriptedAxis(key.m_Name, key.m_Value);
        }
    }
    for (const ButtonKey& key : m_ButtonKeys) {
        if (key.m_Frame == frame) {
            engine::Input::SetScriptedButton(key.m_Name, key.m_Down);
        }
    }
}

std::int64_t ScriptedInputTimeline::LastFrame() const
{
    // Starting at -1 puts the end of an empty timeline before frame 0, so a player of it counts as
    // finished at once.
    std::int64_t last = -1;
    for (const AxisKey& key : m_AxisKeys) {
        last = std::max(last, key.m_Frame);
    }
    for (const ButtonKey& key : m_ButtonKeys) {
        last = std::max(last, key.m_Frame);
    }
    return last;
}

} // namespace chase
