/*
 * Pins down which component hooks run, when, and in which order, as objects are created, switched,
 * destroyed and unloaded. Recorders write each hook into one journal, and a test takes the entries
 * after each action and compares the whole sequence, so an extra hook fails it as surely as a
 * missing one. Some recorders carry an action that changes the world from inside a hook, which is
 * where the order matters most. Step entries depend on the number of frames already run, so adding
 * or dropping a frame in a test shifts them.
 */
#include "Journal.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using chase::testing::DerivedRecorder;
using chase::testing::Recorder;
using engine::Component;
using engine::SceneObject;
using engine::WeakHandle;
using engine::World;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A component whose class leaves every per-frame hook empty.
class Plain : public Component {};

class LifecycleTest : public chase::testing::RuntimeTest {
protected:
    // The objects go first: their destroy hooks still write to the journal.
    void TearDown() override { m_Runtime.GetWorld().DestroyAll(); }

    // Recorders keep a pointer to this vector. It is destroyed before the runtime in the base
    // class, so objects still alive by then would write their last hooks into a dead journal.
    std::vector<std::string> m_Journal;

    // Hands over the entries so far and leaves the journal empty, so each expectation covers just
    // the hooks since the previous call; a call whose result is dropped discards setup entries.
    // Swapping the contents keeps the vector itself in place, which the recorders' pointers rely
    // on.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(m_Journal);
        return taken;
    }
};

TEST_F(LifecycleTest, HooksRunInOrderOverAComponentsLife)
{
    SceneObject* object = SceneObject::Create("Hero");
    // Creation and enabling run inside this call, while the start waits for the next frame.
    object->AddComponent<Recorder>(m_Journal, "a");
    EXPECT_THAT(Take(), ElementsAre("a:Create", "a:Enable"));

    // 1/60 s frames against a 0.02 s step: the first frame holds no step, the second one.
    m_Runtime.RunFrame();
    EXPECT_THAT(Take(), ElementsAre("a:Start", "a:Update", "a:LateUpdate"));
    m_Runtime.RunFrame();
    EXPECT_THAT(Take(), ElementsAre("a:Step", "a:Update", "a:LateUpdate"));

    // Switching reports at once, outside any frame. The frame between the two calls holds a step
    // as well, which the inactive component misses.
    object->SetActive(false);
    m_Runtime.RunFrame();
    object->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("a:Disable", "a:Enable")) << "no hooks while inactive, no second start";

    SceneObject::Destroy(object);
    EXPECT_THAT(Take(), IsEmpty()) << "deferred to the end of the frame";
    // The object lives through the whole frame, including the step that falls due at 4/60 s, and
    // is torn down after its late update.
    m_Runtime.RunFrame();
    EXPECT_THAT(Take(), ElementsAre("a:Step", "a:Update", "a:LateUpdate", "a:Disable", "a:Destroy"));
}

TEST_F(LifecycleTest, HierarchyBuiltUnderAHoldIsCompleteBeforeTheFirstCreation)
{
    // Declared outside the block because the action that writes here runs when the hold ends.
    std::vector<std::string> seen;
    {
        // While the hold lives, objects and components can be added without their hooks running;
        // leaving the block releases them.
        World::HookHold hold(World::Current());
        SceneObject* root = SceneObject::Create("Root");
        auto* first = root->AddComponent<Recorder>(m_Journal, "first");
        SceneObject* child = SceneObject::Create("Child", &root->GetTransform());
        child->AddComponent<Recorder>(m_Journal, "child");
        SceneObject::Create("Hidden", &root->GetTransform(), false)->AddComponent<Recorder>(m_Journal, "hidden");
        // Added after the child's component, yet its hooks come first: on release, an object's own
        // components go before those of its children.
        root->AddComponent<DerivedRecorder>(m_Journal, "second");
        // Setting the action after AddComponent works because of the hold; without it, OnCreate
        // would already have run.
        first->OnCreateAction = [&](Recorder& self) {
            seen.push_back(self.GetComponent<DerivedRecorder>() != nullptr ? "sibling" : "no sibling");
            seen.push_back(self.GetSceneObject().GetComponentInChildren<Recorder>() == &self ? "self" : "?");
            // The child's creation hook has not run yet at this point, but its component can
            // already be found.
            auto* childRecorder = self.GetTransform().Find("Child")->GetSceneObject().GetComponent<Recorder>();
            seen.push_back(childRecorder != nullptr ? childRecorder->Name() : "no child");
        };
        EXPECT_THAT(Take(), IsEmpty());
    }
    EXPECT_THAT(Take(), ElementsAre("first:Create", "first:Enable", "second:Create", "second:Enable", "child:Create",
                                    "child:Enable"))
        << "the inactive child waits for its activation";
    EXPECT_THAT(seen, ElementsAre("sibling", "self", "child"));
}

