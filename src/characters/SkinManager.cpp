/*
 * Deals skins to characters from two lists, counting down pooled player skins and instantiating
 * enemy skins on demand. PreloadTemplates fixes which player skins are used and how many copies of
 * each, fills the object pool and keeps that result in m_OriginalPreloadedTemplates.
 * m_PreloadedTemplates is a shuffled copy of it that GetPlayerSkin spends one count at a time, and
 * ResetPreloadedTemplates renews it. Counts and pool are separate: spending a count asks the pool
 * for a copy, but a reset of the counts returns no copies to the pool.
 */
#include "src/characters/SkinManager.h"

#include "src/characters/CharacterSkin.h"
#include "src/characters/SkinData.h"
#include "src/core/ObjectPool.h"
#include "src/game/CollectionUtils.h"

#include "engine/assets/Assets.h"
#include "engine/assets/FieldList.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"

#include <algorithm>

namespace chase {

CHASE_STARTUP_HOOK(SkinManager::DomainReset);

namespace {

// The entry with a new count. PreloadedTemplate shows its template read-only; the entry made here
// shares it without owning it, which is safe because every working entry is a copy of an entry
// of the list as preloaded, and that list (which owns the templates) is kept at least as long.
PreloadedTemplate WithCount(const PreloadedTemplate& entry, int count)
{
    // An aliasing shared_ptr with an empty owner: it has no reference count and deletes nothing.
    // Const is cast off only to fit the pointer type, a shared_ptr to a non-const template.
    const std::shared_ptr<engine::Template> shared(std::shared_ptr<void>(),
                                                   const_cast<engine::Template*>(entry.Template()));
    return PreloadedTemplate(shared, count);
}

} // namespace

void SkinManager::Describe(engine::FieldList<SkinManager>& fields)
{
    fields.Add("m_PlayerSkins", &SkinManager::m_PlayerSkins);
    fields.Add("m_EnemySkins", &SkinManager::m_EnemySkins);
    fields.Add("m_PreLoadCount", &SkinManager::m_PreLoadCount);
}

SkinManager* SkinManager::Instance()
{
    // The handle is weak, so a destroyed catalogue reads as null here and a new one is made.
    if (SkinManager* manager = s_Instance.Get()) {
        return manager;
    }
    if (engine::Runtime::Current() == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<engine::Template> catalogue = engine::Assets::LoadTemplate(AssetPath);
    engine::SceneObject* copy = catalogue != nullptr ? catalogue->Instantiate() : nullptr;
    SkinManager* manager = copy != nullptr ? copy->GetComponent<SkinManager>() : nullptr;
    if (manager == nullptr) {
        if (copy != nullptr) {
            engine::SceneObject::DestroyImmediate(copy);
        }
        // Only the message is limited to once; each later call tries the asset again.
        if (!s_ReportedMissing) {
            s_ReportedMissing = true;
            engine::Log::Error("SkinManager: the asset \"{}\" is not a template carrying a SkinManager; characters "
                               "go without skins",
                               AssetPath);
        }
        return nullptr;
    }
    copy->SetSurvivesSceneLoads(true);
    s_Instance = manager;
    return manager;
}

void SkinManager::DomainReset()
{
    s_Instance.Reset();
    s_ReportedMissing = false;
}

void SkinManager::PreloadTemplates(int playerCount)
{
    int n = m_PreLoadCount;
    // The n skins are drawn without replacement from a shrinking list, so n may not exceed the
    // number listed.
    if (n > static_cast<int>(m_PlayerSkins.size())) {
        engine::Log::Error("SkinManager: {} different player skins are to be preloaded but only {} are listed",
                           n, m_PlayerSkins.size());
        n = static_cast<int>(m_PlayerSkins.size());
    }
    std::vector<PreloadedTemplate> list;
    if (n > 0) {
        // 7 survivors over 5 skins give q = 1 and r = 2, so the counts are 2, 2, 1, 1, 1. With 3
        // survivors q is 0 and r is 3: two entries get count 0, which GetPlayerSkin passes over.
        const int q = playerCount / n;
        const int r = playerCount - n * q;
        std::vector<std::shared_ptr<SkinData>> candidates = m_PlayerSkins;
        list.reserve(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) {
            const int pick = engine::Random::Range(0, static_cast<int>(candidates.size()));
            const std::shared_ptr<SkinData>& skin = candidates[static_cast<std::size_t>(pick)];
            list.emplace_back(skin != nullptr ? skin->SkinTemplate() : nullptr, i <= r ? q + 1 : q);
            // Erasing comes last because skin refers into candidates; it also keeps a list entry
            // from being drawn twice.
            candidates.erase(candidates.begin() + pick);
        }
    }
    ObjectPool::PreloadTemplates(list);
    ObjectPool::MarkAsPersistent();
    // Moved only after the pool has read the list; the reset that follows copies the working list
    // from it.
    m_OriginalPreloadedTemplates = std::move(list);
    ResetPreloadedTemplates();
    m_TemplatesPreloaded = true;
}

CharacterSkin* SkinManager::GetPlayerSkin()
{
    const auto entry = std::find_if(m_PreloadedTemplates.begin(), m_PreloadedTemplates.end(),
                                    [](const PreloadedTemplate& preloaded) { return preloaded.Count() > 0; });
    // The count is spent before the pool is asked, so an entry whose template or copy fails still
    // runs down instead of blocking the entries after it.
    if (entry != m_PreloadedTemplates.end()) {
        *entry = WithCount(*entry, entry->Count() - 1);
        if (const engine::Template* skinTemplate = entry->Template()) {
            const engine::Pose pose = skinTemplate->LocalPose();
            engine::SceneObject* copy = ObjectPool::Get(*skinTemplate, pose.Position, pose.Rotation);
            if (CharacterSkin* skin = copy != nullptr ? copy->GetComponent<CharacterSkin>() : nullptr) {
                return skin;
            }
        }
    }
    // Reached when all counts are spent, and also when the chosen entry has no template or its
    // copy no CharacterSkin.
    engine::Log::Error("For some reason the skin was not found in the ObjectPool, Instantiate() is used");
    return CreateRandomSkin(m_PlayerSkins);
}

CharacterSkin* SkinManager::GetEnemySkin() { return CreateRandomSkin(m_EnemySkins); }

void SkinManager::ResetPreloadedTemplates()
{
    m_PreloadedTemplates = m_OriginalPreloadedTemplates;
    CollectionUtils::Shuffle(std::span<PreloadedTemplate>(m_PreloadedTemplates));
}

void SkinManager::SetPreloadedTemplates(std::span<const PreloadedTemplate> templates)
{
    m_OriginalPreloadedTemplates.assign(templates.begin(), templates.end());
    ResetPreloadedTemplates();
}

CharacterSkin* SkinManager::CreateRandomSkin(const std::vector<std::shared_ptr<SkinData>>& skins)
{
    if (skins.empty()) {
        return nullptr;
    }
    const int pick = engine::Random::Range(0, static_cast<int>(skins.size()));
    const std::shared_ptr<SkinData>& skin = skins[static_cast<std::size_t>(pick)];
    // A null entry or template ends the draw with null; no other entry is tried.
    if (skin == nullptr || skin->SkinTemplate() == nullptr) {
        return nullptr;
    }
    engine::SceneObject* copy = skin->SkinTemplate()->Instantiate();
    CharacterSkin* characterSkin = copy != nullptr ? copy->GetComponent<CharacterSkin>() : nullptr;
    if (copy != nullptr && characterSkin == nullptr) {
        engine::Log::Error("SkinManager: the skin template '{}' has no CharacterSkin on its root",
                           skin->SkinTemplate()->Path());
        engine::SceneObject::Destroy(copy);
    }
    return characterSkin;
}

} // namespace chase
