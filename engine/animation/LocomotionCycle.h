#pragma once

#include "engine/math/Pose.h"
#include "engine/math/Vector3.h"

#include <string>
#include <string_view>

namespace engine {

class AnimationController;

// The procedural animation of a humanoid skin, driven by the controller's parameters:
//
// - "Horizontal", "Forward" (floats: the character's smoothed input, sideways and forwards; the
//   length of the pair is the movement amount, 1 for a walk, more for a run, less for a crouch)
//   and "IsMoving" (bool) drive a walking cycle. Each foot is planted on the ground for the
//   stance part of the cycle (it slides back under the body) and swings forward in the air for
//   the rest, rising StepHeight above its planted height; the feet are half a cycle apart. The
//   legs reach the feet by two-bone inverse kinematics, so the foot bones really are where the
//   cycle puts them. When "IsMoving" is false the cycle fades out and the feet stay still.
// - "AbilityIndex" (integer) selects an ability pose: the jump (a short crouch, then the
//   take-off event named JumpEventName, then the legs tucked in the air), the fall (legs tucked)
//   or the crouch (hips lowered by CrouchDepth, walking still works). Any other index walks.
//   "AbilityChange" (trigger) is consumed each frame it is set and restarts the pose of the
//   current index, so the same ability started again jumps again.
// - "IsDead" and "AbilityIntData" are declared for the game's use; the pose ignores them.
//
// Everything is computed from the parameters and the frame's delta time only, so the same
// sequence of frames gives the same pose. Distances are in metres in the skin's own space (the
// skin's origin is on the ground between the feet, y up, z forward).
class LocomotionCycle {
public:
    struct Settings {
        // The ability indices the character templates give their abilities; -1 for none.
        int JumpAbilityIndex = 1;
        int FallAbilityIndex = 2;
        int CrouchAbilityIndex = 3;

        // Walking cycles per second at a movement amount of 1, and at 3 (a run) or more.
        float WalkCycleRate = 1.1f;
        float RunCycleRate = 1.5f;
        // Length a foot travels over one stance at a movement amount of 1 (m); scaled by the
        // amount up to 1.5 times and shortened where the legs could not reach.
        float StrideLength = 0.5f;
        // Height of the swinging ankle above its planted height at mid-swing (m), at amount 1.
        float StepHeight = 0.12f;
        // Part of the cycle a foot spends in the air, in (0, 0.5].
        float SwingFraction = 0.45f;
        // How fast the walking cycle fades in and out (weight per second).
        float MoveBlendRate = 5.0f;
        // Hips lowered while standing (keeps the knees soft) and per unit of walking amount (m).
        float IdleHipDrop = 0.015f;
        float WalkHipDrop = 0.05f;
        // Up-and-down of the hips over a step at full weight (m).
        float HipBob = 0.02f;
        // Forward lean of the spine while walking (degrees); a run (movement amount 2 or more)
        // leans RunLeanShare more of it. A crouch bends the back by CrouchLean.
        float WalkLean = 6.0f;
        float RunLeanShare = 0.6f;
        float CrouchLean = 18.0f;
        // Arm swing either way of hanging (degrees) at full stride; arms held a little out.
        float ArmSwing = 28.0f;
        float ArmSpread = 8.0f;

        float CrouchDepth = 0.35f;
        float CrouchBlendRate = 6.0f;
        // The jump's crouch before the take-off (m) and its length (s); the event comes at its end.
        float JumpCrouchDepth = 0.1f;
        float JumpTakeOffTime = 0.12f;
        // How far the feet are drawn up towards the hips in the air (m), and how fast (per second).
        float AirTuckHeight = 0.25f;
        float AirBlendRate = 8.0f;
        // In the air: how far forwards the feet go (m), and the arms' turn forwards and out
        // (degrees) on top of hanging.
        float AirFootForward = 0.12f;
        float AirArmForward = 22.0f;
        float AirArmSpread = 22.0f;
        std::string JumpEventName = "OnAnimatorJump";
    };