TEST_F(LifecycleTest, ComponentAddedDuringCreationRunsAtOnce)
{
    // Starts inactive so that the creation hooks wait until the action is in place.
    SceneObject* spawner = SceneObject::Create("Spawner", nullptr, false);
    auto* first = spawner->AddComponent<Recorder>(m_Journal, "first");
    spawner->AddComponent<Recorder>(m_Journal, "second");
    first->OnCreateAction = [&](Recorder& self) { self.GetSceneObject().AddComponent<Recorder>(m_Journal, "added"); };

    // The added component's two hooks run nested inside first's OnCreate, and so land before
    // first's own Enable. This makes it the earliest to be enabled although it was created last.
    spawner->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("first:Create", "added:Create", "added:Enable", "first:Enable", "second:Create",
                                    "second:Enable"));
    m_Runtime.RunFrame();
    EXPECT_THAT(Take(), ElementsAre("added:Start", "first:Start", "second:Start", "first:Update", "second:Update",
                                    "added:Update", "first:LateUpdate", "second:LateUpdate", "added:LateUpdate"))
        << "starts follow the order of first enabling; updates the order of creation";
}

TEST_F(LifecycleTest, DeactivationInsideAHookStopsTheRestOfTheObject)
{
    SceneObject* object = SceneObject::Create("Hero", nullptr, false);
    auto* a = object->AddComponent<Recorder>(m_Journal, "a");
    object->AddComponent<Recorder>(m_Journal, "b");
    SceneObject::Create("Child", &object->GetTransform())->AddComponent<Recorder>(m_Journal, "child");
    // Switches the object off before its own component is enabled, so a ends up created but not
    // enabled, and b and the child are not reached.
    a->OnCreateAction = [](Recorder& self) { self.GetSceneObject().SetActive(false); };

    object->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("a:Create")) << "nothing else woke";
    EXPECT_FALSE(object->ActiveInHierarchy());

    m_Runtime.RunFrame();
    EXPECT_THAT(Take(), IsEmpty());

    a->OnCreateAction = nullptr;
    // The second activation goes on where the first one stopped: a has had its creation and is
    // only enabled, while b and the child get both hooks.
    object->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("a:Enable", "b:Create", "b:Enable", "child:Create", "child:Enable"));
}

TEST_F(LifecycleTest, DestructionInsideAnUpdate)
{
    auto* killer = SceneObject::Create("Killer")->AddComponent<Recorder>(m_Journal, "killer");
    SceneObject* deferredVictim = SceneObject::Create("Deferred");
    deferredVictim->AddComponent<Recorder>(m_Journal, "deferred");
    SceneObject* immediateVictim = SceneObject::Create("Immediate");
    // The child's component is added before the parent's, so steps visit part before immediate.
    // Destruction goes from parent to child instead, and the opposite orders tell the two rules
    // apart.
    auto* immediateChild = SceneObject::Create("Part", &immediateVictim->GetTransform())->AddComponent<Recorder>(m_Journal, "part");
    immediateVictim->AddComponent<Recorder>(m_Journal, "immediate");
    const WeakHandle<SceneObject> deferredHandle(deferredVictim);
    const WeakHandle<Recorder> partHandle(immediateChild);
    // Gets the start hooks out of the way. It holds no step, so the next frame has exactly one.
    m_Runtime.RunFrame();
    Take();

    bool sawDeferred = false;
    // The immediate victim's hooks run inside this action, both disables before both destroys, and
    // neither of its components gets an update in this pass. The deferred victim keeps its update
    // and late update and goes when the frame ends.
    killer->OnUpdateAction = [&](Recorder&) {
        SceneObject::Destroy(deferredVictim);
        SceneObject::DestroyImmediate(immediateVictim);
        sawDeferred = deferredHandle.Get() != nullptr;
    };
    m_Runtime.RunFrame();
    EXPECT_TRUE(sawDeferred);
    EXPECT_THAT(Take(), ElementsAre("killer:Step", "deferred:Step", "part:Step", "immediate:Step", "killer:Update",
                                    "immediate:Disable", "part:Disable", "immediate:Destroy", "part:Destroy",
                                    "deferred:Update", "killer:LateUpdate", "deferred:LateUpdate",
                                    "deferred:Disable", "deferred:Destroy"));
    EXPECT_FALSE(deferredHandle);
    EXPECT_FALSE(partHandle) << "children go with their parent";
}

// A world small enough to stay in the cache is walked plainly; a larger one asks for the
// components ahead early. Both see the same switches.
class SwitchInsidePassTest : public LifecycleTest, public ::testing::WithParamInterface<int> {};

// The parameter is the number of padding objects created ahead of the switcher.
INSTANTIATE_TEST_SUITE_P(WorldSizes, SwitchInsidePassTest, ::testing::Values(0, 1100),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Small") : std::string("Large");
                         });

