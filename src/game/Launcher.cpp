/*
 * Runs the boot steps one after another as nested routines, with LoadGameRoutine awaiting each in
 * turn. The background scene load is shared through m_SceneLoadOperation: LoadSceneAsync creates
 * it and holds its activation back, and LoadGameRoutine releases it at the very end. The widgets,
 * the advert initializer and the mode data may be absent; a step then skips the work that needs
 * them and the sequence goes on.
 */
#include "src/game/Launcher.h"

#include "src/characters/SkinManager.h"
#include "src/game/BaseModeData.h"
#include "src/game/SceneDefs.h"
#include "src/monetization/MonetizationInitializer.h"

#include "engine/assets/FieldList.h"
#include "engine/assets/SceneLoadOperation.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"

namespace chase {

namespace {

// Frames let pass between the steps, so that each status shows for a moment.
constexpr int StepFrames = 5;
// How long (s) the skin and advert steps show their full bar.
constexpr float StepSeconds = 0.5f;
// A load held back from activation reports this much progress once it is ready.
constexpr float ReadyProgress = 0.9f;

} // namespace

void Launcher::Describe(engine::FieldList<Launcher>& fields)
{
    fields.Add("m_ProgressBar", &Launcher::m_ProgressBar);
    fields.Add("m_CurrentOperationText", &Launcher::m_CurrentOperationText);
    fields.Add("m_MonetizationInitializer", &Launcher::m_MonetizationInitializer);
    fields.Add("m_Mode", &Launcher::m_Mode);
}

void Launcher::OnStart() { StartRoutine(LoadGameRoutine()); }

void Launcher::LoadGame() { StartRoutine(LoadGameRoutine()); }

engine::Routine Launcher::LoadGameRoutine()
{
    co_await LoadCharacters();
    co_await WaitForFrames(StepFrames);
    co_await LoadSceneAsync();
    co_await WaitForFrames(StepFrames);
    co_await LoadMonetizationManager();
    co_await WaitForFrames(StepFrames);
    // Null when the scene load could not be started. The release has to be the last step, since
    // the activated scene replaces the one this launcher and its routine live in.
    if (m_SceneLoadOperation != nullptr) {
        m_SceneLoadOperation->SetAllowSceneActivation(true);
    }
}

engine::Routine Launcher::LoadCharacters()
{
    SetLoadText("Loading characters...");
    SetProgressBarValue(0.0f);
    // Skipped without a skin manager or when the templates are already there; the step still shows
    // its text and waits.
    if (SkinManager* skins = SkinManager::Instance(); skins != nullptr && !skins->TemplatesPreloaded()) {
        if (m_Mode == nullptr) {
            engine::Log::Error("Launcher: no mode data (m_Mode) to size the skin preloading; the game scene will do it");
        } else {
            skins->PreloadTemplates(m_Mode->PlayerCount());
        }
    }
    co_await engine::WaitSeconds{StepSeconds};
    SetProgressBarValue(1.0f);
}

engine::Routine Launcher::WaitForFrames(int count)
{
    for (int i = 0; i < count; ++i) {
        co_await engine::NextFrame{};
    }
}

engine::Routine Launcher::LoadSceneAsync()
{
    SetLoadText("Loading map...");
    m_SceneLoadOperation = engine::SceneManager::LoadSceneAsync(static_cast<int>(SceneDefs::MENU));
    if (m_SceneLoadOperation == nullptr) {
        co_return; // logged by the scene manager; the launch scene stays
    }
    // Set before the first wait below, so the scene cannot take over while the advert step is
    // still to come.
    m_SceneLoadOperation->SetAllowSceneActivation(false);
    while (!m_SceneLoadOperation->IsDone()) {
        // Rescales the held load's range to a full bar: 0.45 / 0.9 fills half, 0.9 fills it all,
        // and the clamp keeps 1.0 / 0.9 from going past 1.
        const float progress = engine::Mathf::Clamp01(m_SceneLoadOperation->Progress() / ReadyProgress);
        SetProgressBarValue(progress);
        // The way out for a load that is ready but held: its activation is allowed only after this
        // routine has returned, so waiting for IsDone here could hang the boot.
        if (progress >= 1.0f) {
            co_return;
        }
        co_await engine::NextFrame{};
    }
    if (m_SceneLoadOperation->Failed()) {
        engine::Log::Error("Launcher: scene {} could not be loaded; the game cannot start",
                           static_cast<int>(SceneDefs::MENU));
    }
}

engine::Routine Launcher::LoadMonetizationManager()
{
    SetLoadText("Loading...");
    SetProgressBarValue(0.0f);
    if (MonetizationInitializer* initializer = m_MonetizationInitializer.Get()) {
        co_await initializer->InitializeRoutine();
    }
    co_await engine::WaitSeconds{StepSeconds};
    SetProgressBarValue(1.0f);
}

void Launcher::SetLoadText(std::string_view text)
{
    if (engine::UIText* status = m_CurrentOperationText.Get()) {
        status->SetText(text);
    }
}

void Launcher::SetProgressBarValue(float value)
{
    if (engine::UIImage* bar = m_ProgressBar.Get()) {
        bar->SetFillAmount(value);
    }
}

} // namespace chase
