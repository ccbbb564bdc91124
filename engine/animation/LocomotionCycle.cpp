#include "engine/animation/LocomotionCycle.h"

#include "engine/animation/AnimationController.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr int Left = 0;
constexpr int Right = 1;

constexpr HumanBone UpperLeg[2] = {HumanBone::LeftUpperLeg, HumanBone::RightUpperLeg};
constexpr HumanBone LowerLeg[2] = {HumanBone::LeftLowerLeg, HumanBone::RightLowerLeg};
constexpr HumanBone Foot[2] = {HumanBone::LeftFoot, HumanBone::RightFoot};

// The legs never stretch beyond this share of their length, so the knee keeps a direction.
constexpr float MaxReach = 0.999f;

constexpr int HorizontalId = AnimationController::StringToHash(LocomotionCycle::HorizontalName);
constexpr int ForwardId = AnimationController::StringToHash(LocomotionCycle::ForwardName);
constexpr int IsMovingId = AnimationController::StringToHash(LocomotionCycle::IsMovingName);
constexpr int AbilityIndexId = AnimationController::StringToHash(LocomotionCycle::AbilityIndexName);
constexpr int AbilityChangeId = AnimationController::StringToHash(LocomotionCycle::AbilityChangeName);

float SmoothStep(float t)
{
    t = Mathf::Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

// The swing's height profile over u in [0, 1]: up quickly (peak at 0.3), down slowly, so that a
// foot spends most of its swing coming down (footstep detection counts the downward steps).
float SwingLift(float u)
{
    constexpr float peak = 0.3f;
    const float g = u < peak ? 0.5f * u / peak : 0.5f + 0.5f * (u - peak) / (1.0f - peak);
    return std::sin(Mathf::Pi * Mathf::Clamp01(g));
}

// The skin-space pose of `bone` from the local poses up to (not including) `root`.
Pose SkinSpacePose(const Transform& bone, const Transform& root)
{
    Pose pose{bone.LocalPosition(), bone.LocalRotation()};
    for (const Transform* at = bone.Parent(); at != nullptr && at != &root; at = at->Parent()) {
        pose.Position = at->LocalPosition() + at->LocalRotation() * pose.Position;
        pose.Rotation = at->LocalRotation() * pose.Rotation;
    }
    return pose;
}

// Two-bone inverse kinematics: the knee of a chain from `hip` (lengths upper, lower) that puts
// the end as close to `target` as the chain reaches, bending towards `pole`. Returns the knee;
// `end` receives the reached end point.
Vector3 SolveKnee(const Vector3& hip, const Vector3& target, float upper, float lower, const Vector3& pole,
                  Vector3& end)
{
    Vector3 toTarget = target - hip;
    float distance = toTarget.Magnitude();
    const Vector3 direction = distance > Mathf::Epsilon ? toTarget / distance : Vector3::Down();
    distance = Mathf::Clamp(distance, std::abs(upper - lower) + 1e-4f, (upper + lower) * MaxReach);
    end = hip + direction * distance;

    const float cosine =
        Mathf::Clamp((upper * upper + distance * distance - lower * lower) / (2.0f * upper * distance), -1.0f, 1.0f);
    const float sine = std::sqrt(1.0f - cosine * cosine);
    Vector3 bend = Vector3::ProjectOnPlane(pole, direction).Normalized();
    if (bend == Vector3::Zero()) {
        bend = Vector3::ProjectOnPlane(Vector3::Forward(), direction).Normalized();
    }
    return hip + (direction * cosine + bend * sine) * upper;
}

bool SameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }
bool SameBits(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof(Quaternion)) == 0; }

// Gives a bone the local rotation `rotation`, of which `stored` is what the transform keeps (its
// normalised value), unless the bone holds exactly that already: writing it again would change
// nothing but the transform's revision, and costs a normalisation.
void KeepLocalRotation(Transform& bone, const Quaternion& rotation, const Quaternion& stored)
{
    if (!SameBits(bone.LocalRotation(), stored)) {
        bone.SetLocalRotation(rotation);
    }
}

