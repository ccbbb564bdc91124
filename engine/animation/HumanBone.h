#pragma once

#include <array>
#include <string_view>

namespace engine {

// The roles of a humanoid skeleton. A skin's bone objects carry these names ("Hips",
// "LeftUpperLeg", ...), which is how an animation controller finds them when it binds.
enum class HumanBone {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    Count
};

inline constexpr int HumanBoneCount = static_cast<int>(HumanBone::Count);

// The scene-object name of the bone that plays the role.
constexpr std::string_view HumanBoneName(HumanBone bone)
{
    constexpr std::array<std::string_view, HumanBoneCount> names{
        "Hips",         "Spine",         "Chest",        "Neck",         "Head",          "LeftUpperArm",
        "LeftLowerArm", "LeftHand",      "RightUpperArm", "RightLowerArm", "RightHand",   "LeftUpperLeg",
        "LeftLowerLeg", "LeftFoot",      "RightUpperLeg", "RightLowerLeg", "RightFoot"};
    const int index = static_cast<int>(bone);
    return index >= 0 && index < HumanBoneCount ? names[static_cast<std::size_t>(index)] : std::string_view();
}

// Every role but the neck must be present for a skeleton to count as humanoid.
constexpr bool IsRequiredHumanBone(HumanBone bone) { return bone != HumanBone::Neck && bone != HumanBone::Count; }

} // namespace engine