TEST_P(SwitchInsidePassTest, SwitchesInsideAPassTakeEffectInThatPass)
{
    for (int i = 0; i < GetParam(); ++i) {
        // Padding components write nothing, so both world sizes must give the same journal.
        SceneObject::Create("Padding")->AddComponent<Plain>();
    }
    // Components after the switcher in creation order, with runs of quiet ones (never started,
    // inactive, leaving the hook empty) between them: the pass skips those in blocks, and sees
    // every switch made before it reaches a component.
    const auto quiet = [&](int count) {
        // Each round adds two components that stay silent: a recorder on an object that is never
        // activated, and a Plain. So quiet(9) puts 18 of them in a row, and a pass that visited a
        // wrong recorder would leave a "quiet" entry in the journal.
        for (int i = 0; i < count; ++i) {
            SceneObject::Create("Quiet", nullptr, false)->AddComponent<Recorder>(m_Journal, "quiet");
            SceneObject::Create("Plain")->AddComponent<Plain>();
        }
    };
    auto* switcher = SceneObject::Create("Switcher")->AddComponent<Recorder>(m_Journal, "switcher");
    quiet(9);
    auto* stopped = SceneObject::Create("Stopped")->AddComponent<Recorder>(m_Journal, "stopped");
    quiet(3);
    auto* resumed = SceneObject::Create("Resumed")->AddComponent<Recorder>(m_Journal, "resumed");
    quiet(17);
    SceneObject* destroyed = SceneObject::Create("Destroyed");
    destroyed->AddComponent<Recorder>(m_Journal, "destroyed");
    quiet(1);
    auto* last = SceneObject::Create("Last")->AddComponent<Recorder>(m_Journal, "last");
    // After two frames everyone has started, so no start hook appears in the frame under test.
    // Then resumed is switched off, and its Disable entry is discarded with the rest.
    m_Runtime.RunFrames(2);
    resumed->SetEnabled(false);
    Take();

    // Every target lies after the switcher, so the pass has not reached it yet: stopped and
    // destroyed lose this frame's update, and resumed gains one. The last one goes off and on
    // again and must be updated exactly once.
    switcher->OnUpdateAction = [&](Recorder&) {
        stopped->SetEnabled(false);
        resumed->SetEnabled(true);
        SceneObject::DestroyImmediate(destroyed);
        last->GetSceneObject().SetActive(false);
        last->GetSceneObject().SetActive(true);
    };
    // At 3/60 s this frame holds one step. It runs before the updates, so resumed is still off and
    // has no Step entry, while stopped and destroyed each have one.
    m_Runtime.RunFrame();
    EXPECT_THAT(Take(), ElementsAre("switcher:Step", "stopped:Step", "destroyed:Step", "last:Step", "switcher:Update",
                                    "stopped:Disable", "resumed:Enable", "destroyed:Disable", "destroyed:Destroy",
                                    "last:Disable", "last:Enable", "resumed:Update", "last:Update",
                                    "switcher:LateUpdate", "resumed:LateUpdate", "last:LateUpdate"));
}

TEST_F(LifecycleTest, WeakHandlesReadEmptyOnceTheTargetIsGone)
{
    SceneObject* object = SceneObject::Create("Hero");
    auto* recorder = object->AddComponent<Recorder>(m_Journal, "a");
    const WeakHandle<SceneObject> objectHandle(object);
    const WeakHandle<Recorder> componentHandle(recorder);
    // Read now, because the object's pointer must not be used once it is destroyed.
    const int id = object->InstanceId();
    EXPECT_EQ(objectHandle.Get(), object);

    // The object takes its components along, so the component's handle empties too.
    SceneObject::DestroyImmediate(object);
    EXPECT_FALSE(objectHandle);
    EXPECT_FALSE(componentHandle);

    // The freed slot is reused by the next object; the old handle must not see it.
    SceneObject* next = SceneObject::Create("Next");
    EXPECT_FALSE(objectHandle);
    // The id is not reused along with the slot, so it still tells the two objects apart.
    EXPECT_NE(next->InstanceId(), id);
    EXPECT_EQ(WeakHandle<SceneObject>().Get(), nullptr);
}

TEST_F(LifecycleTest, DisabledComponentNeverStartsUntilEnabled)
{
    SceneObject* object = SceneObject::Create("Hero");
    auto* recorder = object->AddComponent<Recorder>(m_Journal, "a");
    // Adding the recorder has already created and enabled it, so disabling it now holds back only
    // the start and the per-frame hooks.
    recorder->SetEnabled(false);
    // On an inactive object even the creation waits, so this recorder writes nothing.
    SceneObject::Create("Never", nullptr, false)->AddComponent<Recorder>(m_Journal, "never");
    m_Runtime.RunFrames(3);
    EXPECT_THAT(Take(), ElementsAre("a:Create", "a:Enable", "a:Disable"));

    recorder->SetEnabled(true);
    // The late start comes ahead of the step that is due in the same frame.
    m_Runtime.RunFrame();
    EXPECT_THAT(Take(), ElementsAre("a:Enable", "a:Start", "a:Step", "a:Update", "a:LateUpdate"));
}

