// Any bytes as a behaviour tree file: loaded and checked as the game loads "Trees/Survivor", then
// given to a BehaviorTree component that runs it for a few frames. Whatever the bytes, the game
// must log and go on; a tree that loads must run without crashing or hanging a frame.
#include "tests/fuzz/FuzzSupport.h"

#include "engine/behavior/BehaviorTree.h"
#include "engine/core/SceneObject.h"

namespace {
constexpr int Frames = 5;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace chase::fuzz;
    WriteFile(ScratchRoot() / "Fuzz/Tree.json", {data, size});
    FreshStart();
    GameRuntime game;
    if (std::shared_ptr<const engine::BehaviorTreeAsset> tree = engine::BehaviorTreeAsset::Load("Fuzz/Tree")) {
        engine::SceneObject* object = engine::SceneObject::Create("Fuzz");
        object->AddComponent<engine::BehaviorTree>()->SetExternalTree(std::move(tree));
        game.Runtime.RunFrames(Frames);
    }
    return 0;
}
