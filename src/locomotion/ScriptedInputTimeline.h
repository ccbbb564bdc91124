#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
template <typename T>
class FieldList;
}

namespace chase {

// A timeline of named axis and button values by frame, for headless runs and tests: a value set
// at a frame holds until a later key of the same name changes it (as the engine's scripted input
// device holds it). Frames count from 0, the first frame played. Also a data asset:
//
//     {"type": "ScriptedInputTimeline",
//      "m_AxisKeys":   [{"m_Frame": 0, "m_Name": "Vertical", "m_Value": 1},
//                       {"m_Frame": 120, "m_Name": "Vertical", "m_Value": 0}],
//      "m_ButtonKeys": [{"m_Frame": 60, "m_Name": "Jump", "m_Down": true},
//                       {"m_Frame": 61, "m_Name": "Jump", "m_Down": false}]}
class ScriptedInputTimeline {
public:
    struct AxisKey {
        static void Describe(engine::FieldList<AxisKey>& fields);
        std::int64_t m_Frame = 0;
        std::string m_Name;
        float m_Value = 0.0f; // raw axis value, -1..1 for the movement axes
    };
    struct ButtonKey {
        static void Describe(engine::FieldList<ButtonKey>& fields);
        std::int64_t m_Frame = 0;
        std::string m_Name;
        bool m_Down = false; // held from this frame on
    };

    static void Describe(engine::FieldList<ScriptedInputTimeline>& fields);

    // Keys; a negative frame is refused with a logged error.
    void SetAxis(std::int64_t frame, std::string_view name, float value);
    void SetButton(std::int64_t frame, std::string_view name, bool down);
    // Hands the keys of exactly `frame` to the engine's scripted input device, in the order they
    // were given (a later key of the same name and frame wins). Allocates nothing.
    void Apply(std::int64_t frame) const;
    // The frame of the latest key; -1 when there is none.
    std::int64_t LastFrame() const;

private:
    std::vector<AxisKey> m_AxisKeys;
    std::vector<ButtonKey> m_ButtonKeys;
};

} // namespace chase
