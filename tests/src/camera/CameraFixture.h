#pragma once

#include "src/abilities/CharacterAbilities.h"
#include "src/camera/CameraController.h"
#include "src/characters/CharacterSkin.h"
#include "src/characters/CharacterSkinHandler.h"
#include "src/characters/PlayerCharacter.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "app/chase/ChaseTypes.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Pose.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chase::testing {

// The camera fixture (tests/fixtures/camera): a camera whose controller holds the first-person
// view (anchor offset (0, 0.1, 0), crouch (0, -0.4, 0), look-down (0, 0, 0.4)), the survivor's
// third person (anchor (0, 1.5, 0), crouch (0, -0.5, 0), look offset (0, 0, -3)) and the hunter's
// (anchor (0, 1.5, 0), look offset (1, 0, -2)), all with the default limits of +-72 degrees and a
// 0.05 m collision sphere; and walkers: player characters with a visual root "Skin", a crouch
// (HeightChange) and a run (SpeedChange), dressed in a plain humanoid skin.
class CameraTest : public RuntimeTest {
protected:
    CameraTest()
    {
        RegisterChaseTypes();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/tests/fixtures/camera");
    }
    ~CameraTest() override { engine::Assets::SetRoot(CHASE_SOURCE_DIR "/assets"); }

    static engine::SceneObject* Make(const std::string& path, const engine::Vector3& position = {}, float yaw = 0.0f)
    {
        const auto made = engine::Assets::LoadTemplate(path);
        EXPECT_NE(made, nullptr) << path;
        return made != nullptr ? made->Instantiate(engine::Pose{position, engine::Quaternion::Euler(0, yaw, 0)})
                               : nullptr;
    }

    static CameraController& MakeCamera(const std::string& path = "Templates/Camera")
    {
        return *Make(path)->GetComponent<CameraController>();
    }

    // A walker at `position` facing `yaw`, wearing a new plain skin when `dressed`.
    static CharacterLocomotion& MakeWalker(const engine::Vector3& position = {}, float yaw = 0.0f,
                                           bool dressed = true)
    {
        engine::SceneObject* walker = Make("Templates/Walker", position, yaw);
        if (dressed) {
            Dress(*walker);
        }
        return *walker->GetComponent<CharacterLocomotion>();
    }

    static CharacterSkin& Dress(engine::SceneObject& walker)
    {
        CharacterSkin* skin = Make("Skins/Plain")->GetComponent<CharacterSkin>();
        walker.GetComponent<CharacterSkinHandler>()->SetSkin(skin);
        return *skin;
    }

    // A static box on layer 0 centred at `center` (m).
    static engine::SceneObject* MakeBox(const engine::Vector3& center, const engine::Vector3& size)
    {
        engine::SceneObject* box = engine::SceneObject::Create("Box");
        box->GetTransform().SetPosition(center);
        box->AddComponent<engine::BoxCollider>()->SetSize(size);
        return box;
    }

    // Every "OnPerspectiveChanged" the character hears.
    struct PerspectiveLog {
        std::vector<bool> Heard;
        void OnChanged(bool firstPerson) { Heard.push_back(firstPerson); }
    };
    static void Listen(CharacterLocomotion& character, PerspectiveLog& log)
    {
        EventHandler::Subscribe(&character.GetSceneObject(), CharacterEvents::OnPerspectiveChanged,
                                engine::Callback<void(bool)>::Bind<&PerspectiveLog::OnChanged>(&log));
    }
    static void StopListening(CharacterLocomotion& character, PerspectiveLog& log)
    {
        EventHandler::Unsubscribe(&character.GetSceneObject(), CharacterEvents::OnPerspectiveChanged,
                                  engine::Callback<void(bool)>::Bind<&PerspectiveLog::OnChanged>(&log));
    }

    engine::PhysicsWorld m_Physics{m_Runtime};
};

} // namespace chase::testing
