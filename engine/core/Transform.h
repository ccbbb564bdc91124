#pragma once

#include "engine/math/Pose.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;

// Where a scene object is: a local pose relative to its parent, and the hierarchy itself (the
// parent and the ordered children). Every scene object has exactly one, embedded in it. World
// values are derived from the chain of parents when first asked for, and kept until this
// transform or one of its ancestors moves; a move touches only its own transform, and a kept
// world value is checked against its parents' when it is read.
class Transform {
public:
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& GetSceneObject() const { return *m_Object; }

    // Local pose (metres, relative to the parent; the scale is a factor per axis).
    const Vector3& LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(const Vector3& position) { Assign(m_LocalPosition, position); }
    const Quaternion& LocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(const Quaternion& rotation) { Assign(m_LocalRotation, rotation.Normalized()); }
    const Vector3& LocalScale() const { return m_LocalScale; }
    void SetLocalScale(const Vector3& scale) { Assign(m_LocalScale, scale); }
    // Degrees, read back in [0, 360).
    Vector3 LocalEulerAngles() const { return m_LocalRotation.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

    // World pose.
    Pose WorldPose() const;
    Vector3 Position() const;
    void SetPosition(const Vector3& position);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& rotation);
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // The product of the scales up the chain (exact only without rotated, non-uniform parents).
    Vector3 LossyScale() const;

    // The local axes in world space (unit length).
    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }

    // Points move with position, rotation and scale; directions only rotate.
    Vector3 TransformPoint(const Vector3& localPoint) const;
    Vector3 InverseTransformPoint(const Vector3& worldPoint) const;
    Vector3 TransformDirection(const Vector3& localDirection) const { return Rotation() * localDirection; }
    Vector3 InverseTransformDirection(const Vector3& worldDirection) const;

    void Translate(const Vector3& worldOffset) { SetPosition(Position() + worldOffset); }
    // Rotates about the local axes by Euler angles (degrees).
    void Rotate(const Vector3& degrees) { SetLocalRotation(m_LocalRotation * Quaternion::Euler(degrees)); }
    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vector3::Up());

    // Hierarchy. Re-parenting keeps the world pose unless asked not to; a parent of null makes the
    // object a root. Making an object its own ancestor is refused with a logged error.
    Transform* Parent() const { return m_Parent; }
    void SetParent(Transform* parent, bool keepWorldPose = true);
    Transform& Root();
    bool IsChildOf(const Transform& ancestor) const;
    int ChildCount() const { return static_cast<int>(m_Children.size()); }
    Transform* GetChild(int index) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A descendant by a path of names separated by '/' ("Body/Head"); null when there is none.
    Transform* Find(std::string_view path) const;
    // Grows whenever any existing transform gets a new parent (a new object starts under its
    // parent and counts as none): whoever keeps which hierarchy an object is in (physics keeps
    // its root) looks again only then.
    static std::uint64_t HierarchyRevision() { return s_HierarchyRevision; }

    // Grows whenever the world pose or scale may have changed: a local position, rotation or
    // scale set to another value here or on an ancestor, or a new parent. Setting the value a
    // transform already has (to the bit) is no move: animation and game code that write the same
    // pose every frame leave the revision, and the world frames kept below, as they were.
    // Whoever mirrors the pose (physics) keeps the revision it last read and skips the
    // transforms whose revision is still the same. A move stamps only the transform it was made
    // on; the revision is kept with the world frame (composed if need be, as a pose read would).
    std::uint64_t Revision() const { return WorldFrame().Revision; }

private:
    friend class SceneObject;
    friend class World;
    explicit Transform(SceneObject& object) : m_Stamp(++s_LastStamp), m_Object(&object) {}

    // The world position, rotation and scale, composed from the parent's (kept) frame.
    struct Frame {
        // The newest stamp on the way to the root when the frame was composed.
        std::uint64_t Revision = 0;
        Vector3 Position;
        Quaternion Rotation;
        Vector3 Scale;
    };
    // The kept frame, checked first unless no transform anywhere has been stamped since it was
    // last checked (a pass that only reads, such as the physics sync or drawing, checks each
    // transform once however many descendants it reads).
    const Frame& WorldFrame() const
    {
        if (m_CheckedAt != s_LastStamp) {
            Refresh();
        }
        return m_World;
    }
    // Recomposes the kept frame if this transform or one above it was stamped after it.
    void Refresh() const;

    // Sets a local value and counts it as a move, unless the value is the same to the bit
    // (-0 and +0 differ: what is composed from them may too).
    template <typename Value>
    void Assign(Value& local, const Value& value)
    {
        if (std::memcmp(&local, &value, sizeof(Value)) != 0) {
            local = value;
            Moved();
        }
    }

    std::vector<Transform*>& Siblings();
    void Detach();
    // Stamps this transform with a new revision, newer than every kept frame: this frame and
    // every frame below it is composed again when next read. Nothing below is visited.
    void Moved() { m_Stamp = ++s_LastStamp; }

    // What a check of the kept frame reads comes first, side by side (the physics sync checks
    // thousands of transforms a step, most of them unmoved).
    // When this transform itself last moved, from one count for all transforms: the newest stamp
    // on the way to the root is the revision.
    std::uint64_t m_Stamp = 0;
    inline static std::uint64_t s_LastStamp = 0;
    inline static std::uint64_t s_HierarchyRevision = 0;
    // s_LastStamp when m_World was last found to hold (0: never).
    mutable std::uint64_t m_CheckedAt = 0;
    Transform* m_Parent = nullptr;
    // The world frame as last composed. It holds while neither this transform's stamp nor its
    // parent's revision is newer than its own revision: every stamp is newer than every frame
    // composed before it, so a move anywhere above shows as a newer revision on the way down.
    mutable Frame m_World;
    SceneObject* m_Object;
    Vector3 m_LocalPosition;
    Quaternion m_LocalRotation;
    Vector3 m_LocalScale{1.0f, 1.0f, 1.0f};
    std::vector<Transform*> m_Children;
};

} // namespace engine