void KeepLocalPose(Transform& bone, const Pose& rest, const Quaternion& stored)
{
    if (!SameBits(bone.LocalPosition(), rest.Position)) {
        bone.SetLocalPosition(rest.Position);
    }
    KeepLocalRotation(bone, rest.Rotation * Quaternion::Identity(), stored);
}

} // namespace

void LocomotionCycle::Bind(const AnimationController& controller)
{
    const Transform& root = controller.GetTransform();
    const Transform& hips = *controller.GetBoneTransform(HumanBone::Hips);
    m_HipsRest = SkinSpacePose(hips, root).Position;
    m_HipsParent = hips.Parent() == &root || hips.Parent() == nullptr ? Pose::Identity()
                                                                      : SkinSpacePose(*hips.Parent(), root);
    const Pose& hipsRest = controller.RestPose(HumanBone::Hips);
    m_HipsRotation = m_HipsParent.Rotation * hipsRest.Rotation;
    m_HipsInverse = Quaternion::Inverse(m_HipsRotation);
    m_HipsParentInverse = Quaternion::Inverse(m_HipsParent.Rotation);
    m_HipsLocalRotation = hipsRest.Rotation.Normalized();
    m_NeckLocalRotation = (controller.RestPose(HumanBone::Neck).Rotation * Quaternion::Identity()).Normalized();
    m_HandLocalRotations[Left] =
        (controller.RestPose(HumanBone::LeftHand).Rotation * Quaternion::Identity()).Normalized();
    m_HandLocalRotations[Right] =
        (controller.RestPose(HumanBone::RightHand).Rotation * Quaternion::Identity()).Normalized();
    for (int side = Left; side <= Right; ++side) {
        Leg& leg = m_Legs[side];
        const Transform& lower = *controller.GetBoneTransform(LowerLeg[side]);
        const Transform& foot = *controller.GetBoneTransform(Foot[side]);
        leg.UpperLength = lower.LocalPosition().Magnitude();
        leg.LowerLength = foot.LocalPosition().Magnitude();
        const Pose footPose = SkinSpacePose(foot, root);
        leg.RestAnkle = footPose.Position;
        leg.FootRest = footPose.Rotation;
        const Pose& upperRest = controller.RestPose(UpperLeg[side]);
        leg.HipOffset = m_HipsRotation * upperRest.Position;
        leg.UpperRestSkin = m_HipsRotation * upperRest.Rotation;
        leg.KneeRestDirection = (leg.UpperRestSkin * controller.RestPose(LowerLeg[side]).Position).Normalized();
    }
    m_Bound = true;
    Reset();
}

void LocomotionCycle::Reset()
{
    m_State = PoseState::Walk;
    m_StateIndex = 0;
    m_StateTime = 0.0f;
    m_JumpEventRaised = false;
    m_Phase = 0.0f;
    m_MoveWeight = 0.0f;
    m_MoveAmount = 0.0f;
    m_Direction = Vector3::Forward();
    m_CrouchWeight = 0.0f;
    m_AirWeight = 0.0f;
    m_JumpDip = 0.0f;
}

void LocomotionCycle::EnterState(int abilityIndex)
{
    m_StateIndex = abilityIndex;
    m_StateTime = 0.0f;
    m_JumpEventRaised = false;
    if (abilityIndex >= 0 && abilityIndex == m_Settings.JumpAbilityIndex) {
        m_State = PoseState::Jump;
    } else if (abilityIndex >= 0 && abilityIndex == m_Settings.FallAbilityIndex) {
        m_State = PoseState::Fall;
    } else if (abilityIndex >= 0 && abilityIndex == m_Settings.CrouchAbilityIndex) {
        m_State = PoseState::Crouch;
    } else {
        m_State = PoseState::Walk;
    }
}

