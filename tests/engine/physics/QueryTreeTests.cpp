// The queries' copy of the broadphase trees against Bullet's own walk of them.
#include "PhysicsScene.h"

#include "engine/physics/BulletConvert.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/CapsuleCollider.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using engine::Physics;
using engine::SceneObject;
using engine::Vector3;
using engine::bullet::QueryLayers;

// Whether any collider behind a proxy is one the layers accept, read from the colliders as they
// are now.
bool Accepts(const btBroadphaseProxy* proxy, QueryLayers layers)
{
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto accepts = [&](const engine::Collider* collider) {
        if (collider == nullptr) {
            return false;
        }
        const std::uint32_t bit = 1u << collider->GetSceneObject().Layer();
        return ((collider->IsTrigger() ? layers.Trigger : layers.Solid) & bit) != 0;
    };
    const btCollisionShape* shape = object->getCollisionShape();
    if (object->getUserIndex() == engine::bullet::BodyObjectKind && shape->isCompound()) {
        for (int i = 0; i < static_cast<const btCompoundShape*>(shape)->getNumChildShapes(); ++i) {
            if (accepts(engine::bullet::ColliderOf(object, i))) {
                return true;
            }
        }
        return false;
    }
    return accepts(engine::bullet::ColliderOf(object, -1));
}

// Writes down the proxies a walk hands it, keeping those the layers accept.
struct Recorder final : btBroadphaseRayCallback {
    Recorder(const btVector3& from, const btVector3& to, QueryLayers layers) : Layers(layers)
    {
        const btVector3 path = to - from;
        const btVector3 unit = path.fuzzyZero() ? btVector3(0.0f, 0.0f, 0.0f) : path.normalized();
        for (int axis = 0; axis < 3; ++axis) {
            m_rayDirectionInverse[axis] = unit[axis] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / unit[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < 0.0f;
        }
        m_lambda_max = unit.dot(path);
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        if (Accepts(proxy, Layers)) {
            Seen.push_back(proxy);
        }
        return true;
    }

    QueryLayers Layers;
    std::vector<const btBroadphaseProxy*> Seen;
};

class QueryTreeTest : public chase::testing::PhysicsTest {
protected:
    // A floor and a crowd on four layers: static boxes, falling balls, kinematic capsules,
    // triggers, and bodies of two colliders on different layers.
    QueryTreeTest()
    {
        MakeFloor();
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-9.0f, 9.0f);
        std::uniform_real_distribution<float> up(0.5f, 6.0f);
        const int layers[] = {0, Physics::IgnoreRaycastLayer, 4, 20};
        for (int i = 0; i < 160; ++i) {
            const int layer = layers[i % 4];
            const Vector3 at{across(random), up(random), across(random)};
            const std::string name = "Thing" + std::to_string(i);
            switch (i % 5) {
            case 0:
                m_Things.push_back(AddBox(*Make(name, at, layer), {0.6f, 0.4f, 0.8f}));
                break;
            case 1:
                m_Things.push_back(MakeBall(name, at, 0.3f, 1.0f, layer)->GetSceneObject().GetComponent<engine::Collider>());
                break;
            case 2: {
                SceneObject* object = Make(name, at, layer);
                object->AddComponent<engine::PhysicsBody>()->SetIsKinematic(true);
                m_Things.push_back(object->AddComponent<engine::CapsuleCollider>());
                break;
            }
            case 3:
                m_Things.push_back(AddSphere(*Make(name, at, layer), 0.5f));
                m_Things.back()->SetIsTrigger(true);
                break;
            default: {
                engine::PhysicsBody* body = MakeBall(name, at, 0.25f, 1.0f, layer);
                m_Things.push_back(body->GetSceneObject().GetComponent<engine::Collider>());
                AddBox(*Make(name + "Part", at + Vector3{0.4f, 0.0f, 0.0f}, layers[(i + 1) % 4],
                             &body->GetTransform()),
                       {0.2f, 0.2f, 0.2f});
                break;
            }
            }
        }
    }

    engine::bullet::Broadphase& Broadphase() { return m_Physics.Objects().Broadphase; }

    static void RaycastAt(const Vector3& origin)
    {
        engine::RaycastHit hit;
        Physics::Raycast(origin, Vector3::Down(), hit);
    }

    std::vector<engine::Collider*> m_Things; // each thing's first collider

