#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class AudioSource;
class SceneObject;
class Transform;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

class Ability;
class AudioClipSet;
class BaseCharacter;
class CharacterAbilities;
class CharacterLocomotion;
class CharacterSkin;

// Footstep and landing sounds of a character, on the character's scene object.
//
// Steps come from the skin's foot bones: each physics step while the character is alive, on the
// ground and asked to move, a foot that moves down (its height above the character's origin
// falls) is counted; once a foot has more than m_MoveDirectionFrameCount such steps since the last
// step sound and is not the foot that made it, its next downward step sounds. Steps therefore
// alternate between the feet. How far a sound carries (the source's maximum distance) depends on
// the movement: walking, running (SpeedChange) or crouching (HeightChange, which wins).
//
//     created (no feet, no steps) -> first skin with two feet: tables made, enabled
//         -> later skins: only the feet change; a skin without feet disables the steps
//
// Landing sounds play when a Fall ends, with or without feet. Nothing allocates outside
// PrepareVerticalOffsetLists.
class CharacterFootEffects : public engine::Component {
public:
    // One foot followed by the step detection.
    struct Foot {
        // The foot bone; null once the skin it belongs to is gone.
        engine::Transform* Transform() const;

        engine::WeakHandle<engine::SceneObject> m_Transform;
    };

    static void Describe(engine::FieldList<CharacterFootEffects>& fields);

    std::string_view TypeName() const override { return "CharacterFootEffects"; }

    // Sets the source's reach for the current movement and plays one clip of the set on it.
    virtual void FootStep(const AudioClipSet* clipSet);
    // One physics step of the detection, feet in order (left, right).
    void DetectBodyStep();
    // Takes the feet of the current skin; the first skin with both feet also makes the per-foot
    // tables and enables the component.
    void PrepareVerticalOffsetLists();

    // Listeners on the character's scene object.
    void OnCharacterSkinChanged(CharacterSkin* skin);
    void OnCharacterAbilityActive(Ability* ability, bool isStart);
    // A landing sound; for callers that detect landings themselves.
    void OnCharacterLand();

    const std::vector<Foot>& Feet() const { return m_Feet; }

protected:
    void OnCreate() override;
    void OnStep() override;
    void OnDestroy() override;

private:
    // The foot's height (m) above the character's origin, along the character's up axis.
    float VerticalOffset(const engine::Transform& foot) const;
    // Brings m_FootTransforms and m_Fetched in line with the feet, after a destruction or a
    // change of parents anywhere (or new feet).
    void KeepFeetTransforms();

    int m_MoveDirectionFrameCount = 7;
    engine::AudioSource* m_AudioSource = nullptr;
    std::shared_ptr<AudioClipSet> m_StepClipSet;
    std::shared_ptr<AudioClipSet> m_LandClipSet;
    // Maximum distance (m) of a step's roll-off while walking, running and crouching.
    float m_WalkSpreadDistance = 20.0f;
    float m_RunSpreadDistance = 30.0f;
    float m_CrouchSpreadDistance = 10.0f;

    chase::CharacterLocomotion* m_CharacterLocomotion = nullptr;
    chase::CharacterAbilities* m_CharacterAbilities = nullptr;
    BaseCharacter* m_Character = nullptr;
    // Left foot first, right foot second; empty when the skin has no feet.
    std::vector<Foot> m_Feet;
    // The feet's transforms as their handles gave them at the last check, and every transform
    // their world positions are composed of (each foot and those above it): a step reads all of
    // them, each in memory of its own, so it asks for them all at once instead of one miss after
    // another.
    std::array<engine::Transform*, 2> m_FootTransforms{};
    static constexpr std::size_t MaxFetched = 16;
    std::array<const engine::Transform*, MaxFetched> m_Fetched{};
    std::size_t m_FetchedCount = 0;
    std::uint64_t m_FeetKeptAtDestruction = ~std::uint64_t{0};
    std::uint64_t m_FeetKeptAtHierarchy = ~std::uint64_t{0};
    // The foot that made the last step sound; compared, never followed.
    const engine::Transform* m_LastFootDown = nullptr;
    // Per foot. The first skin with feet makes them (two entries each); they outlive skin changes.
    std::vector<float> m_VerticalOffset;
    std::vector<float> m_LastVerticalOffset;
    std::vector<int> m_UpCount;
    std::vector<int> m_DownCount;
};

} // namespace chase
