/*
 * Ties each presentation class to the string name by which scenes and data refer to it.
 * AudioClipSet is the one plain object; the rest are registered as components.
 */
#include "src/ui/UITypes.h"

#include "src/ui/AudioClipSet.h"
#include "src/ui/AudioManager.h"
#include "src/ui/CharacterFootEffects.h"
#include "src/ui/CharacterMonitor.h"
#include "src/ui/NpcNickname.h"
#include "src/ui/UIFinishWindow.h"
#include "src/ui/UIManager.h"
#include "src/ui/UIPauseMenu.h"
#include "src/ui/UIPlayerList.h"
#include "src/ui/UIRestartButton.h"

#include "engine/assets/TypeRegistry.h"

namespace chase {

void RegisterUITypes()
{
    using engine::TypeRegistry;
    // The names are spelled out, not derived from the class, so after renaming a class in C++ its
    // string must stay as it is for existing data to find it.
    TypeRegistry::RegisterObject<AudioClipSet>("AudioClipSet");
    TypeRegistry::RegisterComponent<AudioManager>("AudioManager");
    TypeRegistry::RegisterComponent<NpcNickname>("NpcNickname");
    TypeRegistry::RegisterComponent<CharacterFootEffects>("CharacterFootEffects");
    TypeRegistry::RegisterComponent<UIManager>("UIManager");
    TypeRegistry::RegisterComponent<UIPlayerList>("UIPlayerList");
    TypeRegistry::RegisterComponent<UIPlayerListItem>("UIPlayerListItem");
    // UIInputElement is registered together with CharacterMonitor, and the three windows below
    // with UIFinishWindow. Neither of those second classes gets a name of its own here.
    TypeRegistry::RegisterComponent<UIInputElement, CharacterMonitor>("UIInputElement");
    TypeRegistry::RegisterComponent<UIRestartButton>("UIRestartButton");
    TypeRegistry::RegisterComponent<UIStartGameButton>("UIStartGameButton");
    TypeRegistry::RegisterComponent<UIStartProblem>("UIStartProblem");
    TypeRegistry::RegisterComponent<UIPauseMenu>("UIPauseMenu");
    TypeRegistry::RegisterComponent<UIDeathWindow, UIFinishWindow>("UIDeathWindow");
    TypeRegistry::RegisterComponent<UITimeUpWindow, UIFinishWindow>("UITimeUpWindow");
    TypeRegistry::RegisterComponent<UIWinWindow, UIFinishWindow>("UIWinWindow");
}

} // namespace chase
