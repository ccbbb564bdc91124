// The game's own skins: every one is a humanoid drawn part by part, the survivors tell apart at a
// glance, and the hunters look nothing like them.
#include "src/characters/CharacterSkin.h"
#include "src/characters/HumanoidSkin.h"
#include "src/characters/SkinData.h"
#include "src/characters/SkinManager.h"
#include "app/chase/ChaseTypes.h"

#include "engine/animation/AnimationController.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "src/game/LayerManager.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using chase::HumanoidSkin;
using chase::SkinData;

class SkinAssetTest : public chase::testing::RuntimeTest {
protected:
    SkinAssetTest()
    {
        chase::RegisterChaseTypes();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/assets");
    }
    ~SkinAssetTest() override { m_Runtime.GetWorld().DestroyAll(); }

    // The skins' ragdoll parts are physics components.
    engine::PhysicsWorld m_Physics{m_Runtime};

    // A copy of each skin of the list.
    static std::vector<engine::SceneObject*> Copies(const std::vector<std::shared_ptr<SkinData>>& list)
    {
        std::vector<engine::SceneObject*> copies;
        for (const std::shared_ptr<SkinData>& data : list) {
            EXPECT_NE(data, nullptr);
            if (data != nullptr && data->SkinTemplate() != nullptr) {
                copies.push_back(data->SkinTemplate()->Instantiate());
            }
        }
        return copies;
    }
    static float Distance(const engine::Color& a, const engine::Color& b)
    {
        return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
    }
    static float Brightness(const engine::Color& c) { return std::max({c.r, c.g, c.b}); }
};

TEST_F(SkinAssetTest, EverySkinIsAHumanoidDrawnByOneMeshPerBone)
{
    const engine::LogCapture log;
    chase::SkinManager* skins = chase::SkinManager::Instance();
    ASSERT_NE(skins, nullptr);
    EXPECT_GE(skins->PlayerSkins().size(), 6u);
    EXPECT_GE(skins->EnemySkins().size(), 2u);
    EXPECT_GE(static_cast<int>(skins->PlayerSkins().size()), skins->PreloadCount());
    std::vector<engine::SceneObject*> all = Copies(skins->PlayerSkins());
    const std::vector<engine::SceneObject*> enemies = Copies(skins->EnemySkins());
    all.insert(all.end(), enemies.begin(), enemies.end());
    for (engine::SceneObject* copy : all) {
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy->GetComponent<chase::CharacterSkin>(), nullptr) << copy->Name();
        const auto* controller = copy->GetComponentInChildren<engine::AnimationController>();
        ASSERT_NE(controller, nullptr) << copy->Name();
        EXPECT_TRUE(controller->IsHuman()) << copy->Name();
        std::vector<engine::MeshRenderer*> meshes;
        copy->GetComponentsInChildren(meshes);
        EXPECT_EQ(meshes.size(), static_cast<std::size_t>(engine::HumanBoneCount)) << copy->Name();
        // Every bone is a ragdoll part, on a layer no character touches: a kinematic body with a
        // collider, joined to the body above it but for the hips; the hands ride on the forearms
        // (whose colliders cover them) and the head on the neck's body (its collider the neck's).
        std::vector<engine::PhysicsBody*> bodies;
        std::vector<engine::Collider*> colliders;
        std::vector<engine::Joint*> joints;
        copy->GetComponentsInChildren(bodies);
        copy->GetComponentsInChildren(colliders);
        copy->GetComponentsInChildren(joints);
        EXPECT_EQ(bodies.size(), static_cast<std::size_t>(engine::HumanBoneCount) - 3) << copy->Name();
        EXPECT_EQ(colliders.size(), bodies.size()) << copy->Name();
        for (const engine::HumanBone rider : {engine::HumanBone::Head, engine::HumanBone::LeftHand, engine::HumanBone::RightHand}) {
            EXPECT_EQ(controller->GetBoneTransform(rider)->GetSceneObject().GetComponent<engine::PhysicsBody>(), nullptr);
        }
        EXPECT_EQ(joints.size(), bodies.size() - 1) << copy->Name();
        for (const engine::PhysicsBody* body : bodies) {
            EXPECT_TRUE(body->IsKinematic());
            EXPECT_EQ(body->GetSceneObject().Layer(), chase::LayerManager::IgnoreRaycastLayer);
        }
    }
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(chase::LayerManager::IgnoreRaycastLayer,
                                                         chase::LayerManager::CharacterLayer));
    // The bones of different ragdolls pass through each other; those of one still meet.
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollisionBetweenHierarchies(chase::LayerManager::IgnoreRaycastLayer,
                                                                          chase::LayerManager::IgnoreRaycastLayer));
    EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(chase::LayerManager::IgnoreRaycastLayer,
                                                          chase::LayerManager::IgnoreRaycastLayer));
    EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 0u);
}

TEST_F(SkinAssetTest, SurvivorsAreBrightAndDistinctAndHuntersRedAndBulkier)
{
    chase::SkinManager* skins = chase::SkinManager::Instance();
    ASSERT_NE(skins, nullptr);
    std::vector<engine::HumanoidSkinSettings> survivors;
    for (engine::SceneObject* copy : Copies(skins->PlayerSkins())) {
        survivors.push_back(copy->GetComponent<HumanoidSkin>()->Settings());
    }
    std::vector<engine::HumanoidSkinSettings> hunters;
    for (engine::SceneObject* copy : Copies(skins->EnemySkins())) {
        hunters.push_back(copy->GetComponent<HumanoidSkin>()->Settings());
    }
    for (std::size_t i = 0; i < survivors.size(); ++i) {
        EXPECT_GT(Brightness(survivors[i].TorsoColor), 0.75f) << "survivor " << i;
        for (std::size_t j = i + 1; j < survivors.size(); ++j) {
            EXPECT_GT(Distance(survivors[i].TorsoColor, survivors[j].TorsoColor), 0.3f) << i << " and " << j;
        }
    }
    // Hunters wear a strong red over black legs, which no survivor's shirt comes near: they stand
    // out from the walls and the floor, and from the survivors, at a glance.
    for (const engine::HumanoidSkinSettings& hunter : hunters) {
        EXPECT_GT(hunter.TorsoColor.r, 0.75f) << "red";
        EXPECT_LT(std::max(hunter.TorsoColor.g, hunter.TorsoColor.b), 0.2f) << "a pure red";
        EXPECT_LT(Brightness(hunter.LegColor), 0.2f) << "black legs";
        for (const engine::HumanoidSkinSettings& survivor : survivors) {
            EXPECT_GT(Distance(hunter.TorsoColor, survivor.TorsoColor), 0.35f);
            EXPECT_GT(hunter.ShoulderWidth, survivor.ShoulderWidth);
            EXPECT_GT(hunter.LimbThickness, survivor.LimbThickness);
        }
    }
}

} // namespace
