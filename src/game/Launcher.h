#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <memory>
#include <string_view>

namespace engine {
class SceneLoadOperation;
class UIImage;
class UIText;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

class BaseModeData;
class MonetizationInitializer;

// The boot sequence, in the launch scene: preloads the survivor skins, loads the menu scene
// (build index 1) in the background while its bar shows the progress, lets the advert layer
// start, and only then lets the loaded scene replace the launch scene.
//
//     "Loading characters..." (bar 0, then 1 after 0.5 s) -> 5 frames -> "Loading map..." (bar
//     follows the load) -> 5 frames -> "Loading..." (bar 0; the advert layer's routine; 1 after
//     0.5 s) -> 5 frames -> scene 1 is activated at the end of that frame
//
// The loaded scene's game manager repeats the skin preloading only if it was skipped, so the
// game scene also works when opened directly (headless runs and tests do).
class Launcher : public engine::Component {
public:
    static void Describe(engine::FieldList<Launcher>& fields);

    std::string_view TypeName() const override { return "Launcher"; }

    // Starts the boot routine (the launcher also starts it by itself when it first starts).
    void LoadGame();

    engine::Routine LoadGameRoutine();
    engine::Routine LoadCharacters();
    engine::Routine LoadSceneAsync();
    engine::Routine LoadMonetizationManager();
    static engine::Routine WaitForFrames(int count);

    // Shows `text` on the status line, if there is one.
    void SetLoadText(std::string_view text);
    // Sets the bar's fill amount ([0, 1]), if there is a bar.
    void SetProgressBarValue(float value);

    // The background load of scene 1, once started.
    const std::shared_ptr<engine::SceneLoadOperation>& SceneLoadOperation() const { return m_SceneLoadOperation; }

protected:
    void OnStart() override;

private:
    engine::WeakHandle<engine::UIImage> m_ProgressBar;
    engine::WeakHandle<engine::UIText> m_CurrentOperationText;
    engine::WeakHandle<MonetizationInitializer> m_MonetizationInitializer;
    std::shared_ptr<BaseModeData> m_Mode;
    std::shared_ptr<engine::SceneLoadOperation> m_SceneLoadOperation;
};

} // namespace chase
