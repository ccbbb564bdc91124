/*
 * Binds the physics components to the names that data uses for them. Each Describe pairs a string
 * key with a member pointer, and the three shapes also pull in the field list of their shared
 * base. RegisterPhysicsTypes then hands the component types and the capsule's axis enum to the
 * type registry.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/assets/FieldList.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

// Data writes the fields as they are declared; values are read before the components are
// created, so no change notification is needed.

void PhysicsBody::Describe(FieldList<PhysicsBody>& fields)
{
    fields.Add("m_Mass", &PhysicsBody::m_Mass);
    fields.Add("m_IsKinematic", &PhysicsBody::m_IsKinematic);
    fields.Add("m_UseGravity", &PhysicsBody::m_UseGravity);
    fields.Add("m_Drag", &PhysicsBody::m_Drag);
    fields.Add("m_AngularDrag", &PhysicsBody::m_AngularDrag);
    fields.Add("m_FreezeRotation", &PhysicsBody::m_FreezeRotation);
    // Acts on more than this body: the world steps with the larger of its own count and the
    // highest among its bodies, so a world at 6 with bodies at 4 and 10 solves everything with 10.
    fields.Add("m_SolverVelocityIterations", &PhysicsBody::m_SolverVelocityIterations);
}

void Collider::Describe(FieldList<Collider>& fields) { fields.Add("m_IsTrigger", &Collider::m_IsTrigger); }

void BoxCollider::Describe(FieldList<BoxCollider>& fields)
{
    // Brings in m_IsTrigger, so a field added to Collider's list reaches the box, sphere and
    // capsule without edits here.
    fields.Inherit<Collider>();
    fields.Add("m_Center", &BoxCollider::m_Center);
    fields.Add("m_Size", &BoxCollider::m_Size);
}

void SphereCollider::Describe(FieldList<SphereCollider>& fields)
{
    fields.Inherit<Collider>();
    fields.Add("m_Center", &SphereCollider::m_Center);
    fields.Add("m_Radius", &SphereCollider::m_Radius);
}

void CapsuleCollider::Describe(FieldList<CapsuleCollider>& fields)
{
    fields.Inherit<Collider>();
    fields.Add("m_Center", &CapsuleCollider::m_Center);
    fields.Add("m_Radius", &CapsuleCollider::m_Radius);
    fields.Add("m_Height", &CapsuleCollider::m_Height);
    // An enum field, whose value names X, Y and Z are registered below.
    fields.Add("m_Direction", &CapsuleCollider::m_Direction);
}

void RegisterPhysicsTypes()
{
    TypeRegistry::RegisterEnum<CapsuleCollider::Axis>(
        "CapsuleCollider.Axis",
        {{"X", CapsuleCollider::Axis::X}, {"Y", CapsuleCollider::Axis::Y}, {"Z", CapsuleCollider::Axis::Z}});
    TypeRegistry::RegisterComponent<PhysicsBody>("PhysicsBody");
    // The second type argument names the base; Collider itself is not registered here as a
    // component.
    TypeRegistry::RegisterComponent<BoxCollider, Collider>("BoxCollider");
    TypeRegistry::RegisterComponent<SphereCollider, Collider>("SphereCollider");
    TypeRegistry::RegisterComponent<CapsuleCollider, Collider>("CapsuleCollider");
}

} // namespace engine