void LocomotionCycle::AdvanceWeights(bool moving, float deltaTime)
{
    const Settings& s = m_Settings;
    const bool grounded = m_State == PoseState::Walk || m_State == PoseState::Crouch;
    const bool takenOff = m_State == PoseState::Jump && m_StateTime >= s.JumpTakeOffTime;
    const bool inAir = takenOff || m_State == PoseState::Fall;

    m_MoveWeight = Mathf::MoveTowards(m_MoveWeight, moving && grounded ? 1.0f : 0.0f, s.MoveBlendRate * deltaTime);
    m_CrouchWeight = Mathf::MoveTowards(m_CrouchWeight, m_State == PoseState::Crouch ? 1.0f : 0.0f,
                                        s.CrouchBlendRate * deltaTime);
    m_AirWeight = Mathf::MoveTowards(m_AirWeight, inAir ? 1.0f : 0.0f, s.AirBlendRate * deltaTime);
    if (m_State == PoseState::Jump && !takenOff) {
        m_JumpDip = s.JumpCrouchDepth * SmoothStep(m_StateTime / std::max(s.JumpTakeOffTime, 1e-4f));
    } else {
        m_JumpDip = Mathf::MoveTowards(m_JumpDip, 0.0f, s.JumpCrouchDepth * s.AirBlendRate * deltaTime);
    }

    if (m_MoveWeight > 0.0f) {
        const float amount = m_MoveAmount;
        const float rate = amount <= 1.0f ? s.WalkCycleRate * (0.6f + 0.4f * amount)
                                          : Mathf::Lerp(s.WalkCycleRate, s.RunCycleRate, (amount - 1.0f) * 0.5f);
        m_Phase = Mathf::Repeat(m_Phase + rate * deltaTime, 1.0f);
    }
}

LocomotionCycle::FootPlacement LocomotionCycle::PlaceFoot(int side, float stride, float lift) const
{
    const float swing = Mathf::Clamp(m_Settings.SwingFraction, 0.05f, 0.5f);
    const float stance = 1.0f - swing;
    const float phase = Mathf::Repeat(m_Phase + (side == Right ? 0.5f : 0.0f), 1.0f);
    FootPlacement placement;
    float height = 0.0f;
    if (phase < stance) {
        // Planted: the body passes over the foot, which goes from ahead to behind.
        placement.Along = stride * (1.0f - 2.0f * phase / stance);
    } else {
        const float u = (phase - stance) / swing;
        placement.Along = stride * (2.0f * SmoothStep(u) - 1.0f);
        height = lift * SwingLift(u);
    }
    placement.Target = m_Legs[side].RestAnkle + m_Direction * placement.Along + Vector3::Up() * height;
    return placement;
}

void LocomotionCycle::PoseLeg(AnimationController& controller, int side, const Vector3& hipsPosition,
                              const Vector3& target) const
{
    const Leg& leg = m_Legs[side];
    Transform& upper = *controller.GetBoneTransform(UpperLeg[side]);
    Transform& lower = *controller.GetBoneTransform(LowerLeg[side]);
    Transform& foot = *controller.GetBoneTransform(Foot[side]);
    const Pose& upperRest = controller.RestPose(UpperLeg[side]);
    const Pose& lowerRest = controller.RestPose(LowerLeg[side]);
    const Pose& footRest = controller.RestPose(Foot[side]);

    const Vector3 hip = hipsPosition + leg.HipOffset;
    Vector3 ankle;
    const Vector3 knee = SolveKnee(hip, target, leg.UpperLength, leg.LowerLength, Vector3::Forward(), ankle);

    // Each bone keeps its rest rotation, turned the shortest way so that it points at its child.
    const Quaternion upperSkin =
        Quaternion::FromToUnitRotation(leg.KneeRestDirection, (knee - hip).Normalized()) * leg.UpperRestSkin;
    const Quaternion lowerRestSkin = upperSkin * lowerRest.Rotation;
    const Quaternion lowerSkin =
        Quaternion::FromToRotation(lowerRestSkin * footRest.Position, ankle - knee) * lowerRestSkin;

    upper.SetLocalPosition(upperRest.Position);
    upper.SetLocalRotation(m_HipsInverse * upperSkin);
    lower.SetLocalPosition(lowerRest.Position);
    lower.SetLocalRotation(Quaternion::Inverse(upperSkin) * lowerSkin);
    foot.SetLocalPosition(footRest.Position);
    // The foot stays level with the skin, as it was at rest.
    foot.SetLocalRotation(Quaternion::Inverse(lowerSkin) * leg.FootRest);
}

