#pragma once

#include "engine/physics/Collider.h"

#include <string_view>

namespace engine {

template <typename T>
class FieldList;

// A capsule around Center: a cylinder along Direction capped by two half spheres. Height is the
// whole length, caps included; a height below twice the radius gives a sphere. The radius scales
// with the larger of the two cross axes of the object's world scale, the height with the axis
// along Direction.
class CapsuleCollider final : public Collider {
public:
    // The settings data may give (see PhysicsTypes.cpp).
    static void Describe(FieldList<CapsuleCollider>& fields);

    enum class Axis { X, Y, Z };

    std::string_view TypeName() const override { return "CapsuleCollider"; }

    // In the object's local frame (m).
    const Vector3& Center() const { return m_Center; }
    void SetCenter(const Vector3& center);
    // Metres, greater than zero (default 0.5).
    float Radius() const { return m_Radius; }
    void SetRadius(float radius);
    // Metres, zero or more (default 2).
    float Height() const { return m_Height; }
    void SetHeight(float height);
    // The local axis the capsule lies along (default Y).
    Axis Direction() const { return m_Direction; }
    void SetDirection(Axis direction);

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const override;
    Vector3 ShapeCenter() const override { return m_Center; }
    float ShapeVolume(const Vector3& scale) const override;

private:
    // Scaled radius and scaled whole height.
    void ScaledSize(const Vector3& scale, float& radius, float& height) const;

    Vector3 m_Center;
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    Axis m_Direction = Axis::Y;
};

} // namespace engine