    // The parameter names the cycle reads (the controller declares them).
    static constexpr std::string_view HorizontalName = "Horizontal";
    static constexpr std::string_view ForwardName = "Forward";
    static constexpr std::string_view IsMovingName = "IsMoving";
    static constexpr std::string_view IsDeadName = "IsDead";
    static constexpr std::string_view AbilityIndexName = "AbilityIndex";
    static constexpr std::string_view AbilityIntDataName = "AbilityIntData";
    static constexpr std::string_view AbilityChangeName = "AbilityChange";

    enum class PoseState { Walk, Jump, Fall, Crouch };

    Settings& GetSettings() { return m_Settings; }
    const Settings& GetSettings() const { return m_Settings; }

    // Measures the skeleton in its rest pose (the controller calls this when it binds a
    // humanoid skeleton) and restarts the cycle.
    void Bind(const AnimationController& controller);
    // Back to standing still at the start of the cycle.
    void Reset();
    // Reads the parameters, advances by deltaTime (s) and writes the bones' local poses.
    void Evaluate(AnimationController& controller, float deltaTime);

    PoseState State() const { return m_State; }
    // Position in the walking cycle, [0, 1); the left foot lifts at 1 - SwingFraction.
    float Phase() const { return m_Phase; }
    // 0 standing still ... 1 walking.
    float MoveWeight() const { return m_MoveWeight; }

private:
    struct Leg {
        Vector3 RestAnkle;      // skin space, where the foot is planted when standing
        float UpperLength = 0;  // hip joint to knee (m)
        float LowerLength = 0;  // knee to ankle (m)
        Quaternion FootRest;    // the foot's rest rotation in skin space
        // Fixed by the rest pose (the hips never turn): the hip joint's offset from the hips, the
        // upper leg's rest rotation and its unit direction towards the knee, all in skin space.
        Vector3 HipOffset;
        Quaternion UpperRestSkin;
        Vector3 KneeRestDirection;
    };
    struct FootPlacement {
        Vector3 Target; // skin space
        float Along = 0; // displacement along the walking direction (m), + ahead
    };

    void EnterState(int abilityIndex);
    void AdvanceWeights(bool moving, float deltaTime);
    FootPlacement PlaceFoot(int side, float stride, float lift) const;
    void PoseLeg(AnimationController& controller, int side, const Vector3& hipsPosition, const Vector3& target) const;
    void PoseUpperBody(AnimationController& controller, float leftAlong, float rightAlong, float stride) const;

    Settings m_Settings;
    bool m_Bound = false;
    Pose m_HipsParent;  // skin-space pose of the hips' parent (not animated)
    Vector3 m_HipsRest; // skin-space rest position of the hips
    // The products of rest rotations that every pose uses, worked out once at Bind by the same
    // operations a pose would do, so that the bones get the same values to the bit: the hips'
    // skin-space rotation and its inverse, the inverse of the hips' parent's, and the local
    // rotations of the bones that keep theirs (the neck and hands; the hips only move up and
    // down) as Transform::SetLocalRotation stores them.
    Quaternion m_HipsRotation;
    Quaternion m_HipsInverse;
    Quaternion m_HipsParentInverse;
    Quaternion m_HipsLocalRotation;
    Quaternion m_NeckLocalRotation;
    Quaternion m_HandLocalRotations[2]; // 0 left, 1 right
    Leg m_Legs[2];      // 0 left, 1 right

    PoseState m_State = PoseState::Walk;
    int m_StateIndex = 0;
    float m_StateTime = 0.0f;
    bool m_JumpEventRaised = false;
    float m_Phase = 0.0f;
    float m_MoveWeight = 0.0f;
    float m_MoveAmount = 0.0f;
    Vector3 m_Direction = Vector3::Forward();
    float m_CrouchWeight = 0.0f;
    float m_AirWeight = 0.0f;
    float m_JumpDip = 0.0f;
};

} // namespace engine
