#pragma once

#include "engine/physics/Collider.h"

#include <string_view>

namespace engine {

template <typename T>
class FieldList;

// A sphere around Center. Scaled by the largest absolute axis of the object's world scale.
class SphereCollider final : public Collider {
public:
    // The settings data may give (see PhysicsTypes.cpp).
    static void Describe(FieldList<SphereCollider>& fields);

    std::string_view TypeName() const override { return "SphereCollider"; }

    // In the object's local frame (m).
    const Vector3& Center() const { return m_Center; }
    void SetCenter(const Vector3& center);
    // Metres, greater than zero (default 0.5).
    float Radius() const { return m_Radius; }
    void SetRadius(float radius);

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const override;
    Vector3 ShapeCenter() const override { return m_Center; }
    float ShapeVolume(const Vector3& scale) const override;

private:
    float ScaledRadius(const Vector3& scale) const;

    Vector3 m_Center;
    float m_Radius = 0.5f;
};

} // namespace engine
