// Any bytes as a scene file: the build list gains the input as a third scene, loaded through the
// scene manager as the game loads its own and run for a frame. Whatever the bytes, the game must
// log and go on.
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr int InputScene = 2;

bool Initialize()
{
    const std::string_view buildList = R"({"scenes": ["Scenes/Launch", "Scenes/Menu", "Fuzz/Scene"]})";
    chase::fuzz::WriteFile(chase::fuzz::ScratchRoot() / "Scenes/BuildList.json",
                           {reinterpret_cast<const std::uint8_t*>(buildList.data()), buildList.size()});
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace chase::fuzz;
    static const bool initialized = Initialize();
    static_cast<void>(initialized);
    WriteFile(ScratchRoot() / "Fuzz/Scene.json", {data, size});
    FreshStart();
    {
        GameRuntime game;
        if (engine::SceneManager::LoadScene(InputScene)) {
            game.Runtime.RunFrame();
        }
    }
    PruneNavigationCache();
    return 0;
}