void LocomotionCycle::PoseUpperBody(AnimationController& controller, float leftAlong, float rightAlong,
                                    float stride) const
{
    const Settings& s = m_Settings;
    auto setLocal = [&controller](HumanBone bone, const Quaternion& turn) {
        Transform* transform = controller.GetBoneTransform(bone);
        if (transform == nullptr) {
            return; // destroyed with the skin
        }
        const Pose& rest = controller.RestPose(bone);
        transform->SetLocalPosition(rest.Position);
        transform->SetLocalRotation(rest.Rotation * turn);
    };
    // The neck (which is optional) and the hands keep their rest pose.
    auto keepRest = [&controller](HumanBone bone, const Quaternion& stored) {
        if (Transform* transform = controller.GetBoneTransform(bone)) {
            KeepLocalPose(*transform, controller.RestPose(bone), stored);
        }
    };

    // A positive turn about Right tips Up towards Forward: a forward lean, a little more for a
    // run than for a walk, and the bend of a crouch; never more than a runner's.
    const float run = Mathf::Clamp01(m_MoveAmount - 1.0f);
    const float lean = s.WalkLean * m_MoveWeight * (Mathf::Min(m_MoveAmount, 1.0f) + s.RunLeanShare * run) +
                       s.CrouchLean * m_CrouchWeight;
    const Quaternion halfLean = Quaternion::AngleAxisUnit(lean * 0.5f, Vector3::Right());
    setLocal(HumanBone::Spine, halfLean);
    setLocal(HumanBone::Chest, halfLean);
    keepRest(HumanBone::Neck, m_NeckLocalRotation);
    setLocal(HumanBone::Head, Quaternion::AngleAxisUnit(-lean, Vector3::Right()));

    // Each arm swings with the opposite leg: forward (a negative turn about Right) while that
    // leg is ahead. In the air the arms come forwards and a little out, for balance, the elbows
    // bent: held well below the shoulders, as people do when they jump or drop.
    const float forwardShare = stride > Mathf::Epsilon ? m_Direction.z / stride : 0.0f;
    const float leftSwing = -s.ArmSwing * rightAlong * forwardShare;
    const float rightSwing = -s.ArmSwing * leftAlong * forwardShare;
    const float spread = s.ArmSpread + s.AirArmSpread * m_AirWeight;
    const float raise = -s.AirArmForward * m_AirWeight;
    // A positive turn about Forward takes Down towards Right.
    setLocal(HumanBone::LeftUpperArm, Quaternion::AngleAxisUnit(-spread, Vector3::Forward()) *
                                          Quaternion::AngleAxisUnit(leftSwing + raise, Vector3::Right()));
    setLocal(HumanBone::RightUpperArm, Quaternion::AngleAxisUnit(spread, Vector3::Forward()) *
                                           Quaternion::AngleAxisUnit(rightSwing + raise, Vector3::Right()));
    const float elbow = -10.0f - 20.0f * m_MoveWeight * (1.0f + 0.75f * run) - 35.0f * m_AirWeight;
    const Quaternion elbowBend = Quaternion::AngleAxisUnit(elbow, Vector3::Right());
    setLocal(HumanBone::LeftLowerArm, elbowBend);
    setLocal(HumanBone::RightLowerArm, elbowBend);
    keepRest(HumanBone::LeftHand, m_HandLocalRotations[Left]);
    keepRest(HumanBone::RightHand, m_HandLocalRotations[Right]);
}

