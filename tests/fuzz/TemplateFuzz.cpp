// Any bytes as a template file, loaded as the game loads one and, when it loads, copied into a
// running world for a frame: the reader's checks, the reference resolution of the copy and the
// components' creation hooks all see the input. Whatever the bytes, the game must log and go on.
#include "tests/fuzz/FuzzSupport.h"

#include "engine/assets/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace chase::fuzz;
    WriteFile(ScratchRoot() / "Fuzz/Template.json", {data, size});
    FreshStart();
    {
        GameRuntime game;
        const std::shared_ptr<engine::Template> asset = engine::Assets::LoadTemplate("Fuzz/Template");
        if (asset != nullptr && asset->IsValid() && asset->Instantiate() != nullptr) {
            game.Runtime.RunFrame();
        }
    }
    PruneNavigationCache();
    return 0;
}