TEST_F(LifecycleTest, LookupsFindDerivedTypesAndWalkTheHierarchy)
{
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* middle = SceneObject::Create("Middle", &root->GetTransform());
    // Inactive from the start, so a lookup passes over its component unless told to include
    // inactive objects.
    SceneObject* hidden = SceneObject::Create("Hidden", &middle->GetTransform(), false);
    auto* rootRecorder = root->AddComponent<Recorder>(m_Journal, "root");
    auto* middleDerived = middle->AddComponent<DerivedRecorder>(m_Journal, "middle");
    auto* hiddenDerived = hidden->AddComponent<DerivedRecorder>(m_Journal, "hidden");

    EXPECT_EQ(middle->GetComponent<Recorder>(), middleDerived) << "a derived class counts";
    EXPECT_EQ(middle->GetComponentInParent<Recorder>(), middleDerived) << "the search starts at the object";
    EXPECT_EQ(middle->GetComponentInParent<Component>(), middleDerived);
    EXPECT_EQ(hidden->GetComponentInParent<Recorder>(), middleDerived) << "the inactive object itself is skipped";
    EXPECT_EQ(hidden->GetComponentInParent<Recorder>(true), hiddenDerived);
    EXPECT_EQ(root->GetComponentInChildren<DerivedRecorder>(), middleDerived);

    // Hidden is now below an inactive parent as well, which leaves no active match for a search
    // from the root.
    middleDerived->GetSceneObject().SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<DerivedRecorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<DerivedRecorder>(true), middleDerived);
    std::vector<Recorder*> all;
    root->GetComponentsInChildren(all, true);
    // The searched object's own component comes first, then each parent before its child.
    EXPECT_THAT(all, ElementsAre(rootRecorder, middleDerived, hiddenDerived));
    // Two components match, both on inactive objects, and the one higher up, which was also added
    // first, is returned.
    EXPECT_EQ(World::Current().FindComponent<DerivedRecorder>(true), middleDerived);
}

TEST_F(LifecycleTest, SceneUnloadKeepsSurvivorsAndThenNotifies)
{
    struct Observer {
        std::vector<std::string>* Journal;
        void OnUnloaded() { Journal->push_back("unloaded"); }
    } observer{&m_Journal};
    // The listener writes to the same journal as the hooks, which shows that the notification
    // comes after the last destroy.
    World::Current().SceneUnloaded.AddListener(engine::Callback<void()>::Bind<&Observer::OnUnloaded>(&observer));

    SceneObject* survivor = SceneObject::Create("Survivor");
    survivor->AddComponent<Recorder>(m_Journal, "survivor");
    // Not marked as a survivor itself, this child stays because its parent does.
    SceneObject* kept = SceneObject::Create("KeptChild", &survivor->GetTransform());
    SceneObject* level = SceneObject::Create("Level");
    level->AddComponent<Recorder>(m_Journal, "level");
    // A survivor below a parent that is unloaded: it has to be detached, or it would go with the
    // level.
    SceneObject* moved = SceneObject::Create("Moved", &level->GetTransform());
    moved->SetSurvivesSceneLoads(true);
    survivor->SetSurvivesSceneLoads(true);
    Take();

    World::Current().UnloadScene();
    EXPECT_THAT(Take(), ElementsAre("level:Disable", "level:Destroy", "unloaded"));
    // The survivor, its child and the moved object remain.
    EXPECT_EQ(World::Current().ObjectCount(), 3u);
    EXPECT_EQ(moved->GetTransform().Parent(), nullptr) << "a survivor becomes a root";
    EXPECT_EQ(kept->GetTransform().Parent(), &survivor->GetTransform());
}

TEST_F(LifecycleTest, MisuseIsLoggedAndIgnored)
{
    engine::LogCapture log;
    SceneObject* object = SceneObject::Create("Hero");
    // Layer 32 is refused and the object stays on 0, while 8 is accepted below.
    object->SetLayer(32);
    EXPECT_EQ(object->Layer(), 0);
    object->SetLayer(8);
    EXPECT_EQ(object->Layer(), 8);
    SceneObject* child = SceneObject::Create("Child", &object->GetTransform());
    // This would put the object under its own child and close a loop, so the call is refused and
    // the object stays a root.
    object->GetTransform().SetParent(&child->GetTransform());
    EXPECT_EQ(object->GetTransform().Parent(), nullptr);
    // One error for the layer and one for the loop; the accepted calls add none.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
}

} // namespace
