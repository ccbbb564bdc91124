#pragma once

#include "src/core/PreloadedTemplate.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace engine {
class Template;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

class CharacterSkin;
class SkinData;

// The catalogue of skins, and which skin a character gets. Survivors wear player skins, copies
// made ahead of time in the object pool so that spawning a match creates no meshes; each game
// hands them out in a freshly shuffled order, so survivors spawned one after another share a skin
// until its count is used up. Enemies get a new copy of a random enemy skin, which dies with them.
//
//     PreloadTemplates (once per run) -> per game: GetPlayerSkin / GetEnemySkin for each spawn
//         -> ResetPreloadedTemplates at the end of the game (full counts, reshuffled) -> ...
//
// Main thread only.
class SkinManager : public engine::Component {
public:
    // The template, carrying a SkinManager, that the catalogue is copied from.
    static constexpr std::string_view AssetPath = "SkinManager";

    static void Describe(engine::FieldList<SkinManager>& fields);

    // The one catalogue: made on first use as a copy of the asset at AssetPath that survives
    // scene loads. Null (error logged once) when the asset cannot be loaded or carries no
    // SkinManager, or when no runtime is running.
    static SkinManager* Instance();
    // Start-up reset: the next Instance makes a new catalogue.
    static void DomainReset();

    // The pool has been filled with player skins.
    bool TemplatesPreloaded() const { return m_TemplatesPreloaded; }
    const std::vector<std::shared_ptr<SkinData>>& PlayerSkins() const { return m_PlayerSkins; }
    const std::vector<std::shared_ptr<SkinData>>& EnemySkins() const { return m_EnemySkins; }
    // How many different player skins are preloaded (at most the number of player skins).
    int PreloadCount() const { return m_PreLoadCount; }
    // This game's working list: templates with their remaining counts, in shuffled order.
    const std::vector<PreloadedTemplate>& PreloadedTemplates() const { return m_PreloadedTemplates; }

    // Fills the pool for playerCount survivors: PreloadCount different player skins, drawn at
    // random, whose counts differ by at most one and add up to playerCount (12 survivors: 3, 3,
    // 2, 2, 2), and marks the pool to survive scene loads.
    void PreloadTemplates(int playerCount);
    // The next pooled player skin, at its template's local pose. When none is left, logs an
    // error and returns a new, unpooled copy of a random player skin.
    CharacterSkin* GetPlayerSkin();
    // A new copy of a random enemy skin (not pooled; destroyed with its character).
    CharacterSkin* GetEnemySkin();
    // The working list back to the preloaded counts, shuffled.
    void ResetPreloadedTemplates();
    // Replaces the list as preloaded, then resets the working list from it.
    void SetPreloadedTemplates(std::span<const PreloadedTemplate> templates);

private:
    // A new copy of the skin of a uniformly random entry; null when the list has none.
    static CharacterSkin* CreateRandomSkin(const std::vector<std::shared_ptr<SkinData>>& skins);

    bool m_TemplatesPreloaded = false;
    std::vector<std::shared_ptr<SkinData>> m_PlayerSkins;
    std::vector<std::shared_ptr<SkinData>> m_EnemySkins;
    int m_PreLoadCount = 5;
    std::vector<PreloadedTemplate> m_PreloadedTemplates;
    std::vector<PreloadedTemplate> m_OriginalPreloadedTemplates;

    static inline engine::WeakHandle<SkinManager> s_Instance;
    static inline bool s_ReportedMissing = false;
};

} // namespace chase
