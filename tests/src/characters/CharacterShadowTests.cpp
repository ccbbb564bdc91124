// A character's shadow on a floor 2 m below it, in a real physics world: the mark is laid on the
// floor only while something draws decals.
#include "src/characters/CharacterShadow.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/GroundDecal.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::Vector3;

class CharacterShadowTest : public chase::testing::RuntimeTest {
protected:
    CharacterShadowTest()
    {
        engine::SceneObject* floor = engine::SceneObject::Create("Floor");
        floor->GetTransform().SetPosition({0.0f, -2.5f, 0.0f});
        floor->AddComponent<engine::BoxCollider>()->SetSize({20.0f, 1.0f, 20.0f});

        engine::SceneObject* character = engine::SceneObject::Create("Character");
        character->GetTransform().SetPosition({1.0f, 0.0f, 1.0f});
        m_Decal = character->AddComponent<engine::GroundDecal>();
        character->AddComponent<chase::CharacterShadow>();
    }

    Vector3 MarkCenter() const
    {
        engine::GroundDecal::Mark mark;
        EXPECT_TRUE(m_Decal->Place(mark));
        return mark.Center;
    }

    engine::PhysicsWorld m_Physics{m_Runtime};
    engine::GroundDecal* m_Decal = nullptr;
};

TEST_F(CharacterShadowTest, LaysTheMarkOnTheFloorOnlyWhileSomethingDrawsDecals)
{
    ASSERT_FALSE(engine::GroundDecal::AnyDrawn());
    m_Runtime.RunFrame();
    // Nobody draws it: the mark is left at the character, with no query for the floor.
    EXPECT_EQ(MarkCenter(), Vector3(1.0f, 0.0f, 1.0f));

    engine::GroundDecal::CountDrawer(true);
    m_Runtime.RunFrame();
    const Vector3 onFloor = MarkCenter();
    engine::GroundDecal::CountDrawer(false);
    EXPECT_NEAR(onFloor.x, 1.0f, 1e-4f);
    EXPECT_NEAR(onFloor.y, -2.0f, 1e-4f);
    EXPECT_NEAR(onFloor.z, 1.0f, 1e-4f);
    EXPECT_FALSE(engine::GroundDecal::AnyDrawn());
}

} // namespace
