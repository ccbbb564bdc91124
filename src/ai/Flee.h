#pragma once

#include "engine/behavior/NavMeshMovement.h"
#include "engine/behavior/SharedVariable.h"
#include "engine/math/Vector3.h"

namespace chase {

// "Flee": a survivor bot's roaming with its eyes open. While no living hunter is within
// m_AlertDistance it walks from one random waypoint of m_Waypoints to another, as "Patrol" does.
// When one is, it runs for the waypoint with the best outlook: the largest lead over the hunter
// that could get there first (how much farther that hunter has to go than the bot), plus
// m_SafetyWeight times the nearest hunter's distance from it; waypoints nearer than
// m_MinDistance are passed over so that the bot keeps moving. The choice is looked at again every
// m_Interval seconds and given up when a hunter would reach the waypoint first. Runs for as long
// as it is ticked (it never succeeds); fails when the list holds no live waypoint.
//
// Distances are straight lines on the ground plane: cheap enough to weigh every waypoint against
// every hunter twice a second for hundreds of bots, and close to the paths on an open map.
class Flee final : public engine::NavMeshMovement {
public:
    void BindFields(engine::FieldBinder& fields) override;
    void ResetDefaults() override;

    // The index in m_Waypoints of the waypoint being walked to; -1 before the first choice.
    int CurrentWaypoint() const { return m_Index; }
    // Whether the current waypoint was chosen to get away from a hunter.
    bool IsFleeing() const { return m_Fleeing; }

    // How waypoint `place` looks from `from` with the match's living hunters; a larger score is
    // better. Infinite lead and distance without hunters.
    struct Outlook {
        float Lead;
        float Nearest;
    };
    static Outlook Look(const engine::Vector3& from, const engine::Vector3& place);

protected:
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;

private:
    // Distance (m) from `position` to the nearest living hunter of the match; infinite if none.
    static float NearestHunter(const engine::Vector3& position);
    // The waypoint with the best outlook from `position`, or -1.
    int BestEscape(const engine::Vector3& position) const;
    // A random live waypoint other than the current one (or the current one if it is the only one).
    int RandomWaypoint() const;
    // Sets the destination to waypoint `index`; false when it cannot be walked to.
    bool Head(int index, bool fleeing);

    engine::SharedSceneObjectList m_Waypoints;
    engine::SharedFloat m_AlertDistance{8.0f};
    engine::SharedFloat m_Interval{0.5f};
    engine::SharedFloat m_MinDistance{3.0f};
    engine::SharedFloat m_SafetyWeight{0.5f};

    int m_Index = -1;
    bool m_Heading = false;
    bool m_Fleeing = false;
    // Game time (s) of the next look round.
    double m_NextLook = 0.0;
};

} // namespace chase
