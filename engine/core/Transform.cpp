/*
 * Stores each transform's local pose and works out its world frame on demand, composing it from
 * the parent's frame. World setters convert their input to local values through the parent, and a
 * changed value stamps the transform so that later reads notice. Stamps come from one shared
 * counter, which lets a read compare its own frame with the chain above without visiting
 * descendants on a move. The hierarchy functions keep the parent pointer and the matching sibling
 * list in step; roots are listed in the world.
 */
#include "engine/core/Transform.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

Vector3 MultiplyEach(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// Division by a zero scale leaves that axis unscaled rather than making infinities.
Vector3 DivideEach(const Vector3& a, const Vector3& b)
{
    auto divide = [](float value, float by) { return std::fabs(by) > 1e-12f ? value / by : value; };
    return {divide(a.x, b.x), divide(a.y, b.y), divide(a.z, b.z)};
}

} // namespace

// The same products, in the same order, as asking the parent for its position, rotation and scale
// one by one, so the results are the same to the bit; but each level is composed once per move.
// The comparisons are "newer than", not "other than": a destroyed object leaves its parent
// without a move, and keeps the world frame it had, as its descendants keep theirs.
void Transform::Refresh() const
{
    if (m_Parent == nullptr) {
        if (m_Stamp > m_World.Revision) {
            m_World = {m_Stamp, m_LocalPosition, m_LocalRotation, m_LocalScale};
        }
    } else {
        // This climbs recursively until it meets a root or an ancestor already checked since the
        // last stamp. Say a root has revision 1 and its child 2: moving the root stamps it 3, so
        // reading the child first gives the root revision 3, and as 3 is newer than 2 the child is
        // composed again with revision 3.
        const Frame& parent = m_Parent->WorldFrame();
        if (parent.Revision > m_World.Revision || m_Stamp > m_World.Revision) {
            // With an unrotated parent at x = 10 and scale 2, a local x of 3 lands at 10 + 2 * 3 =
            // 16.
            m_World = {std::max(parent.Revision, m_Stamp),
                       parent.Position + parent.Rotation * MultiplyEach(parent.Scale, m_LocalPosition),
                       parent.Rotation * m_LocalRotation, MultiplyEach(parent.Scale, m_LocalScale)};
        }
    }
    // Recorded even when nothing was recomposed, so further reads return at once until some
    // transform is stamped.
    m_CheckedAt = s_LastStamp;
}

Pose Transform::WorldPose() const
{
    const Frame& frame = WorldFrame();
    return {frame.Position, frame.Rotation};
}

Vector3 Transform::Position() const { return WorldFrame().Position; }

void Transform::SetPosition(const Vector3& position)
{
    Assign(m_LocalPosition, m_Parent != nullptr ? m_Parent->InverseTransformPoint(position) : position);
}

Quaternion Transform::Rotation() const { return WorldFrame().Rotation; }

void Transform::SetRotation(const Quaternion& rotation)
{
    // Undoes the product in Refresh, where world rotation is parent rotation times local rotation;
    // the inverse therefore has to stand on the left.
    const Quaternion local = m_Parent != nullptr ? Quaternion::Inverse(m_Parent->Rotation()) * rotation : rotation;
    Assign(m_LocalRotation, local.Normalized());
}

// Neither value depends on this transform's own pose, only on the parent's: both are set before
// the one walk over the descendants.
void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation)
{
    const Vector3 localPosition = m_Parent != nullptr ? m_Parent->InverseTransformPoint(position) : position;
    const Quaternion localRotation =
        (m_Parent != nullptr ? Quaternion::Inverse(m_Parent->Rotation()) * rotation : rotation).Normalized();
    // The same bitwise test as Assign, made over both values so that a change to either or both
    // costs a single stamp.
    const bool same = std::memcmp(&localPosition, &m_LocalPosition, sizeof(Vector3)) == 0 &&
                      std::memcmp(&localRotation, &m_LocalRotation, sizeof(Quaternion)) == 0;
    if (same) {
        return;
    }
    m_LocalPosition = localPosition;
    m_LocalRotation = localRotation;
    Moved();
}

Vector3 Transform::LossyScale() const { return WorldFrame().Scale; }

Vector3 Transform::TransformPoint(const Vector3& localPoint) const
{
    const Frame& frame = WorldFrame();
    return frame.Position + frame.Rotation * MultiplyEach(frame.Scale, localPoint);
}

Vector3 Transform::InverseTransformPoint(const Vector3& worldPoint) const
{
    const Frame& frame = WorldFrame();
    // Reverses TransformPoint step by step: subtract the position, undo the rotation, then divide
    // by the scale. World x = 16 under a frame at 10 with scale 2 gives 3 again.
    return DivideEach(Quaternion::Inverse(frame.Rotation) * (worldPoint - frame.Position), frame.Scale);
}

