/*
 * Tests the pool that hands out copies of templates and takes them back for reuse. Copies leave
 * through Get and come back through Return, which deactivates them and parks them under the pool's
 * own transform. The tests follow that cycle and then disturb it with foreign objects, double
 * returns, destroyed copies and scene unloads.
 */
#include "src/core/ObjectPool.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

namespace {

using chase::ObjectPool;
using chase::PreloadedTemplate;
using engine::SceneObject;
using engine::Vector3;

class ObjectPoolTest : public chase::testing::RuntimeTest {
protected:
    ObjectPoolTest()
    {
        // The asset root is global, so it must point at the fixtures before the templates load;
        // the destructor sets it to the assets folder for later tests.
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/tests/fixtures/game");
        m_SkinA = engine::Assets::LoadTemplate("Templates/SkinA");
        m_SkinB = engine::Assets::LoadTemplate("Templates/SkinB");
    }
    ~ObjectPoolTest() override { engine::Assets::SetRoot(CHASE_SOURCE_DIR "/assets"); }

    // Idle copies are children of the pool's transform, so its child count is their number.
    // Instance() creates the pool if there is none.
    int IdleCopies() const { return ObjectPool::Instance()->GetTransform().ChildCount(); }

    std::shared_ptr<engine::Template> m_SkinA;
    std::shared_ptr<engine::Template> m_SkinB;
};

TEST_F(ObjectPoolTest, ReturnedCopiesComeBackLastInFirstOut)
{
    SceneObject* first = ObjectPool::Get(*m_SkinA);
    SceneObject* second = ObjectPool::Get(*m_SkinA);
    EXPECT_TRUE(ObjectPool::IsPoolObject(*first));
    ObjectPool::Return(*first);
    ObjectPool::Return(*second);
    EXPECT_FALSE(ObjectPool::IsPoolObject(*second));
    EXPECT_FALSE(second->ActiveSelf());
    EXPECT_EQ(second->GetTransform().Parent(), &ObjectPool::Instance()->GetTransform());

    SceneObject* parent = SceneObject::Create("Character");
    // The idle copies were returned as first, then second, so second comes out and takes on the
    // new place and parent.
    SceneObject* again = ObjectPool::Get(*m_SkinA, {1, 2, 3}, engine::Quaternion::Euler(0, 90, 0), &parent->GetTransform());
    EXPECT_EQ(again, second) << "the copy returned last is handed out first";
    EXPECT_TRUE(again->ActiveSelf());
    EXPECT_EQ(again->GetTransform().Parent(), &parent->GetTransform());
    EXPECT_NEAR(again->GetTransform().Position().y, 2.0f, 1e-5f);
    EXPECT_TRUE(ObjectPool::IsPoolObject(*again));
    EXPECT_EQ(ObjectPool::Instance()->GetSceneObject().Name(), "[CoreKit] ObjectPool");
}

TEST_F(ObjectPoolTest, ReturningWhatThePoolDidNotHandOutIsLoggedAndIgnored)
{
    engine::LogCapture log;
    SceneObject* stranger = SceneObject::Create("Stranger");
    ObjectPool::Return(*stranger); // no pool yet: ignored quietly
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);

    SceneObject* copy = ObjectPool::Get(*m_SkinA);
    ObjectPool::Return(*stranger);
    ObjectPool::Return(*copy);
    // The copy is no longer out after the first return, so the second is treated like the return
    // of a stranger.
    ObjectPool::Return(*copy);
    EXPECT_EQ(log.Count(engine::LogLevel::Error,
                        "Stranger (SceneObject) is not a Pool Object. To use PoolObject you have to Instantiate "
                        "object via ObjectPool.Get"),
              1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "SkinA (SceneObject) is not a Pool Object"), 1u)
        << "a copy given back twice";
    EXPECT_EQ(IdleCopies(), 1);
}

TEST_F(ObjectPoolTest, PreloadCreatesOnlyTheShortfall)
{
    // Only the first entry creates anything: counts of 0 and -1 and a null template are passed
    // over.
    const PreloadedTemplate first[] = {{m_SkinA, 3}, {m_SkinB, 0}, {nullptr, 2}, {m_SkinB, -1}};
    ObjectPool::PreloadTemplates(first);
    EXPECT_EQ(IdleCopies(), 3);
    // The count is a target and not an addition: with three idle, a request for 2 creates none and
    // removes none.
    const PreloadedTemplate second[] = {{m_SkinA, 2}};
    ObjectPool::PreloadTemplates(second);
    EXPECT_EQ(IdleCopies(), 3);
    for (int i = 0; i < IdleCopies(); ++i) {
        EXPECT_FALSE(ObjectPool::Instance()->GetTransform().GetChild(i)->GetSceneObject().ActiveSelf());
    }
}

TEST_F(ObjectPoolTest, IdleCopiesDestroyedElsewhereAreSkipped)
{
    SceneObject* a = ObjectPool::Get(*m_SkinA);
    SceneObject* b = ObjectPool::Get(*m_SkinA);
    ObjectPool::Return(*a);
    ObjectPool::Return(*b);
    // Being returned last, b would be next out; the pool must notice it is gone and hand out a.
    SceneObject::DestroyImmediate(b);
    EXPECT_EQ(ObjectPool::Get(*m_SkinA), a);
    // No idle copy is left, so a new one has to be made.
    SceneObject* fresh = ObjectPool::Get(*m_SkinA);
    EXPECT_NE(fresh, a);
    EXPECT_NE(fresh, nullptr);
}

TEST_F(ObjectPoolTest, ACopyGivenBackWhileItIsDestroyedIsForgottenQuietly)
{
    engine::LogCapture log;
    SceneObject* owner = SceneObject::Create("Character");
    SceneObject* copy = ObjectPool::Get(*m_SkinA, {}, engine::Quaternion::Identity(), &owner->GetTransform());
    SceneObject::Destroy(owner); // the skin goes with its character
    // Destroy only marks the owner and its children until the end of the frame, so the copy can
    // still be passed here although it is already dying.
    ObjectPool::Return(*copy);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    EXPECT_FALSE(ObjectPool::IsPoolObject(*copy));
    EXPECT_EQ(IdleCopies(), 0) << "a dying copy must not be parked in the pool";
    // Carries out the destruction; copy must not be used after this, and the next Get has to
    // supply another.
    engine::World::Current().EndOfFrame();
    EXPECT_NE(ObjectPool::Get(*m_SkinA), nullptr);
}

TEST_F(ObjectPoolTest, APoolThatDoesNotSurviveForgetsItselfWithItsScene)
{
    ObjectPool* first = ObjectPool::Instance();
    engine::World::Current().UnloadScene();
    // The old pool went with its scene, so Instance() must build a new one; first is only compared
    // from here on.
    ObjectPool* second = ObjectPool::Instance();
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetSceneObject().Name(), "[CoreKit] ObjectPool");

    // Applies to the pool that exists now, so the next unload leaves second in place.
    ObjectPool::MarkAsPersistent();
    engine::World::Current().UnloadScene();
    EXPECT_EQ(ObjectPool::Instance(), second);
}

} // namespace
