// Any bytes as the game's mode file ("Modes/Default", the one the menu's game manager reads and
// every match looks up by index under "Modes/"): the menu scene is loaded and a match started and
// run for a few frames, so the counts and the mode template the input gives reach the code that
// sizes and spawns the match. Whatever the bytes, the game must log and go on.
#include "tests/fuzz/FuzzSupport.h"

#include "src/game/BaseModeData.h"
#include "src/game/GameManager.h"

namespace {

constexpr int MenuScene = 1;
constexpr int MatchFrames = 10;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace chase::fuzz;
    WriteFile(ScratchRoot() / "Modes/Default.json", {data, size});
    FreshStart();
    {
        // As a data asset of its own right first: the reader's class and field checks.
        static_cast<void>(engine::Assets::Load<chase::BaseModeData>("Modes/Default"));
        engine::Assets::ClearCache();

        GameRuntime game;
        if (engine::SceneManager::LoadScene(MenuScene)) {
            if (chase::GameManager* manager = chase::GameManager::Instance()) {
                manager->StartGame(false);
            }
            game.Runtime.RunFrames(MatchFrames);
        }
    }
    PruneNavigationCache();
    return 0;
}
