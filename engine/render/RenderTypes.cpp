/*
 * Makes the rendering components and their enums known by name, so that data can refer to them.
 * Each Describe pairs field names with pointers to the members they stand for, and
 * RegisterRenderTypes hands the types themselves to TypeRegistry. The registration has to run
 * before anything looks these types up there.
 */
#include "engine/render/RenderTypes.h"

#include "engine/assets/FieldList.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/FreeCamera.h"
#include "engine/render/GroundDecal.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

// The strings are the names under which the fields are known outside the class. A member can be
// renamed without touching its string, but changing a string cuts off data that still uses the old
// one.
void Camera::Describe(FieldList<Camera>& fields)
{
    fields.Add("m_FieldOfView", &Camera::m_FieldOfView);
    fields.Add("m_NearClipPlane", &Camera::m_NearClipPlane);
    fields.Add("m_FarClipPlane", &Camera::m_FarClipPlane);
    fields.Add("m_BackgroundColor", &Camera::m_BackgroundColor);
    fields.Add("m_SkyColor", &Camera::m_SkyColor);
}

void FreeCamera::Describe(FieldList<FreeCamera>& fields)
{
    fields.Add("m_MoveSpeed", &FreeCamera::m_MoveSpeed);
    fields.Add("m_FastMultiplier", &FreeCamera::m_FastMultiplier);
    fields.Add("m_Yaw", &FreeCamera::m_Yaw);
    fields.Add("m_Pitch", &FreeCamera::m_Pitch);
    fields.Add("m_FlyOnlyWhileLooking", &FreeCamera::m_FlyOnlyWhileLooking);
}

void MeshRenderer::Describe(FieldList<MeshRenderer>& fields)
{
    fields.Add("m_Shape", &MeshRenderer::m_Shape);
    fields.Add("m_Size", &MeshRenderer::m_Size);
    fields.Add("m_Center", &MeshRenderer::m_Center);
    fields.Add("m_Color", &MeshRenderer::m_Color);
}

void GroundDecal::Describe(FieldList<GroundDecal>& fields)
{
    fields.Add("m_Shape", &GroundDecal::m_Shape);
    fields.Add("m_Radius", &GroundDecal::m_Radius);
    fields.Add("m_RingWidth", &GroundDecal::m_RingWidth);
    fields.Add("m_Color", &GroundDecal::m_Color);
    fields.Add("m_FadeHeight", &GroundDecal::m_FadeHeight);
}

void RegisterRenderTypes()
{
    // The enumerators are listed by hand, so a value added to PrimitiveShape has no name in the
    // registry until it gets a pair here.
    TypeRegistry::RegisterEnum<PrimitiveShape>("PrimitiveShape", {{"Box", PrimitiveShape::Box},
                                                                  {"Sphere", PrimitiveShape::Sphere},
                                                                  {"Capsule", PrimitiveShape::Capsule},
                                                                  {"Cylinder", PrimitiveShape::Cylinder}});
    TypeRegistry::RegisterEnum<DecalShape>("DecalShape", {{"Blob", DecalShape::Blob}, {"Ring", DecalShape::Ring}});
    TypeRegistry::RegisterComponent<Camera>("Camera");
    TypeRegistry::RegisterComponent<FreeCamera>("FreeCamera");
    TypeRegistry::RegisterComponent<MeshRenderer>("MeshRenderer");
    TypeRegistry::RegisterComponent<GroundDecal>("GroundDecal");
}

} // namespace engine
