/*
 * Ties the camera classes to the names by which scene data refers to them. Components attach to
 * scene objects, while view types are plain objects owned by the controller, hence the two kinds
 * of registration.
 */
#include "src/camera/CameraTypes.h"

#include "src/camera/CameraController.h"
#include "src/camera/CameraSwitchButton.h"
#include "src/camera/FirstPerson.h"
#include "src/camera/LocalLookSource.h"
#include "src/camera/PerspectiveKey.h"
#include "src/camera/Ragdoll.h"
#include "src/camera/ThirdPerson.h"
#include "src/camera/ThirdPersonHunter.h"
#include "src/camera/ThirdPersonObject.h"
#include "src/camera/ViewType.h"

#include "engine/assets/TypeRegistry.h"

namespace chase {

void RegisterCameraTypes()
{
    using engine::TypeRegistry;
    namespace Views = Controller::Camera;
    TypeRegistry::RegisterComponent<CameraController>("CameraController");
    // ViewType is listed as a base because the controller's m_ViewTypes holds its entries through
    // that type.
    TypeRegistry::RegisterObject<Views::FirstPerson, ViewType>("Controller.Camera.FirstPerson");
    TypeRegistry::RegisterObject<Views::ThirdPerson, ViewType>("Controller.Camera.ThirdPerson");
    TypeRegistry::RegisterObject<Views::ThirdPersonHunter, ViewType>("Controller.Camera.ThirdPersonHunter");
    // Ragdoll lists ThirdPerson as well as ViewType, so it is registered under both bases.
    TypeRegistry::RegisterObject<Views::Ragdoll, Views::ThirdPerson, ViewType>("Controller.Camera.Ragdoll");
    TypeRegistry::RegisterComponent<LocalLookSource>("LocalLookSource");
    TypeRegistry::RegisterComponent<CameraSwitchButton>("CameraSwitchButton");
    TypeRegistry::RegisterComponent<PerspectiveKey>("PerspectiveKey");
    TypeRegistry::RegisterComponent<ThirdPersonObject>("ThirdPersonObject");
}

} // namespace chase