    // Random rays and swept boxes through the crowd, each walked by Bullet and by the copy under
    // each choice of layers: the accepted proxies must come in the same order.
    void ExpectWalksAgree(int seed)
    {
        m_Physics.FlushChanges();
        std::mt19937 random(static_cast<unsigned>(seed));
        std::uniform_real_distribution<float> across(-11.0f, 11.0f);
        std::uniform_real_distribution<float> up(-1.0f, 7.0f);
        std::uniform_real_distribution<float> size(0.0f, 0.6f);
        const std::uint32_t all = Physics::AllLayers;
        const QueryLayers choices[] = {
            {all, all},          {Physics::DefaultQueryLayers, 0u}, {1u, 0u}, {1u << 20, 1u << 20},
            {1u << 4, 0u},       {0u, 1u << Physics::IgnoreRaycastLayer},
        };
        engine::bullet::Broadphase& broadphase = Broadphase();
        for (int query = 0; query < 200; ++query) {
            const btVector3 from(across(random), up(random), across(random));
            // Some rays straight down or along an axis: their inverse directions are infinite.
            btVector3 to(across(random), up(random), across(random));
            if (query % 7 == 0) {
                to = btVector3(from.x(), from.y() - 3.0f, from.z());
            }
            const float grow = query % 3 == 0 ? 0.0f : size(random);
            const btVector3 min(-grow, -grow, -grow);
            const btVector3 max(grow, grow, grow);
            for (const QueryLayers& layers : choices) {
                Recorder bullet(from, to, layers);
                broadphase.rayTest(from, to, bullet, min, max);
                Recorder copy(from, to, layers);
                broadphase.Queries.RayTest(broadphase, from, copy, min, max, layers);
                ASSERT_EQ(copy.Seen, bullet.Seen) << "ray " << query;

                btVector3 low = from;
                btVector3 high = from;
                low.setMin(to);
                high.setMax(to);
                Recorder bulletBox(from, to, layers);
                broadphase.aabbTest(low, high, bulletBox);
                Recorder copyBox(from, to, layers);
                broadphase.Queries.AabbTest(broadphase, low, high, copyBox, layers);
                ASSERT_EQ(copyBox.Seen, bulletBox.Seen) << "box " << query;
            }
        }
    }
};

TEST_F(QueryTreeTest, VisitsWhatBulletsWalkAcceptsInBulletsOrderAsTheCrowdMoves)
{
    ExpectWalksAgree(1);
    // Balls fall and come to rest, settled proxies pass to Bullet's tree of fixed ones, and the
    // trees are rebalanced as they go.
    for (int round = 0; round < 8; ++round) {
        StepTimes(10);
        ExpectWalksAgree(round + 2);
    }
    // Layers and triggers changed between steps are seen by the very next query.
    for (std::size_t i = 0; i < m_Things.size(); i += 9) {
        SceneObject& thing = m_Things[i]->GetSceneObject();
        thing.SetLayer(thing.Layer() == 0 ? 20 : 0);
        if (i % 2 == 0) {
            m_Things[i]->SetIsTrigger(!m_Things[i]->IsTrigger());
        }
    }
    ExpectWalksAgree(20);
    // Colliders switched off and on, and bodies switched off.
    for (std::size_t i = 0; i < m_Things.size(); i += 11) {
        m_Things[i]->SetEnabled(false);
        if (auto* body = m_Things[i]->GetSceneObject().GetComponent<engine::PhysicsBody>(); body != nullptr && i % 2 == 0) {
            body->SetEnabled(false);
        }
    }
    ExpectWalksAgree(21);
    StepTimes(5);
    ExpectWalksAgree(22);
    // Bodies of two colliders take a third on another layer, then lose one: their shapes stay
    // compounds and their proxies stay, and the layers are those of the colliders they have now.
    std::vector<engine::Collider*> thirds;
    std::vector<engine::Collider*> parts;
    for (std::size_t i = 4; i < m_Things.size(); i += 10) {
        engine::Transform& body = m_Things[i]->GetTransform();
        const int layer = body.GetSceneObject().Layer() == 20 ? 4 : 20;
        SceneObject* third = Make(body.GetSceneObject().Name() + "Third", body.Position() + Vector3{0.0f, 0.3f, 0.0f},
                                  layer, &body);
        thirds.push_back(AddSphere(*third, 0.1f));
        thirds.back()->SetEnabled(false);
        parts.push_back(body.GetChild(0)->GetSceneObject().GetComponent<engine::Collider>());
    }
    ExpectWalksAgree(23);
    for (engine::Collider* third : thirds) {
        third->SetEnabled(true);
    }
    ExpectWalksAgree(24);
    for (engine::Collider* part : parts) {
        part->SetEnabled(false);
    }
    ExpectWalksAgree(25);
    StepTimes(2);
    ExpectWalksAgree(26);
}

