#include "engine/render/RenderTypes.h"

#include "engine/assets/FieldList.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/FreeCamera.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void Camera::Describe(FieldList<Camera>& fields)
{
    fields.Add("m_FieldOfView", &Camera::m_FieldOfView);
    fields.Add("m_NearClipPlane", &Camera::m_NearClipPlane);
    fields.Add("m_FarClipPlane", &Camera::m_FarClipPlane);
    fields.Add("m_BackgroundColor", &Camera::m_BackgroundColor);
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

void RegisterRenderTypes()
{
    TypeRegistry::RegisterEnum<PrimitiveShape>("PrimitiveShape", {{"Box", PrimitiveShape::Box},
                                                                  {"Sphere", PrimitiveShape::Sphere},
                                                                  {"Capsule", PrimitiveShape::Capsule},
                                                                  {"Cylinder", PrimitiveShape::Cylinder}});
    TypeRegistry::RegisterComponent<Camera>("Camera");
    TypeRegistry::RegisterComponent<FreeCamera>("FreeCamera");
    TypeRegistry::RegisterComponent<MeshRenderer>("MeshRenderer");
}

} // namespace engine
