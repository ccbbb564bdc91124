/*
 * Checks that clearing a transform's children takes effect within the call and copes with children
 * whose parent is already being destroyed. Weak handles record the outcome, since they turn false
 * once their object is gone, where a raw pointer would dangle.
 */
#include "src/core/TransformExtensions.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

namespace {

using chase::TransformExtensions;
using engine::SceneObject;
using engine::WeakHandle;

class TransformExtensionsTest : public chase::testing::RuntimeTest {};

TEST_F(TransformExtensionsTest, EveryChildIsDestroyedAtOnce)
{
    SceneObject* list = SceneObject::Create("Player list");
    engine::Transform& rows = list->GetTransform();
    const WeakHandle<SceneObject> first = SceneObject::Create("Row 1", &rows);
    const WeakHandle<SceneObject> second = SceneObject::Create("Row 2", &rows);
    // Sits below the second row, so the test covers grandchildren too.
    const WeakHandle<SceneObject> label = SceneObject::Create("Label", &second->GetTransform());

    TransformExtensions::DestroyChildrenImmediate(rows);
    EXPECT_EQ(rows.ChildCount(), 0);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(label);
    EXPECT_FALSE(list->IsDestroying());
}

// Clears its own object's children when it is destroyed, while they are already going with it.
class ClearsChildrenOnDestroy : public engine::Component {
protected:
    void OnDestroy() override { TransformExtensions::DestroyChildrenImmediate(GetTransform()); }
};

TEST_F(TransformExtensionsTest, ChildrenAlreadyGoingWithTheirParentAreLeftToIt)
{
    SceneObject* list = SceneObject::Create("Player list");
    list->AddComponent<ClearsChildrenOnDestroy>();
    const WeakHandle<SceneObject> row = SceneObject::Create("Row", &list->GetTransform());

    // Runs the component's OnDestroy while the row is already going, so the nested clear meets a
    // child that it must not destroy a second time.
    SceneObject::DestroyImmediate(list);
    EXPECT_FALSE(row);
}

} // namespace