// The walk's test of a node is Bullet's btRayAabb2 laid out otherwise: it must give Bullet's
// answer in every case, ties included. On a coarse grid rays start on faces, end on them, run
// along them and graze edges; a third of the directions have zero components.
TEST(RaySlabsTest, AnswersAsBulletsRayBoxTestDoes)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> grid(-8, 8);
    auto coordinate = [&] { return static_cast<float>(grid(random)) * 0.25f; };
    auto point = [&] { return btVector3(coordinate(), coordinate(), coordinate()); };
    int reached = 0;
    int missed = 0;
    for (int ray = 0; ray < 2000; ++ray) {
        const btVector3 from = point();
        btVector3 to = point();
        if (ray % 3 == 0) {
            to[ray % 2] = from[ray % 2]; // parallel to a plane
        }
        if (ray % 5 == 0) {
            to = from;
            to[ray % 3] += coordinate(); // along an axis
        }
        if (to == from) {
            continue;
        }
        const Recorder callback(from, to, {0u, 0u});
        const float grow = static_cast<float>(ray % 4) * 0.125f;
        const btVector3 growMin(-grow, -grow, -grow);
        const btVector3 growMax(grow, grow, grow);
        const engine::bullet::RaySlabs slabs(from, callback, growMin, growMax);
        ASSERT_FALSE(slabs.NeedsBullet());
        for (int box = 0; box < 50; ++box) {
            btVector3 low = point();
            btVector3 high = point();
            const btVector3 corner = low;
            low.setMin(high);
            high.setMax(corner);
            const btDbvtVolume volume = btDbvtVolume::FromMM(low, high);
            const btVector3 bounds[2] = {volume.Mins() - growMax, volume.Maxs() - growMin};
            btScalar tmin = 1.0f;
            const bool bullet = btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0.0f,
                                           callback.m_lambda_max);
            ASSERT_EQ(slabs.Reaches(volume), bullet) << "ray " << ray << " box " << box;
            (bullet ? reached : missed) += 1;
        }
    }
    // Both answers came up often enough to mean something.
    EXPECT_GT(reached, 5000);
    EXPECT_GT(missed, 5000);
}

// The fixed set's tree is copied again only when it changed: balls settling into it (after which
// Bullet rebalances it for a while), a static box moved. Checked step by step, so that a change
// the copy missed shows at once.
TEST_F(QueryTreeTest, TheFixedTreeIsCopiedAgainOnlyAfterItChanges)
{
    engine::bullet::QueryTree& queries = Broadphase().Queries;
    auto stepAndCompare = [&](int steps, int seed) {
        const std::uint64_t fixed = queries.TreeCopies(1);
        const std::uint64_t dynamic = queries.TreeCopies(0);
        for (int step = 0; step < steps; ++step) {
            StepTimes(1);
            ExpectWalksAgree(seed + step);
        }
        EXPECT_EQ(queries.TreeCopies(0) - dynamic, static_cast<std::uint64_t>(steps));
        return queries.TreeCopies(1) - fixed;
    };
    // Balls falling and coming to rest pass into the fixed set.
    EXPECT_GT(stepAndCompare(40, 100), 0u);
    // Once all is at rest and Bullet is done rebalancing it (for some steps after each body that
    // settles), the fixed set's copy is kept from step to step, and still walks as Bullet does.
    int kept = 0;
    for (int step = 0; step < 2000 && kept < 20; ++step) {
        const std::uint64_t fixed = queries.TreeCopies(1);
        StepTimes(1);
        RaycastAt({0.0f, 10.0f, 0.0f});
        kept = queries.TreeCopies(1) == fixed ? kept + 1 : 0;
    }
    ASSERT_EQ(kept, 20);
    ExpectWalksAgree(200);
    // A static box (the first thing) moved by game code leaves the fixed set at the next step.
    m_Things[0]->GetTransform().SetPosition({0.5f, 2.0f, 0.5f});
    EXPECT_GT(stepAndCompare(1, 300), 0u);
}

TEST_F(QueryTreeTest, IsMadeAgainOnlyAfterAChange)
{
    StepTimes(1);
    RaycastAt({0.0f, 10.0f, 0.0f});
    const std::uint64_t builds = Broadphase().Queries.Builds();
    for (int i = 0; i < 20; ++i) {
        RaycastAt({static_cast<float>(i) * 0.5f - 5.0f, 10.0f, 0.0f});
    }
    EXPECT_EQ(Broadphase().Queries.Builds(), builds);
    StepTimes(1);
    RaycastAt({0.0f, 10.0f, 0.0f});
    EXPECT_EQ(Broadphase().Queries.Builds(), builds + 1);
}

} // namespace