void LocomotionCycle::Evaluate(AnimationController& controller, float deltaTime)
{
    if (!m_Bound || !controller.IsHuman()) {
        return;
    }
    const Settings& s = m_Settings;
    deltaTime = Mathf::Max(deltaTime, 0.0f);

    // 1. Parameters: the ability pose, then the walking input.
    const int abilityIndex = controller.GetInteger(AbilityIndexId);
    if (controller.ConsumeTrigger(AbilityChangeId) || abilityIndex != m_StateIndex) {
        EnterState(abilityIndex);
    } else {
        m_StateTime += deltaTime;
    }
    const float horizontal = controller.GetFloat(HorizontalId);
    const float forward = controller.GetFloat(ForwardId);
    const bool moving = controller.GetBool(IsMovingId);
    const Vector3 input{horizontal, 0.0f, forward};
    const float amount = input.Magnitude();
    if (amount > 1e-3f) {
        m_Direction = input / amount;
    }
    m_MoveAmount = Mathf::Min(amount, 3.0f);

    // 2. Weights and the cycle's phase.
    AdvanceWeights(moving, deltaTime);

    // 3. Hips: lowered for soft knees, walking, crouching and the jump's crouch, with a bob.
    const float walk = m_MoveWeight * Mathf::Min(m_MoveAmount, 1.5f);
    const float bob = s.HipBob * m_MoveWeight * 0.5f * (1.0f - std::cos(4.0f * Mathf::Pi * m_Phase));
    const float drop = s.IdleHipDrop + s.WalkHipDrop * walk + s.CrouchDepth * m_CrouchWeight + m_JumpDip + bob;
    Transform& hipsTransform = *controller.GetBoneTransform(HumanBone::Hips);
    const Vector3 hips = m_HipsRest + Vector3::Down() * drop; // skin space
    hipsTransform.SetLocalPosition(m_HipsParentInverse * (hips - m_HipsParent.Position));
    KeepLocalRotation(hipsTransform, controller.RestPose(HumanBone::Hips).Rotation, m_HipsLocalRotation);

    // 4. Feet: the stride shrinks where the planted foot could not be reached.
    float stride = 0.5f * s.StrideLength * walk;
    for (int side = Left; side <= Right; ++side) {
        const Leg& leg = m_Legs[side];
        const Vector3 hip = hips + leg.HipOffset;
        const Vector3 below = leg.RestAnkle - hip;
        const float reach = (leg.UpperLength + leg.LowerLength) * MaxReach * 0.98f;
        const float room = reach * reach - below.y * below.y - below.x * below.x;
        stride = Mathf::Min(stride, room > 0.0f ? std::sqrt(room) : 0.0f);
    }
    const float lift = s.StepHeight * m_MoveWeight * Mathf::Clamp(m_MoveAmount, 0.5f, 1.25f);
    const float tuck = s.AirTuckHeight * m_AirWeight;
    FootPlacement feet[2];
    for (int side = Left; side <= Right; ++side) {
        feet[side] = PlaceFoot(side, stride, lift);
        // In the air the feet draw up and a little forwards, so the knees bend to the front; one
        // foot more than the other, as a leap leaves them.
        const float share = side == Left ? 1.0f : 0.7f;
        feet[side].Target += Vector3::Up() * (tuck * share) + Vector3::Forward() * (s.AirFootForward * m_AirWeight * share);
        PoseLeg(controller, side, hips, feet[side].Target);
    }

    // 5. Spine, head and arms.
    PoseUpperBody(controller, feet[Left].Along, feet[Right].Along, stride);

    // 6. Events of this frame, once the pose is in place.
    if (m_State == PoseState::Jump && !m_JumpEventRaised && m_StateTime >= s.JumpTakeOffTime) {
        m_JumpEventRaised = true;
        controller.RaiseEvent(s.JumpEventName);
    }
}

} // namespace engine
