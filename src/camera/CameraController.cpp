/*
 * Keeps one view type current for the attached character and copies that view's rotation and
 * position onto the camera each time Move is called. Creation initialises the configured views and
 * indexes them by exact class; SetViewType looks them up there and hands heading and pitch from
 * the old view to the new. The vector owns the views, while m_ViewType only points into it, and
 * the character is held weakly because it can vanish first.
 */
#include "src/camera/CameraController.h"

#include "src/camera/FirstPerson.h"
#include "src/camera/ViewType.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/assets/FieldList.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

namespace chase {

void CameraController::Describe(engine::FieldList<CameraController>& fields)
{
    fields.Add("m_ViewTypes", &CameraController::m_ViewTypes);
}

CameraController::CameraController() = default;
CameraController::~CameraController() = default;

CharacterLocomotion* CameraController::AttachedCharacter() const { return m_CharacterLocomotion.Get(); }

void CameraController::OnCreate()
{
    m_Camera = GetComponent<engine::Camera>();
    if (m_Camera == nullptr) {
        engine::Log::Error("CameraController on '{}': there is no Camera on the object", GetSceneObject().Name());
    }
    // The camera moves in world space, whatever the scene hung it under.
    GetTransform().SetParent(nullptr, true);
    m_ViewTypeMap.clear();
    for (std::size_t i = 0; i < m_ViewTypes.size(); ++i) {
        ViewType* viewType = m_ViewTypes[i].get();
        if (viewType == nullptr) {
            engine::Log::Error("CameraController on '{}': m_ViewTypes[{}] is empty", GetSceneObject().Name(), i);
            // Skipping leaves the index untouched, so the map's values still match positions in
            // m_ViewTypes.
            continue;
        }
        viewType->Initialize(this);
        // emplace keeps the first entry of a class. A repeat is initialised and attached like the
        // others, but SetViewType cannot reach it.
        if (!m_ViewTypeMap.emplace(typeid(*viewType), static_cast<int>(i)).second) {
            engine::Log::Error("CameraController on '{}': m_ViewTypes[{}] repeats the class {}",
                               GetSceneObject().Name(), i, engine::TypeRegistry::DisplayName(typeid(*viewType)));
        }
    }
}

void CameraController::OnDestroy()
{
    for (const std::unique_ptr<ViewType>& viewType : m_ViewTypes) {
        if (viewType != nullptr) {
            viewType->Deinitialize();
        }
    }
    m_ViewType = nullptr;
}

void CameraController::AttachCharacter(CharacterLocomotion* character)
{
    if (character != m_CharacterLocomotion.Get()) {
        ResetViewType();
    }
    m_CharacterLocomotion = character;
    if (character == nullptr) {
        // Needed even after the check above: if the old character is already gone, its handle
        // reads null, equals the argument and skips the first reset. When that reset did run, this
        // one does nothing.
        ResetViewType();
        // The views stop listening to the character let go, which is about to be destroyed.
        for (const std::unique_ptr<ViewType>& viewType : m_ViewTypes) {
            if (viewType != nullptr) {
                viewType->AttachCharacter(nullptr);
            }
        }
        return;
    }
    for (const std::unique_ptr<ViewType>& viewType : m_ViewTypes) {
        if (viewType != nullptr) {
            viewType->AttachCharacter(character);
        }
    }
    // Sent last, so the views already follow the character when its listeners receive the look
    // source. The cast makes the argument an ILookSource pointer rather than a CameraController
    // one.
    EventHandler::Execute(&character->GetSceneObject(), CharacterEvents::OnCharacterAttachLookSource,
                          static_cast<ILookSource*>(this));
}

void CameraController::ResetViewType()
{
    if (m_ViewType == nullptr) {
        return;
    }
    m_ViewType->Deactivate();
    m_ViewType = nullptr;
}

void CameraController::SetViewType(const std::type_info* type)
{
    // 1. Nothing asked, or the view already current.
    if (type == nullptr || (m_ViewType != nullptr && typeid(*m_ViewType) == *type)) {
        return;
    }
    // 2. Only configured classes.
    const auto found = m_ViewTypeMap.find(std::type_index(*type));
    if (found == m_ViewTypeMap.end()) {
        engine::Log::Error("Error: Unable to find the view type with name {}.",
                           engine::TypeRegistry::DisplayName(std::type_index(*type)));
        return;
    }
    // The checks that can fail all come before the old view is deactivated, so a refused call
    // leaves the current view running.
    CharacterLocomotion* character = m_CharacterLocomotion.Get();
    if (character == nullptr) {
        engine::Log::Error("CameraController.SetViewType on '{}': no character is attached",
                           GetSceneObject().Name());
        return;
    }
    // 3. The new view looks where the character heads, at the old view's pitch.
    float yaw = 0.0f;
    float pitch = 0.0f;
    // The pitch is read before the old view is deactivated. With heading 90 and old pitch 10 the
    // new view gets Activate(90, 10); after a reset there is no old view and it gets Activate(0,
    // 0).
    if (m_ViewType != nullptr) {
        yaw = character->Yaw();
        pitch = m_ViewType->Pitch();
        m_ViewType->Deactivate();
    }
    // 4. The new one becomes current.
    m_ViewType = m_ViewTypes[static_cast<std::size_t>(found->second)].get();
    m_ViewType->Activate(yaw, pitch);
    // 5. The character hears which perspective it is in now.
    const bool firstPerson = typeid(*m_ViewType) == typeid(Controller::Camera::FirstPerson);
    EventHandler::Execute(&character->GetSceneObject(), CharacterEvents::OnPerspectiveChanged, firstPerson);
}

void CameraController::Move(float deltaYaw, float deltaPitch, engine::Vector2 lookDelta)
{
    // Between attaching a new character and the next SetViewType there is no view, and the camera
    // stays where it was last placed.
    if (m_ViewType == nullptr) {
        return;
    }
    GetTransform().SetRotation(m_ViewType->Rotate(deltaYaw, deltaPitch, lookDelta));
    GetTransform().SetPosition(m_ViewType->Move());
}

engine::SceneObject& CameraController::SceneObject() const { return GetSceneObject(); }

engine::Vector3 CameraController::GetLookPosition() const
{
    return m_ViewType != nullptr ? m_ViewType->LookPosition() : GetTransform().Position();
}

engine::Vector3 CameraController::GetLookDirection() const
{
    return m_ViewType != nullptr ? m_ViewType->LookDirection() : GetTransform().Forward();
}

} // namespace chase