Vector3 Transform::InverseTransformDirection(const Vector3& worldDirection) const
{
    return Quaternion::Inverse(Rotation()) * worldDirection;
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp)
{
    const Vector3 forward = worldTarget - Position();
    // The limit is on the squared length, so a target within about 1e-6 of this position gives no
    // usable direction and the rotation stays as it is.
    if (forward.SqrMagnitude() > 1e-12f) {
        SetRotation(Quaternion::LookRotation(forward, worldUp));
    }
}

std::vector<Transform*>& Transform::Siblings()
{
    return m_Parent != nullptr ? m_Parent->m_Children : World::Current().m_Roots;
}

void Transform::Detach()
{
    // The list must be fetched while m_Parent is still set; afterwards Siblings() would return the
    // world's roots.
    std::vector<Transform*>& siblings = Siblings();
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    m_Parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorldPose)
{
    if (parent == m_Parent) {
        return;
    }
    // Without this check a loop of parents could form, and walks towards the root, such as Root()
    // and Refresh(), would never end.
    if (parent != nullptr && (parent == this || parent->IsChildOf(*this))) {
        Log::Error("Transform.SetParent: '{}' cannot become a child of its own descendant '{}'", m_Object->Name(),
                   parent->m_Object->Name());
        return;
    }
    if (m_Object->IsDestroying() || (parent != nullptr && parent->m_Object->IsDestroying())) {
        Log::Error("Transform.SetParent: '{}' cannot be moved under or out of a destroyed object", m_Object->Name());
        return;
    }
    // Copied before the parent changes, since later reads would compose the local values with the
    // new parent.
    const Vector3 position = Position();
    const Quaternion rotation = Rotation();
    const Vector3 scale = LossyScale();

    Detach();
    m_Parent = parent;
    Siblings().push_back(this);
    ++s_HierarchyRevision;
    // Only roots may survive scene loads, so gaining a parent drops the flag.
    if (parent != nullptr) {
        m_Object->m_SurvivesSceneLoads = false;
    }

    if (keepWorldPose) {
        // m_Parent is already the new one, so both setters convert into its space. The scale is
        // written directly and relies on Moved() below: world scale 2 under a parent of scale 4
        // becomes 0.5.
        SetPosition(position);
        SetRotation(rotation);
        m_LocalScale = parent != nullptr ? DivideEach(scale, parent->LossyScale()) : scale;
    }
    // Needed even when no local value changed: the new parent's revision may be older than the
    // frame kept here, and that frame would then pass as current.
    Moved();
    // Comes last because hooks may run when the new parent's active state differs, and they should
    // see the finished move.
    m_Object->PropagateActive();
}

Transform& Transform::Root()
{
    Transform* at = this;
    while (at->m_Parent != nullptr) {
        at = at->m_Parent;
    }
    return *at;
}

bool Transform::IsChildOf(const Transform& ancestor) const
{
    for (const Transform* at = this; at != nullptr; at = at->m_Parent) {
        if (at == &ancestor) {
            return true;
        }
    }
    return false;
}

Transform* Transform::GetChild(int index) const
{
    if (index < 0 || index >= ChildCount()) {
        Log::Error("Transform.GetChild: index {} out of range for '{}' with {} children", index, m_Object->Name(),
                   ChildCount());
        return nullptr;
    }
    return m_Children[static_cast<std::size_t>(index)];
}

int Transform::SiblingIndex() const
{
    std::vector<Transform*>& siblings = const_cast<Transform*>(this)->Siblings();
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index)
{
    std::vector<Transform*>& siblings = Siblings();
    const int count = static_cast<int>(siblings.size());
    // The target counts positions after the removal, hence the upper limit of count - 1. Moving A
    // to 2 in A, B, C, D first leaves B, C, D and then gives B, C, A, D; an index of 9 is clamped
    // to 3.
    const int target = std::clamp(index, 0, count - 1);
    const auto current = std::find(siblings.begin(), siblings.end(), this);
    siblings.erase(current);
    siblings.insert(siblings.begin() + target, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(Siblings().size()) - 1); }

Transform* Transform::Find(std::string_view path) const
{
    const Transform* at = this;
    // "Body/Head" is taken as "Body" with "Head" left over, then as "Head" with nothing left,
    // which ends the loop. An empty path returns this transform, and a trailing slash changes
    // nothing.
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const Transform* child : at->m_Children) {
            // The first child with the name is taken for good: if a later sibling shares it, that
            // sibling's children are not searched.
            if (child->m_Object->Name() == name) {
                next = child;
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        at = next;
    }
    return const_cast<Transform*>(at);
}

} // namespace engine
