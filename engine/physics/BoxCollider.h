#pragma once

#include "engine/physics/Collider.h"

#include <string_view>

namespace engine {

template <typename T>
class FieldList;

// An axis-aligned box in the object's local frame, of Size around Center.
class BoxCollider final : public Collider {
public:
    // The settings data may give (see PhysicsTypes.cpp).
    static void Describe(FieldList<BoxCollider>& fields);

    std::string_view TypeName() const override { return "BoxCollider"; }

    // In the object's local frame (m).
    const Vector3& Center() const { return m_Center; }
    void SetCenter(const Vector3& center);
    // Whole edge lengths (m), each greater than zero (default 1, 1, 1).
    const Vector3& Size() const { return m_Size; }
    void SetSize(const Vector3& size);

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const override;
    Vector3 ShapeCenter() const override { return m_Center; }
    float ShapeVolume(const Vector3& scale) const override;

private:
    Vector3 m_Center;
    Vector3 m_Size{1.0f, 1.0f, 1.0f};
};

} // namespace engine
