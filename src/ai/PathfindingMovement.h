#pragma once

#include "src/abilities/Ability.h"

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace chase {

// The ability that walks a character along a computed path: in every physics step while it is
// active it hands the motor an input vector and a heading that a derived class works out from
// its path. Nothing else moves the character.
//
// While the motor is airborne and m_AllowMovementInAir is off, the motor gets input (0, 0) and
// yaw 0 instead.
class PathfindingMovement : public Ability {
public:
    static void Describe(engine::FieldList<PathfindingMovement>& fields);

    bool AllowMovementInAir() const { return m_AllowMovementInAir; }
    void SetAllowMovementInAir(bool allow) { m_AllowMovementInAir = allow; }

    // The motor input for this step: x sideways, y forwards, in the character's frame.
    virtual engine::Vector2 InputVector() const = 0;
    // Euler angles (degrees); only y, the heading to face, is used.
    virtual engine::Vector3 DeltaRotation() const = 0;
    virtual bool HasArrived() const = 0;
    // Asks for a path to `target`; false when none can be asked for.
    virtual bool SetDestination(const engine::Vector3& target) = 0;
    virtual engine::Vector3 GetDestination() const = 0;
    // Puts the path's start at `position`; the character itself is not moved.
    virtual void Teleport(const engine::Vector3& position) = 0;
    // The rotation to face on arrival; nothing here.
    virtual void SetDestinationRotation(const engine::Quaternion& rotation);

    // The input to the motor's input vector.
    void UpdateAbility() override;
    // The heading to the motor's yaw.
    void UpdateRotation() override;

protected:
    PathfindingMovement() = default;

    // The motor steers now: always with m_AllowMovementInAir, else only on the ground.
    bool CanSteer() const;

    bool m_AllowMovementInAir = true;
};

} // namespace chase
